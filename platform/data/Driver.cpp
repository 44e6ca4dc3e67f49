#include "data/Driver.h"
#include "data/OdbcDriver.h"
#include "data/SqliteDriver.h"

namespace db {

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
