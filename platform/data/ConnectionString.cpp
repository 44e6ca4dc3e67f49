/*
 * Parses connection strings into ordered key/value pairs, builds them back, and routes a string to
 * the provider that serves it. ConnectionString::parse reads the text with parsePairs in ODBC
 * syntax, and in OLE DB syntax when a Provider key is present; value() then looks keys up. route()
 * picks a single-file database for Jet or ACE and for the Access ODBC driver. It translates SQL
 * Server, MySQL, DB2 and Oracle keys into an ODBC string for a locally installed driver, and
 * passes other ODBC strings through with tuning keys added. Strings longer than the 16-bit limit
 * are refused both before and after translation.
 */
#include "data/ConnectionString.h"
#include "base/DbError.h"
#include "data/OdbcCatalog.h"
#include <QFileInfo>

namespace db {

namespace {

// The position is given 1-based. The text argument is not used, so the string itself is never
// quoted in an error message.
QString positionText(const QString &, qsizetype at) {
    return QStringLiteral("（在连接字符串的第 %1 个字符处）").arg(at + 1);
}

bool isSpace(QChar c) { return c.isSpace(); }

} // namespace

namespace {

// One pass over the text. Braces quote in both syntaxes; quotes only in OLE DB strings (those
// with a Provider key), because in ODBC a leading quote is part of the value.
QList<QPair<QString, QString>> parsePairs(const QString &text, bool quotes) {
    // Pairs keep the order and the duplicates of the text; which duplicate wins is left to
    // value(). Example with quotes false: "PWD={a}}b;c};UID=x" gives (PWD, a}b;c) and (UID, x).
    QList<QPair<QString, QString>> pairs;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Key: up to "=" (or a ";" that ends an empty or broken segment).
        const qsizetype keyStart = i;
        while (i < n && text[i] != u'=' && text[i] != u';')
            ++i;
        const QString key = text.mid(keyStart, i - keyStart).trimmed();
        // This is the end of the text, or a ';' before any '='. Blank segments are skipped; a
        // non-blank one throws.
        if (i >= n || text[i] == u';') {
            // The piece is not echoed: it may be the tail of a password that held a ";".
            if (!key.isEmpty())
                throw DbError(QStringLiteral("连接字符串：有一段既没有“=”也没有值") +
                              positionText(text, keyStart));
            ++i;   // empty segment: ";;" or a trailing ";"
            continue;
        }
        if (key.isEmpty())
            throw DbError(QStringLiteral("连接字符串：有一个值没有键名") +
                          positionText(text, keyStart));
        ++i;   // past "="
        qsizetype v = i;
        // Leading blanks are skipped only to find a brace or quote. An unquoted value is read
        // again from i and trimmed, so the blanks do not matter there.
        while (v < n && isSpace(text[v]) && text[v] != u';')
            ++v;
        QString value;
        const QChar open = v < n ? text[v] : QChar();
        // Quotes open a value only in OLE DB reading. In ODBC reading, 'a;b' is split at the ';'
        // like any other text.
        if (open == u'{' || (quotes && (open == u'"' || open == u'\''))) {
            const QChar close = open == u'{' ? QChar(u'}') : open;
            const qsizetype openAt = v;
            ++v;
            bool closed = false;
            while (v < n) {
                if (text[v] == close) {
                    if (v + 1 < n && text[v + 1] == close) {   // doubled: an escaped close
                        value += close;
                        v += 2;
                        continue;
                    }
                    ++v;
                    closed = true;
                    break;
                }
                value += text[v++];
            }
            if (!closed)
                throw DbError(QStringLiteral("连接字符串：“%1”的值以 %2 开头，但没有结尾的 %3")
                                  .arg(key, QString(open), QString(close)) +
                              positionText(text, openAt));
            while (v < n && isSpace(text[v]))
                ++v;
            // Only blanks may follow the closing brace or quote, so "{a}b" throws rather than
            // being joined.
            if (v < n && text[v] != u';')
                throw DbError(QStringLiteral("连接字符串：“%2”的值在结尾的 %1 之后还有多余的文字")
                                  .arg(QString(close), key) +
                              positionText(text, v));
            i = v < n ? v + 1 : v;
        } else {
            // An unquoted value is everything up to the next ';' with outer blanks trimmed, so "k=
            // a b ;" gives "a b". A value without a ';' runs to the end of the text.
            qsizetype end = i;
            while (end < n && text[end] != u';')
                ++end;
            value = text.mid(i, end - i).trimmed();
            i = end < n ? end + 1 : end;
        }
        pairs.append({key, value});
    }
    return pairs;
}

} // namespace

