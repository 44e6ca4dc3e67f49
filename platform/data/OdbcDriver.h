#pragma once
// The unixODBC provider: SQL Server (FreeTDS), MySQL/MariaDB, DSNs and any other ODBC driver.
#include "data/Driver.h"

namespace db {

// Connects with route.odbcString. Throws DbError carrying the driver's diagnostics.
std::unique_ptr<Driver> openOdbcDriver(const Route &route);

// MariaDB's driver streams results from 3.1.17 on and then runs one statement at a time on a
// connection. driverVersion is its SQL_DRIVER_VER ("03.01.0017").
bool mariaDbDriverStreams(const QString &driverVersion);

// For tests only, never set by the programs: connections opened while it is on run one statement
// at a time whatever the driver, as with a driver that allows one active statement.
void setOneStatementAtATimeForTests(bool on);

} // namespace db
