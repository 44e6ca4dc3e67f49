// Temporary minimal parser: only what the single-file provider needs. Replaced by the full one.
#include "data/ConnectionString.h"
#include "data/DbError.h"

namespace db {

ConnectionString ConnectionString::parse(const QString &text) {
    ConnectionString cs;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const int eq = int(text.indexOf(QLatin1Char('='), i));
        const int semi = int(text.indexOf(QLatin1Char(';'), i));
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            const QString rest = text.mid(i, semi < 0 ? -1 : semi - i);
            if (!rest.trimmed().isEmpty())
                throw DbError(QStringLiteral("Invalid connection string: %1").arg(rest));
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed();
        if (key.isEmpty())
            throw DbError(QStringLiteral("Invalid connection string: a value without a key."));
        i = eq + 1;
        while (i < n && text[i] == QLatin1Char(' '))
            ++i;
        QString value;
        if (i < n && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\'') || text[i] == QLatin1Char('{'))) {
            const QChar close = text[i] == QLatin1Char('{') ? QLatin1Char('}') : text[i];
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    throw DbError(QStringLiteral("Invalid connection string: unclosed %1").arg(text[i]));
                if (text[j] == close) {
                    if (j + 1 < n && text[j + 1] == close) {
                        value += close;
                        j += 2;
                        continue;
                    }
                    break;
                }
                value += text[j++];
            }
            i = j + 1;
            const int next = int(text.indexOf(QLatin1Char(';'), i));
            i = next < 0 ? n : next + 1;
        } else {
            const int next = int(text.indexOf(QLatin1Char(';'), i));
            value = text.mid(i, next < 0 ? -1 : next - i);
            i = next < 0 ? n : next + 1;
        }
        cs.m_pairs.append({key, value});
    }
    return cs;
}

std::optional<QString> ConnectionString::value(const QString &key) const {
    for (const auto &p : m_pairs)
        if (p.first.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return p.second;
    return std::nullopt;
}

QString ConnectionString::quoteValue(const QString &value, bool odbc) {
    if (value.contains(QLatin1Char(';')) || value.startsWith(QLatin1Char('{')) || value.startsWith(QLatin1Char('"'))
        || value != value.trimmed())
    {
        QString v = value;
        if (odbc)
            return QLatin1Char('{') + v.replace(QLatin1Char('}'), QLatin1String("}}")) + QLatin1Char('}');
        return QLatin1Char('"') + v.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    }
    return value;
}

QString ConnectionString::build(const QList<QPair<QString, QString>> &pairs, bool odbc) {
    QStringList parts;
    for (const auto &p : pairs)
        parts.append(p.first + QLatin1Char('=') + quoteValue(p.second, odbc));
    return parts.join(QLatin1Char(';'));
}

Route route(const QString &connectionString) {
    const ConnectionString cs = ConnectionString::parse(connectionString);
    Route r;
    if (cs.value(QStringLiteral("Provider")).value_or(QString()).trimmed().startsWith(QLatin1String("Microsoft.Jet.OLEDB"), Qt::CaseInsensitive)) {
        r.kind = Route::SingleFile;
        r.dialect = Dialect::SingleFile;
        r.path = cs.value(QStringLiteral("Data Source")).value_or(QString());
        r.password = cs.value(QStringLiteral("Jet OLEDB:Database Password")).value_or(QString());
        return r;
    }
    r.kind = Route::Odbc;
    r.odbcString = connectionString;
    return r;
}

} // namespace db
