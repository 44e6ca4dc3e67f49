#pragma once
// The provider over unixODBC.
#include "data/Driver.h"

namespace db {

// Connects with route.odbcString. Throws DbError with the driver's diagnostics.
std::unique_ptr<Driver> openOdbcDriver(const Route &route);

} // namespace db
