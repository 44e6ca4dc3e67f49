/*
 * Reads the CI's database servers from environment variables and gives the tests one temporary
 * folder per process, with a private unixODBC setup inside it. mysqlServer and pgServer report
 * only what the environment says; an unset host variable means no server. addOdbcDsn builds on
 * tempDir and sets ODBCINI and ODBCSYSINI again on each call, both inside that folder.
 */
#include "TestEnv.h"
#include "data/ConnectionString.h"
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTextStream>

namespace testing_support {

// An empty argument falls back to the configured database: connectionString() names srv.database,
// while connectionString("x") names x.
QString MySqlServer::connectionString(const QString &db) const {
    return db::ConnectionString::build({{"driver", "{mysql}"},
                                        {"server", host},
                                        {"port", QString::number(port)},
                                        {"uid", user},
                                        {"pwd", password},
                                        {"database", db.isEmpty() ? database : db}});
}

std::optional<MySqlServer> mysqlServer() {
    if (!qEnvironmentVariableIsSet("QM_TEST_MYSQL_HOST"))
        return std::nullopt;
    MySqlServer s;
    s.host = qEnvironmentVariable("QM_TEST_MYSQL_HOST");
    // qEnvironmentVariableIntValue yields 0 when the variable is unset or not a number, so port is
    // then 0.
    s.port = qEnvironmentVariableIntValue("QM_TEST_MYSQL_PORT");
    s.user = qEnvironmentVariable("QM_TEST_MYSQL_USER");
    s.password = qEnvironmentVariable("QM_TEST_MYSQL_PASSWORD");
    s.database = qEnvironmentVariable("QM_TEST_MYSQL_DB");
    s.socket = qEnvironmentVariable("QM_TEST_MYSQL_SOCKET");
    return s;
}

std::optional<PgServer> pgServer() {
    if (!qEnvironmentVariableIsSet("QM_TEST_PG_HOST"))
        return std::nullopt;
    PgServer s;
    s.host = qEnvironmentVariable("QM_TEST_PG_HOST");
    s.port = qEnvironmentVariableIntValue("QM_TEST_PG_PORT");
    s.user = qEnvironmentVariable("QM_TEST_PG_USER");
    s.password = qEnvironmentVariable("QM_TEST_PG_PASSWORD");
    s.database = qEnvironmentVariable("QM_TEST_PG_DB");
    return s;
}

QString tempDir() {
    // As a function-local static, it is created on the first call, gives the same path to every
    // later call, and is removed with its contents when the process exits.
    static QTemporaryDir dir(QDir::tempPath() + "/qmtest-XXXXXX");
    return dir.path();
}

QString addOdbcDsn(const QString &name, const QList<QPair<QString, QString>> &keys) {
    static QMutex mutex;
    // The lock keeps concurrent callers from interleaving their sections in the shared odbc.ini.
    QMutexLocker lock(&mutex);
    const QString dir = tempDir() + "/odbc";
    QDir().mkpath(dir);
    const QString ini = dir + "/odbc.ini";
    qputenv("ODBCINI", ini.toLocal8Bit());
    qputenv("ODBCSYSINI", dir.toLocal8Bit());
    // Keep the machine's driver list so driver names resolve as they do for a user.
    if (!QFile::exists(dir + "/odbcinst.ini"))
        QFile::copy("/etc/odbcinst.ini", dir + "/odbcinst.ini");
    QFile f(ini);
    // Append keeps the DSNs written earlier; an empty name comes back when the file cannot be
    // opened.
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return {};
    QTextStream out(&f);
    out << "[" << name << "]\n";
    for (const auto &kv : keys)
        out << kv.first << "=" << kv.second << "\n";
    out << "\n";
    return name;
}

} // namespace testing_support
