#pragma once
// The unixODBC provider: SQL Server (FreeTDS), MySQL/MariaDB, DSNs and any other ODBC driver.
#include "data/Driver.h"

namespace db {

// Connects with route.odbcString. Throws DbError carrying the driver's diagnostics.
std::unique_ptr<Driver> openOdbcDriver(const Route &route);

} // namespace db
