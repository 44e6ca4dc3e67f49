/*
 * Turns Jet connection strings into a file path and password and hands them to the single-file
 * database layer (sfdb). Catalog::Create and both JetEngine compaction routines first call
 * parseJetConnectionString, then create or compact. The compaction routines check the password
 * before any file is touched.
 */
#include "AdoxJro.h"
#include "data/ConnectionString.h"
#include "base/DbError.h"
#include "file/SingleFileDb.h"

namespace adox {

JetTarget parseJetConnectionString(const QString &connectionString) {
    const auto cs = db::ConnectionString::parse(connectionString);
    const auto source = cs.value(QStringLiteral("Data Source"));
    // A key that is present but empty, such as "Data Source=;", is refused in the same way as a
    // missing one.
    if (!source || source->isEmpty())
        throw db::DbError(QStringLiteral("连接字符串中没有指定数据库文件 (Data Source)。"));
    // When the password key is absent, value_or gives an empty password instead of an error.
    return {*source, cs.value(QStringLiteral("Jet OLEDB:Database Password")).value_or(QString())};
}

void Catalog::Create(const QString &connectionString) {
    const JetTarget t = parseJetConnectionString(connectionString);
    sfdb::create(t.path, t.password);
}

} // namespace adox

namespace jro {

void JetEngine::CompactDatabase(const QString &sourceConnection, const QString &destConnection) {
    const adox::JetTarget src = adox::parseJetConnectionString(sourceConnection);
    const adox::JetTarget dst = adox::parseJetConnectionString(destConnection);
    // The engine carries the source's password over; it cannot set another one.
    if (dst.password != src.password)
        throw db::DbError(QStringLiteral("压缩时不能更改数据库密码。"));
    sfdb::compact(src.path, dst.path, src.password);
}

void JetEngine::CompactDatabaseInPlace(const QString &connection, const QString &newPassword) {
    const adox::JetTarget t = adox::parseJetConnectionString(connection);
    if (newPassword != t.password)
        throw db::DbError(QStringLiteral("压缩时不能更改数据库密码。"));
    sfdb::compactInPlace(t.path, t.password);
}

} // namespace jro
