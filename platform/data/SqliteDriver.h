#pragma once
// The provider over the single-file engine.
#include "data/Driver.h"

namespace db {

// Opens route.path with route.password through the single-file engine. Throws DbError.
std::unique_ptr<Driver> openSqliteDriver(const Route &route);

} // namespace db
