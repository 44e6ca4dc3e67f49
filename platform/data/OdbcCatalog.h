#pragma once
// What unixODBC knows about its drivers and data sources, read through the driver manager so that
// ODBCSYSINI/ODBCINI are honoured. Used by route() to resolve driver names.
#include <QList>
#include <QString>
#include <QStringList>

namespace db::odbc {

struct InstalledDriver {
    QString name;      // the section name in odbcinst.ini, e.g. "MariaDB Unicode"
    QString library;   // its Driver= value, e.g. "libmaodbc.so"
};

QList<InstalledDriver> installedDrivers();

// The driver description of a data source (SQLDataSourcesW), empty when there is no such DSN.
QString dataSourceDriver(const QString &dsn);

// Folders where Debian-style systems keep ODBC driver libraries, machine's multiarch first.
QStringList driverLibraryDirs();

// The DRIVER= value for a driver we know by library: an installed driver whose name matches one
// of the keywords or whose library file is libraryFile, else the library's full path when the
// file exists, else empty.
QString resolveDriver(const QStringList &nameKeywords, const QString &libraryFile);

} // namespace db::odbc