ConnectionString ConnectionString::parse(const QString &text) {
    auto hasProvider = [](const QList<QPair<QString, QString>> &pairs) {
        for (const auto &p : pairs)
            if (p.first.compare(QLatin1String("provider"), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    ConnectionString cs;
    try {
        // ODBC reading is tried first. Its error is the one the bare throw below rethrows when the
        // OLE DB reading also fails or finds no Provider. Example: in Provider=P;Password="a;b"
        // the ODBC reading fails at the segment b" because it has no '='. The quoted reading then
        // yields Password a;b together with the Provider, so that result is used.
        cs.m_pairs = parsePairs(text, false);
    } catch (const DbError &) {
        // A quoted OLE DB value may hold what breaks the ODBC reading ("a;b={c").
        try {
            auto pairs = parsePairs(text, true);
            if (hasProvider(pairs)) {
                cs.m_pairs = pairs;
                return cs;
            }
        } catch (const DbError &) {
        }
        throw;
    }
    // An ODBC reading that found a Provider is replaced by the quoted reading, which may still
    // throw. This is how quoted OLE DB values lose their quotes.
    if (hasProvider(cs.m_pairs))
        cs.m_pairs = parsePairs(text, true);
    return cs;
}

std::optional<QString> ConnectionString::value(const QString &key) const {
    // ODBC keeps the first of repeated keys; OLE DB strings (with a Provider) keep the last.
    const QString k = key.trimmed();
    bool oleDb = false;
    for (const auto &p : m_pairs)
        if (p.first.compare(QLatin1String("provider"), Qt::CaseInsensitive) == 0)
            oleDb = true;
    // Example: for UID=a;UID=b, value("uid") gives a. With a Provider key anywhere in the string
    // it gives b.
    std::optional<QString> found;
    for (const auto &p : m_pairs) {
        if (p.first.compare(k, Qt::CaseInsensitive) == 0) {
            found = p.second;
            if (!oleDb)
                break;
        }
    }
    return found;
}

QString ConnectionString::quoteValue(const QString &value, bool odbc) {
    // Only a ';', a leading brace or quote, or an outer blank forces quoting. Inner braces and
    // quotes otherwise stay bare, since parsePairs reads them back unchanged.
    const bool needs = value.contains(u';') || value.startsWith(u'{') ||
                       value.startsWith(u'"') || value.startsWith(u'\'') ||
                       (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!needs)
        return value;
    if (odbc) {
        // Inside braces only '}' is doubled, matching parsePairs, so "a}b;" becomes "{a}}b;}".
        QString v = value;
        v.replace(u'}', QStringLiteral("}}"));
        return u'{' + v + u'}';
    }
    // In the OLE DB form, double quotes are doubled and the value is enclosed in double quotes.
    QString v = value;
    v.replace(u'"', QStringLiteral("\"\""));
    return u'"' + v + u'"';
}

QString ConnectionString::build(const QList<QPair<QString, QString>> &pairs, bool odbc) {
    QStringList parts;
    for (const auto &p : pairs)
        parts << p.first + u'=' + quoteValue(p.second, odbc);
    return parts.join(u';');
}

// ---- routing ----------------------------------------------------------------------------------

namespace {

using Pairs = QList<QPair<QString, QString>>;

// Strips nested outer braces and blanks: "{ {FreeTDS} }" gives "FreeTDS".
QString unbraced(QString v) {
    v = v.trimmed();
    while (v.size() >= 2 && v.startsWith(u'{') && v.endsWith(u'}'))
        v = v.mid(1, v.size() - 2).trimmed();
    return v;
}

// First present value of several synonymous keys.
std::optional<QString> firstOf(const ConnectionString &cs, std::initializer_list<const char *> keys) {
    // The keys are tried in the order given, so the first one listed wins when several synonyms
    // are present.
    for (const char *k : keys)
        if (auto v = cs.value(QLatin1String(k)))
            return v;
    return std::nullopt;
}

bool isKeyIn(const QString &key, std::initializer_list<const char *> keys) {
    for (const char *k : keys)
        if (key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Keys of the source string not consumed by the translation go on to the driver (ODBC forms only).
void passThrough(const ConnectionString &cs, Pairs &out, std::initializer_list<const char *> consumed) {
    // Keys already written by the translation, and later repeats of a key already passed, are
    // skipped. So the first occurrence of each extra key reaches the driver.
    for (const auto &p : cs.pairs()) {
        if (isKeyIn(p.first, consumed))
            continue;
        bool already = false;
        for (const auto &o : out)
            if (o.first.compare(p.first, Qt::CaseInsensitive) == 0)
                already = true;
        if (!already)
            out.append(p);
    }
}

void put(Pairs &out, const char *key, const QString &v) { out.append({QLatin1String(key), v}); }

void addIf(Pairs &out, const char *key, const std::optional<QString> &v) {
    if (v)
        out.append({QLatin1String(key), *v});
}

// resolved comes from odbc::resolveDriver, and a value starting with '/' is taken as a library
// path.
QString driverValue(const QString &resolved) {
    // Driver names go in braces; a library path is given bare.
    return resolved.startsWith(u'/') ? resolved : u'{' + resolved + u'}';
}

QString buildOdbc(const Pairs &pairs) {
    QStringList parts;
    for (const auto &p : pairs) {
        // DRIVER is written as driverValue made it, braces included, so quoteValue must not wrap
        // it again. Every other value is quoted ODBC-style where needed.
        if (p.first.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0)
            parts << p.first + u'=' + p.second;
        else
            parts << p.first + u'=' + ConnectionString::quoteValue(p.second, true);
    }
    return parts.join(u';');
}

QString requireDriver(const QString &what, const QStringList &keywords, const QString &library,
                      const QString &asked) {
    // An empty result means no installed driver matched the keywords or the library. The message
    // names the provider asked for and the library to install.
    const QString d = odbc::resolveDriver(keywords, library);
    if (d.isEmpty())
        throw DbError(QStringLiteral("没有安装 %1 的 ODBC 驱动程序（%2）；请安装 %3 后再用这个连接字符串连接")
                          .arg(what, asked, library));
    return driverValue(d);
}

Route sqlServerRoute(const ConnectionString &cs, bool oleDb, const QString &asked) {
    Route r;
    r.kind = Route::Odbc;
    r.dialect = Dialect::SqlServer;
    Pairs out;
    put(out, "DRIVER", requireDriver("SQL Server", {"FreeTDS"}, "libtdsodbc.so", asked));
    // Example: Data Source=tcp:db1,1433 with no Port key gives SERVER=db1 and PORT=1433. An
    // explicit Port wins over the number after the comma, and "." or (local) becomes localhost.
    QString server = firstOf(cs, {"server", "address", "addr", "data source"}).value_or(QString());
    std::optional<QString> port = cs.value("port");
    if (server.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
        server = server.mid(4);
    // "host,port" as the SQL Server drivers write it; FreeTDS is given both apart.
    if (const qsizetype comma = server.lastIndexOf(u','); comma >= 0) {
        const QString p = server.mid(comma + 1).trimmed();
        if (!port)
            port = p;
        server = server.left(comma).trimmed();
    }
    if (server == u'.' || server.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        server = QStringLiteral("localhost");
    put(out, "SERVER", server);
    addIf(out, "PORT", port);
    addIf(out, "DATABASE", firstOf(cs, {"database", "initial catalog"}));
    addIf(out, "UID", firstOf(cs, {"uid", "user id", "user"}));
    addIf(out, "PWD", firstOf(cs, {"pwd", "password"}));
    // ClientCharset is always set to UTF-8. It is listed as consumed below, so a value in the
    // source string does not add a second one.
    put(out, "ClientCharset", "UTF-8");
    // OLE DB strings hand on only the translated keys; an ODBC string also passes its other keys
    // through.
    if (!oleDb)
        passThrough(cs, out, {"driver", "server", "address", "addr", "data source", "port",
                              "database", "initial catalog", "uid", "user id", "user", "pwd",
                              "password", "clientcharset"});
    r.odbcString = buildOdbc(out);
    return r;
}

constexpr qulonglong kFoundRows = 2;             // row counts are matched rows, changed or not
constexpr qulonglong kNoCache = 1048576;         // stream results (drivers that can)
constexpr qulonglong kForwardCursor = 2097152;

Route mySqlRoute(const ConnectionString &cs, bool oleDb, const QString &asked) {
    Route r;
    r.kind = Route::Odbc;
    r.dialect = Dialect::MySql;
    Pairs out;
    put(out, "DRIVER", requireDriver("MySQL", {"MariaDB", "MySQL"}, "libmaodbc.so", asked));
    addIf(out, "SERVER", firstOf(cs, {"server", "host", "data source"}));
    addIf(out, "PORT", cs.value("port"));
    addIf(out, "DATABASE", firstOf(cs, {"database", "db", "initial catalog"}));
    addIf(out, "UID", firstOf(cs, {"uid", "user", "user id"}));
    addIf(out, "PWD", firstOf(cs, {"pwd", "password"}));
    bool ok = false;
    // A missing or non-numeric Option counts as 0, and the three bits are OR'ed in. So Option=3
    // becomes 3145731 (3 | 2 | 1048576 | 2097152).
    qulonglong option = cs.value("option").value_or(QString()).trimmed().toULongLong(&ok);
    if (!ok)
        option = 0;
    put(out, "OPTION", QString::number(option | kFoundRows | kNoCache | kForwardCursor));
    put(out, "NO_CACHE", "1");
    // CHARSET defaults to utf8mb4 only when the source names none. In the ODBC form, a charset
    // that is given passes through unchanged.
    if (!cs.contains("charset"))
        put(out, "CHARSET", "utf8mb4");
    if (!oleDb)
        passThrough(cs, out, {"driver", "server", "host", "data source", "port", "database", "db",
                              "initial catalog", "uid", "user", "user id", "pwd", "password",
                              "option", "no_cache", "streamrs"});
    r.odbcString = buildOdbc(out);
    return r;
}

// Translates only the OLE DB key names, and the dialect stays Generic; the Oracle route below
// works the same way.
Route db2Route(const ConnectionString &cs, const QString &asked) {
    Route r;
    r.kind = Route::Odbc;
    Pairs out;
    put(out, "DRIVER", requireDriver("DB2", {"DB2", "IBM"}, "libdb2o.so", asked));
    addIf(out, "HOSTNAME", cs.value("network address"));
    addIf(out, "PORT", cs.value("network port"));
    put(out, "PROTOCOL", "TCPIP");
    addIf(out, "DATABASE", cs.value("initial catalog"));
    addIf(out, "UID", cs.value("user id"));
    addIf(out, "PWD", cs.value("password"));
    r.odbcString = buildOdbc(out);
    return r;
}

Route oracleRoute(const ConnectionString &cs, const QString &asked) {
    Route r;
    r.kind = Route::Odbc;
    Pairs out;
    put(out, "DRIVER", requireDriver("Oracle", {"Oracle"}, "libsqora.so", asked));
    addIf(out, "DBQ", cs.value("data source"));
    addIf(out, "UID", firstOf(cs, {"user id", "uid"}));
    addIf(out, "PWD", firstOf(cs, {"password", "pwd"}));
    r.odbcString = buildOdbc(out);
    return r;
}

// Driver names and library paths are compared lowercased, and a path matches by its file name.
bool isSqlServerDriver(const QString &d) {
    const QString l = d.toLower();
    return l == QLatin1String("sql server") || l.startsWith(QLatin1String("sql native client")) ||
           l.startsWith(QLatin1String("sql server native client")) ||
           (l.startsWith(QLatin1String("odbc driver")) && l.contains(QLatin1String("sql server"))) ||
           l == QLatin1String("freetds") || QFileInfo(l).fileName() == QLatin1String("libtdsodbc.so");
}

bool isMySqlDriver(const QString &d) {
    const QString l = d.toLower();
    return l == QLatin1String("mysql") || l.startsWith(QLatin1String("mysql odbc")) ||
           l.startsWith(QLatin1String("mariadb")) ||
           QFileInfo(l).fileName() == QLatin1String("libmaodbc.so") ||
           QFileInfo(l).fileName().startsWith(QLatin1String("libmyodbc"));
}

bool isPostgresDriver(const QString &d) {
    const QString l = d.toLower();
    return l.startsWith(QLatin1String("postgresql")) || QFileInfo(l).fileName().startsWith(QLatin1String("psqlodbc"));
}

// psqlODBC reads a whole result into memory unless told to fetch it through a cursor in blocks.
void askForBlocks(Route &r, const ConnectionString &cs) {
    // A UseDeclareFetch key already in the string is left as given, and no Fetch size is added.
    if (cs.contains("usedeclarefetch"))
        return;
    // A ';' separator is added only when the string is non-empty and does not already end in one.
    if (!r.odbcString.trimmed().endsWith(u';') && !r.odbcString.trimmed().isEmpty())
        r.odbcString += u';';
    r.odbcString += QStringLiteral("UseDeclareFetch=1;Fetch=1000");
}

Route singleFile(const std::optional<QString> &path, const std::optional<QString> &password,
                 const char *pathKey) {
    // A missing or blank path throws and names the key that was expected. An absent password
    // becomes empty.
    if (!path || path->trimmed().isEmpty())
        throw DbError(QStringLiteral("连接字符串中没有指定数据库文件（%1 为空）")
                          .arg(QLatin1String(pathKey)));
    Route r;
    r.kind = Route::SingleFile;
    r.dialect = Dialect::SingleFile;
    r.path = *path;
    r.password = password.value_or(QString());
    return r;
}

Route odbcRoute(const QString &text, const ConnectionString &cs, const QString &asked) {
    // With a DRIVER key, the driver's own name picks the route. An unrecognised driver falls
    // through to the plain pass-through at the end. Without DRIVER, a DSN is looked up in the ODBC
    // catalog to learn its driver.
    if (auto drv = cs.value("driver")) {
        const QString d = unbraced(*drv);
        if (d.contains(QLatin1String("microsoft access driver"), Qt::CaseInsensitive))
            return singleFile(cs.value("dbq"), cs.value("pwd"), "DBQ");
        if (isSqlServerDriver(d))
            return sqlServerRoute(cs, false, asked);
        if (isMySqlDriver(d))
            return mySqlRoute(cs, false, asked);
        if (isPostgresDriver(d)) {
            Route r;
            r.kind = Route::Odbc;
            r.dialect = Dialect::PostgreSql;
            // PostgreSQL strings are passed as typed, with only block fetching appended.
            r.odbcString = text;
            askForBlocks(r, cs);
            return r;
        }
    } else if (auto dsn = cs.value("dsn")) {
        Route r;
        r.kind = Route::Odbc;
        r.odbcString = text;
        // A MariaDB data source is asked to stream too (drivers that cannot ignore it).
        if (isMySqlDriver(odbc::dataSourceDriver(*dsn)) && !cs.contains("no_cache")) {
            if (!r.odbcString.trimmed().endsWith(u';'))
                r.odbcString += u';';
            r.odbcString += QStringLiteral("NO_CACHE=1");
        }
        if (isPostgresDriver(odbc::dataSourceDriver(*dsn)))
            askForBlocks(r, cs);
        return r;
    }
    // This covers neither DRIVER nor DSN, or a driver not recognised above: the text goes to the
    // driver manager unchanged, with the Generic dialect.
    Route r;
    r.kind = Route::Odbc;
    r.odbcString = text;
    return r;
}

} // namespace

namespace {

void refuseTooLong(const QString &text) {
    // The length is counted in UTF-16 code units as QString counts them, and exactly 32767 is
    // accepted.
    if (text.size() > kMaxConnectionStringLength)
        throw DbError(QStringLiteral("连接字符串太长（%1 个字符），最多只能有 %2 个字符。")
                          .arg(text.size())
                          .arg(kMaxConnectionStringLength));
}

Route checkedLength(Route r) {
    // The driver receives the string as resolved here, which may be longer than the one typed.
    if (r.kind == Route::Odbc)
        refuseTooLong(r.odbcString);
    return r;
}

Route routeOf(const QString &connectionString);

} // namespace

Route route(const QString &connectionString) {
    // The string is checked before parsing, so an oversized one is refused without being parsed or
    // routed. It is checked again after translation.
    refuseTooLong(connectionString);
    return checkedLength(routeOf(connectionString));
}

namespace {

Route routeOf(const QString &connectionString) {
    const ConnectionString cs = ConnectionString::parse(connectionString);
    // Provider names are matched by lowercased prefix. asked is the text shown in a missing-driver
    // error.
    if (auto provider = cs.value("provider")) {
        const QString p = provider->trimmed();
        const QString l = p.toLower();
        const QString asked = QStringLiteral("Provider=") + p;
        if (l.startsWith(QLatin1String("microsoft.jet.oledb")) ||
            l.startsWith(QLatin1String("microsoft.ace.oledb")))
            return singleFile(firstOf(cs, {"data source", "dbq"}),
                              cs.value("jet oledb:database password"), "Data Source");
        if (l.startsWith(QLatin1String("sqloledb")) || l.startsWith(QLatin1String("sqlncli")) ||
            l.startsWith(QLatin1String("msoledbsql")))
            return sqlServerRoute(cs, true, asked);
        if (l.startsWith(QLatin1String("db2oledb")) || l.startsWith(QLatin1String("ibmdadb2")))
            return db2Route(cs, asked);
        if (l.startsWith(QLatin1String("oraoledb")) || l == QLatin1String("msdaora"))
            return oracleRoute(cs, asked);
        if (l.startsWith(QLatin1String("msdasql"))) {
            // ODBC through OLE DB: the rest of the string is an ODBC string.
            Pairs rest;
            for (const auto &kv : cs.pairs())
                if (kv.first.compare(QLatin1String("provider"), Qt::CaseInsensitive) != 0)
                    rest.append(kv);
            const QString text = ConnectionString::build(rest, true);
            return odbcRoute(text, ConnectionString::parse(text), asked);
        }
        // Any other provider is refused; only ODBC and the OLE DB providers listed above are
        // served.
        throw DbError(QStringLiteral("OLE DB 提供者“%1”不可用；请改用 ODBC 驱动程序或数据源连接")
                          .arg(p));
    }
    QString asked;
    // In an ODBC string, asked names the driver as typed with its braces normalised, or stays
    // empty when there is no Driver key.
    if (auto d = cs.value("driver"))
        asked = QStringLiteral("Driver={") + unbraced(*d) + u'}';
    return odbcRoute(connectionString, cs, asked);
}

} // namespace

} // namespace db
