#include "data/Driver.h"
#include "data/OdbcDriver.h"
#include "data/SqliteDriver.h"

namespace db {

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

int majorVersionOf(const QString &version) {
    qsizetype i = 0;
    while (i < version.size() && !version[i].isDigit())
        ++i;
    int major = 0;
    for (; i < version.size() && version[i].isDigit() && major < 100000; ++i)
        major = major * 10 + version[i].digitValue();
    return major;
}

std::unique_ptr<Driver> openDriver(const Route &route) {
    switch (route.kind) {
    case Route::SingleFile:
        return openSqliteDriver(route);
    case Route::Odbc:
        return openOdbcDriver(route);
    }
    throw DbError(QStringLiteral("Unknown provider"));
}

} // namespace db
