#include "data/SqlShape.h"
#include <QRegularExpression>

namespace db {

namespace {

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('@')
           || c == QLatin1Char('#') || c.unicode() > 127;
}

} // namespace

SqlShape analyseSql(const QString &sql, Dialect dialect) {
    SqlShape s;
    const int n = int(sql.size());
    int depth = 0;
    int lastEnd = 0;           // end of the last significant token
    int orderPos = -1;         // start of the last top-level ORDER
    bool blocked = false;      // a top-level clause that rules out wrapping
    bool afterSemicolon = false;
    bool multi = false;
    bool unbalanced = false;
    QString prevWord;
    int prevWordPos = -1;
    const bool backslashEscapes = dialect == Dialect::MySql;

    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('#') && dialect == Dialect::MySql) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
            if (end < 0)
                unbalanced = true;
            continue;
        }
        if (afterSemicolon)
            multi = true;
        const int start = i;
        if (c == QLatin1Char(';')) {
            if (depth == 0)
                afterSemicolon = true;
            ++i;
            continue;   // a semicolon is not part of the core
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            bool closed = false;
            while (i < n) {
                if (backslashEscapes && c != QLatin1Char('`') && c != QLatin1Char('[') && sql[i] == QLatin1Char('\\')) {
                    i += 2;
                    continue;
                }
                if (sql[i] == close) {
                    if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                ++i;
            }
            if (!closed)
                unbalanced = true;
            lastEnd = i;
            prevWord.clear();
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
            lastEnd = i;
            prevWord.clear();
            continue;
        }
        if (c == QLatin1Char(')')) {
            --depth;
            if (depth < 0)
                unbalanced = true;
            ++i;
            lastEnd = i;
            prevWord.clear();
            continue;
        }
        if (isWordChar(c)) {
            while (i < n && isWordChar(sql[i]))
                ++i;
            const QString word = sql.mid(start, i - start).toLower();
            if (s.firstWord.isEmpty())
                s.firstWord = word;
            if (depth == 0) {
                if (word == QLatin1String("by") && prevWord == QLatin1String("order"))
                    orderPos = prevWordPos;
                static const char *const blockers[] = {"limit", "offset", "fetch", "for", "into",
                                                        "procedure", "lock", "top"};
                for (const char *b : blockers)
                    if (word == QLatin1String(b))
                        blocked = true;
            }
            prevWord = word;
            prevWordPos = start;
            lastEnd = i;
            continue;
        }
        // Any other character (operators, commas, dots).
        ++i;
        lastEnd = i;
        prevWord.clear();
    }

    s.core = sql.left(lastEnd);
    s.singleStatement = !multi && !unbalanced && depth == 0;
    static const char *const readOnly[] = {"select", "with", "values", "show", "pragma", "explain",
                                           "describe", "desc", "table"};
    for (const char *w : readOnly)
        if (s.firstWord == QLatin1String(w))
            s.rerunnable = s.singleStatement;
    s.hasOrderBy = orderPos >= 0;
    s.wrappable = s.singleStatement && !blocked
                  && (s.firstWord == QLatin1String("select") || s.firstWord == QLatin1String("with"));
    s.countCore = s.wrappable && orderPos >= 0 ? sql.left(orderPos) : s.core;
    return s;
}

QString countSql(const SqlShape &shape) {
    return QStringLiteral("select count(*) from (\n") + shape.countCore + QStringLiteral("\n) q_count");
}

QString pagedSql(const SqlShape &shape, Dialect dialect, qint64 offset, qint64 limit) {
    if (!shape.wrappable)
        return {};
    switch (dialect) {
    case Dialect::SingleFile:
        return shape.core + QStringLiteral("\nLIMIT %1 OFFSET %2").arg(limit < 0 ? -1 : limit).arg(offset);
    case Dialect::MySql:
        return shape.core + QStringLiteral("\nLIMIT %1 OFFSET %2")
                                .arg(limit < 0 ? QStringLiteral("18446744073709551615") : QString::number(limit))
                                .arg(offset);
    case Dialect::SqlServer:
        if (!shape.hasOrderBy)
            return {};
        if (limit < 0)
            return shape.core + QStringLiteral("\nOFFSET %1 ROWS").arg(offset);
        return shape.core + QStringLiteral("\nOFFSET %1 ROWS FETCH NEXT %2 ROWS ONLY").arg(offset).arg(limit);
    case Dialect::Generic:
        return {};
    }
    return {};
}

QString unquoteName(const QString &name) {
    const QString t = name.trimmed();
    if (t.size() < 2)
        return t;
    const QChar open = t.front(), close = t.back();
    const bool quoted = (open == QLatin1Char('[') && close == QLatin1Char(']'))
                        || (open == QLatin1Char('`') && close == QLatin1Char('`'))
                        || (open == QLatin1Char('"') && close == QLatin1Char('"'));
    if (!quoted)
        return t;
    // The closing character is written twice inside the name.
    QString inner = t.mid(1, t.size() - 2);
    inner.replace(QString(2, close), QString(close));
    return inner;
}

std::optional<TableSelect> simpleTableSelect(const QString &sql) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*select\s+\*\s+from\s+(\[(?:[^\]]|\]\])+\]|`(?:[^`]|``)+`|"(?:[^"]|"")+"|[\w$]+)(\s.*)?$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption
            | QRegularExpression::UseUnicodePropertiesOption);
    const SqlShape shape = analyseSql(sql, Dialect::Generic);
    if (!shape.singleStatement)
        return std::nullopt;
    const auto m = re.match(shape.core);
    if (!m.hasMatch())
        return std::nullopt;
    TableSelect t;
    t.written = m.captured(1);
    t.name = unquoteName(t.written);
    t.rest = m.captured(2);
    const QString rest = t.rest.trimmed().toLower();
    static const QRegularExpression restRe(QStringLiteral(R"(^((where|order)\b.*)?$)"),
                                           QRegularExpression::DotMatchesEverythingOption);
    if (!restRe.match(rest).hasMatch())
        return std::nullopt;
    static const QRegularExpression blockers(QStringLiteral(R"(\b(union|intersect|except|group|having|join|limit|offset|fetch|for)\b)"));
    if (blockers.match(rest).hasMatch())
        return std::nullopt;
    return t;
}

} // namespace db
