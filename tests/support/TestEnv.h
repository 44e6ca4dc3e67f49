#pragma once
// What the tests need of the machine: temp folders, the CI's MariaDB, an ODBC ini of their own.
#include <QString>
#include <QTemporaryDir>
#include <optional>

namespace testing_support {

struct MySqlServer {
    QString host, user, password, database, socket;
    int port = 0;
    // "driver={mysql};server=...;port=...;uid=...;pwd={...};database=..."
    QString connectionString(const QString &database = {}) const;
};

// The MariaDB server the test command started (QM_TEST_MYSQL_* variables). When it is not
// configured the test is skipped, unless QM_TEST_REQUIRE_SERVERS is set, where it fails.
std::optional<MySqlServer> mysqlServer();

struct PgServer {
    QString host, user, password, database;
    int port = 0;
};

// The PostgreSQL server the test command started (QM_TEST_PG_* variables); same rules.
std::optional<PgServer> pgServer();

// Points unixODBC at ini files in a private folder (ODBCINI/ODBCSYSINI) and writes DSNs there.
// Returns the DSN name. Call before the first ODBC connection of the process.
QString addOdbcDsn(const QString &name, const QList<QPair<QString, QString>> &keys);

// A folder deleted at the end of the process.
QString tempDir();

} // namespace testing_support

// In a test body: auto srv = QM_REQUIRE_MYSQL();
#define QM_REQUIRE_MYSQL()                                                                      \
    ({                                                                                          \
        auto s_ = ::testing_support::mysqlServer();                                             \
        if (!s_) {                                                                              \
            if (qEnvironmentVariableIsSet("QM_TEST_REQUIRE_SERVERS"))                           \
                ADD_FAILURE() << "MariaDB test server not configured";                          \
            GTEST_SKIP() << "no MariaDB test server (run scripts/test.sh)";                      \
        }                                                                                       \
        *s_;                                                                                    \
    })
