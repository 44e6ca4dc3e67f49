#include "data/OdbcDriver.h"

namespace db {

std::unique_ptr<Driver> openOdbcDriver(const Route &) {
    throw DbError(QStringLiteral("ODBC is not available yet"));
}

} // namespace db
