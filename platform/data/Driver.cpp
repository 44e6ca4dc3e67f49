/*
 * Maps what a database says of itself to a dialect and a major version, picks the provider for a
 * connection route, and decides how a table or column name is written in a statement. quoteName
 * combines the rules: a name stays bare only when isPlainIdentifier accepts it, it is not among
 * the driver's keywords and its case matches the way the dialect folds bare names; anything else
 * goes through the driver's own quoteIdentifier. mySqlReservedWords builds its word set once and
 * hands out the same set to every caller.
 */
#include "data/Driver.h"
#include "data/JetDriver.h"
#include "data/OdbcDriver.h"
#include "data/SqliteDriver.h"

namespace db {

// The name is trimmed and lower-cased first, so case and stray spaces do not matter. Example: "
// Microsoft SQL Server " contains "sql server" and gives SqlServer. The first two tests look
// anywhere in the name and the others only at its start, so a name that merely mentions one of
// those words elsewhere falls back.
Dialect dialectOf(const QString &dbmsName, Dialect fallback) {
    const QString n = dbmsName.trimmed().toLower();
    if (n.contains(QLatin1String("mysql")) || n.contains(QLatin1String("mariadb")))
        return Dialect::MySql;
    if (n.contains(QLatin1String("sql server")))
        return Dialect::SqlServer;
    if (n.startsWith(QLatin1String("postgres")))
        return Dialect::PostgreSql;
    if (n.startsWith(QLatin1String("db2")))
        return Dialect::Db2;
    if (n.startsWith(QLatin1String("oracle")))
        return Dialect::Oracle;
    if (n.startsWith(QLatin1String("sqlite")))
        return Dialect::Sqlite;
    return fallback;
}

// Skips everything before the first digit, then reads the run of digits that follows. Example:
// "PostgreSQL 15.4" skips to "1", reads "15" and stops at ".", giving 15. Text with no digit gives
// 0.
int majorVersionOf(const QString &version) {
    qsizetype i = 0;
    while (i < version.size() && !version[i].isDigit())
        ++i;
    int major = 0;
    // Reading stops once the value reaches 100000, so a long run of digits ends at no more than
    // 999999 and cannot overflow an int.
    for (; i < version.size() && version[i].isDigit() && major < 100000; ++i)
        major = major * 10 + version[i].digitValue();
    return major;
}

QString readOnlyMessage() {
    return QStringLiteral("这个 Access 文件（Jet/ACE 格式）只能以只读方式打开，不能修改其中的数据。");
}

QString jetCompactRefusal() {
    return QStringLiteral("这个 Access 文件（Jet/ACE 格式）只能以只读方式打开，不能压缩。");
}

std::unique_ptr<Driver> openDriver(const Route &route) {
    switch (route.kind) {
    case Route::SingleFile:
        // The file's first bytes decide: a Jet/ACE file opens read-only, anything else goes to the
        // single-file engine, which opens SQLite files and reports the rest.
        if (isJetFile(route.path))
            return openJetDriver(route);
        return openSqliteDriver(route);
    case Route::Odbc:
        return openOdbcDriver(route);
    }
    // Reached only for a route kind that neither case handles.
    throw DbError(QStringLiteral("未知的数据提供者"));
}

// Example: "_a1" is plain, while "1a", "a-b" and "a b" are not. QChar::isLetterOrNumber is
// Unicode-aware, so letters outside ASCII also count as plain.
bool isPlainIdentifier(const QString &name) {
    if (name.isEmpty() || name[0].isDigit())
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

namespace {
// A bare name is read back folded to one case by these databases: a name in the other case (as
// the catalogue gives a table created in quotes) only reaches its table quoted.
bool foldsBareNames(Dialect d, const QString &name) {
    // Example: under PostgreSql, "Orders" differs from "orders" and must be quoted, while "orders"
    // stays bare. Under Oracle and Db2 the test runs the other way: "ORDERS" stays bare. A name
    // made only of digits and underscores equals both of its case forms, so it never needs quoting
    // here.
    switch (d) {
    case Dialect::PostgreSql:
        return name != name.toLower();
    case Dialect::Db2:
    case Dialect::Oracle:
        return name != name.toUpper();
    default:
        return false;
    }
}
} // namespace

QString quoteName(const Driver &driver, const QString &name) {
    // The keyword check upper-cases the name, so "order", "Order" and "ORDER" are all quoted when
    // the driver reserves ORDER.
    if (isPlainIdentifier(name) && !driver.keywords().contains(name.toUpper())
        && !foldsBareNames(driver.dialect(), name))
        return name;
    return driver.quoteIdentifier(name);
}

const QSet<QString> &mySqlReservedWords() {
    // MySQL 8 and MariaDB 10/11 (including the words its Oracle mode reserves): quoting a word
    // that one of them does not reserve costs nothing, leaving a reserved one bare breaks the
    // statement.
    static const QSet<QString> words = [] {
        // Entries are written in upper case because quoteName looks them up with name.toUpper().
        const char *const list[] = {
            "ACCESSIBLE", "ADD", "ALL", "ALTER", "ANALYZE", "AND", "AS", "ASC", "ASENSITIVE",
            "BEFORE", "BETWEEN", "BIGINT", "BINARY", "BLOB", "BODY", "BOTH", "BY", "CALL",
            "CASCADE", "CASE", "CHANGE", "CHAR", "CHARACTER", "CHECK", "COLLATE", "COLUMN",
            "CONDITION", "CONSTRAINT", "CONTINUE", "CONVERT", "CREATE", "CROSS", "CUBE",
            "CUME_DIST", "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
            "CURRENT_USER", "CURSOR", "DATABASE", "DATABASES", "DAY_HOUR", "DAY_MICROSECOND",
            "DAY_MINUTE", "DAY_SECOND", "DEC", "DECIMAL", "DECLARE", "DEFAULT", "DELAYED",
            "DELETE", "DELETE_DOMAIN_ID", "DENSE_RANK", "DESC", "DESCRIBE", "DETERMINISTIC",
            "DISTINCT", "DISTINCTROW", "DIV", "DO_DOMAIN_IDS", "DOUBLE", "DROP", "DUAL", "EACH",
            "ELSE", "ELSEIF", "ELSIF", "EMPTY", "ENCLOSED", "ESCAPED", "EXCEPT", "EXISTS", "EXIT",
            "EXPLAIN", "FALSE", "FETCH", "FIRST_VALUE", "FLOAT", "FLOAT4", "FLOAT8", "FOR",
            "FORCE", "FOREIGN", "FROM", "FULLTEXT", "FUNCTION", "GENERAL", "GENERATED", "GET",
            "GOTO", "GRANT", "GROUP", "GROUPING", "GROUPS", "HAVING", "HIGH_PRIORITY",
            "HOUR_MICROSECOND", "HOUR_MINUTE", "HOUR_SECOND", "IF", "IGNORE",
            "IGNORE_DOMAIN_IDS", "IGNORE_SERVER_IDS", "IN", "INDEX", "INFILE", "INNER", "INOUT",
            "INSENSITIVE", "INSERT", "INT", "INT1", "INT2", "INT3", "INT4", "INT8", "INTEGER",
            "INTERSECT", "INTERVAL", "INTO", "IO_AFTER_GTIDS", "IO_BEFORE_GTIDS", "IS", "ITERATE",
            "JOIN", "JSON_TABLE", "KEY", "KEYS", "KILL", "LAG", "LAST_VALUE", "LATERAL", "LEAD",
            "LEADING", "LEAVE", "LEFT", "LIKE", "LIMIT", "LINEAR", "LINES", "LOAD", "LOCALTIME",
            "LOCALTIMESTAMP", "LOCK", "LONG", "LONGBLOB", "LONGTEXT", "LOOP", "LOW_PRIORITY",
            "MASTER_BIND", "MASTER_HEARTBEAT_PERIOD", "MASTER_SSL_VERIFY_SERVER_CERT", "MATCH",
            "MAXVALUE", "MEDIUMBLOB", "MEDIUMINT", "MEDIUMTEXT", "MIDDLEINT", "MINUS",
            "MINUTE_MICROSECOND", "MINUTE_SECOND", "MOD", "MODIFIES", "NATURAL", "NOT",
            "NO_WRITE_TO_BINLOG", "NTH_VALUE", "NTILE", "NULL", "NUMERIC", "OF", "OFFSET", "ON",
            "OPTIMIZE", "OPTIMIZER_COSTS", "OPTION", "OPTIONALLY", "OR", "ORDER", "OTHERS", "OUT",
            "OUTER", "OUTFILE", "OVER", "PACKAGE", "PAGE_CHECKSUM", "PARSE_VCOL_EXPR",
            "PARTITION", "PERCENT_RANK", "POSITION", "PRECISION", "PRIMARY", "PROCEDURE",
            "PURGE", "RAISE", "RANGE", "RANK", "READ", "READS", "READ_WRITE", "REAL",
            "RECURSIVE", "REF_SYSTEM_ID", "REFERENCES", "REGEXP", "RELEASE", "RENAME", "REPEAT",
            "REPLACE", "REQUIRE", "RESIGNAL", "RESTRICT", "RETURN", "RETURNING", "REVOKE",
            "RIGHT", "RLIKE", "ROW", "ROWNUM", "ROWS", "ROWTYPE", "ROW_NUMBER", "SCHEMA",
            "SCHEMAS", "SECOND_MICROSECOND", "SELECT", "SENSITIVE", "SEPARATOR", "SET", "SHOW",
            "SIGNAL", "SLOW", "SMALLINT", "SPATIAL", "SPECIFIC", "SQL", "SQLEXCEPTION",
            "SQLSTATE", "SQLWARNING", "SQL_BIG_RESULT", "SQL_CALC_FOUND_ROWS", "SQL_SMALL_RESULT",
            "SSL", "STARTING", "STATS_AUTO_RECALC", "STATS_PERSISTENT", "STATS_SAMPLE_PAGES",
            "STORED", "STRAIGHT_JOIN", "SYSTEM", "TABLE", "TERMINATED", "THEN", "TINYBLOB",
            "TINYINT", "TINYTEXT", "TO", "TRAILING", "TRIGGER", "TRUE", "UNDO", "UNION",
            "UNIQUE", "UNLOCK", "UNSIGNED", "UPDATE", "USAGE", "USE", "USING", "UTC_DATE",
            "UTC_TIME", "UTC_TIMESTAMP", "VALUES", "VARBINARY", "VARCHAR", "VARCHARACTER",
            "VARYING", "VIRTUAL", "WHEN", "WHERE", "WHILE", "WINDOW", "WITH", "WRITE", "XOR",
            "YEAR_MONTH", "ZEROFILL"};
        // The lambda runs only on the first call; as a function-local static, the set is built
        // once and is then shared by every caller.
        QSet<QString> s;
        for (const char *w : list)
            s.insert(QLatin1String(w));
        return s;
    }();
    return words;
}

} // namespace db
