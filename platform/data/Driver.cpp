#include "data/Driver.h"
#include "data/JetDriver.h"
#include "data/OdbcDriver.h"
#include "data/SqliteDriver.h"

namespace db {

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
    throw DbError(QStringLiteral("Unknown provider"));
}

} // namespace db
