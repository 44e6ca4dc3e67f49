#pragma once
// The provider over the single-file engine.
#include "data/Driver.h"

struct sqlite3;

namespace db {

// Opens route.path with route.password through the single-file engine. Throws DbError.
std::unique_ptr<Driver> openSqliteDriver(const Route &route);

// The same provider over a handle already open; the driver owns and closes it.
std::unique_ptr<Driver> sqliteDriverOver(sqlite3 *db);

} // namespace db
