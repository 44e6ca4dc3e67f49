/*
 * Defines the backends the backend tests run on. Each is a Backend whose setup closure makes a
 * fresh database and returns its connection string plus a cleanup closure. The file and SQLite
 * backends create files in the test temp folder. MariaDB and PostgreSQL create a uniquely named
 * database on the configured test server through an admin ODBC connection and drop it in cleanup;
 * with no server configured they return only a skip reason. backends() builds the list once, and
 * the fixture calls setup for each test.
 */
#include <gtest/gtest.h>
#include "Backends.h"
#include "support/TestEnv.h"
#include "file/SingleFileDb.h"
#include "data/OdbcDriver.h"
#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>

namespace testing_support {

namespace {

QString freshFileName() {
    // The process id plus a per-process counter keeps names distinct across concurrent test
    // processes and successive tests; the atomic counter also holds if tests run on several
    // threads.
    static QAtomicInt n;
    return tempDir() + QStringLiteral("/backend-%1-%2.db").arg(QCoreApplication::applicationPid()).arg(n.fetchAndAddRelaxed(1));
}

Backend singleFile(const std::string &name, const QString &password) {
    Backend b;
    b.name = name;
    b.dialect = db::Dialect::SingleFile;
    b.singleFile = true;
    b.password = password;
    // Captures the password by value; each call makes a new file, so no two tests share one.
    b.setup = [password] {
        const QString path = freshFileName();
        sfdb::create(path, password);
        FreshDatabase f;
        f.connectionString = db::ConnectionString::build(
            {{"Provider", "Microsoft.Jet.OLEDB.4.0"}, {"Data Source", path}, {"Jet OLEDB:Database Password", password}},
            false);
        // Runs from TearDown after the test's connection is closed, so the file can be removed.
        f.cleanup = [path] { QFile::remove(path); };
        return f;
    };
    return b;
}

QString uniqueSuffix() {
    static QAtomicInt n;
    return QStringLiteral("%1_%2").arg(QCoreApplication::applicationPid()).arg(n.fetchAndAddRelaxed(1));
}

// A database of its own on the test MariaDB, dropped afterwards. Returns its name, empty when the
// server is not configured.
QString freshMariaDatabase(const MySqlServer &srv) {
    // Shares its counter with the data source names, so names made in one setup get different
    // numbers.
    const QString name = QStringLiteral("qm_backend_") + uniqueSuffix();
    auto admin = db::openOdbcDriver(db::route(srv.connectionString()));
    admin->execute(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(name));
    return name;
}

std::function<void()> dropMariaDatabase(const MySqlServer &srv, const QString &name) {
    // Captures the server by value so the closure outlives setup; it opens its own admin
    // connection because it runs after TearDown has closed the test's connection.
    return [srv, name] {
        auto admin = db::openOdbcDriver(db::route(srv.connectionString()));
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    };
}

// A fresh MariaDB database per test, reached through the connection string that connect builds.
Backend mariaBackend(const char *name,
                     QString (*connect)(const MySqlServer &srv, const QString &database)) {
    Backend b;
    b.name = name;
    b.dialect = db::Dialect::MySql;
    b.setup = [connect] {
        FreshDatabase f;
        const auto srv = mysqlServer();
        // An empty connection string makes BackendTest skip the test, or fail it when
        // QM_TEST_REQUIRE_SERVERS is set.
        if (!srv) {
            f.skipReason = QStringLiteral("no MariaDB test server (run scripts/test.sh)");
            return f;
        }
        // The database is created before connect runs, because the DSN variant names it in its
        // data source.
        const QString database = freshMariaDatabase(*srv);
        f.connectionString = connect(*srv, database);
        f.cleanup = dropMariaDatabase(*srv, database);
        return f;
    };
    return b;
}

// MariaDB through the {mysql} driver string (the test password holds ";": brace quoting).
Backend mariaDb() {
    return mariaBackend("MariaDb", [](const MySqlServer &srv, const QString &database) {
        return srv.connectionString(database);
    });
}

// MariaDB through a unixODBC data source, as the ODBC dialogs reach it.
Backend mariaDbDsn() {
    return mariaBackend("MariaDbDsn", [](const MySqlServer &srv, const QString &database) {
        // Each setup registers a new data source that points at this test's database.
        const QString dsn = addOdbcDsn(QStringLiteral("qm_maria_") + uniqueSuffix(),
                                       {{"Driver", "MariaDB Unicode"},
                                        {"Server", srv.host},
                                        {"Port", QString::number(srv.port)},
                                        {"Database", database}});
        return db::ConnectionString::build({{"dsn", dsn}, {"uid", srv.user}, {"pwd", srv.password}});
    });
}

QString pgAdminString(const PgServer &srv) {
    // Reaches the server's configured database rather than the test's, since CREATE and DROP
    // DATABASE cannot target the database the session is on. CommLog 0 turns off the driver's
    // communication log.
    return db::ConnectionString::build({{"driver", "PostgreSQL Unicode"},
                                        {"server", srv.host},
                                        {"port", QString::number(srv.port)},
                                        {"database", srv.database},
                                        {"uid", srv.user},
                                        {"pwd", srv.password},
                                        {"CommLog", "0"}});
}

// PostgreSQL through a unixODBC data source (psqlODBC), a database of its own per test.
Backend postgresDsn() {
    Backend b;
    b.name = "PostgresDsn";
    b.dialect = db::Dialect::PostgreSql;
    b.setup = [] {
        FreshDatabase f;
        const auto srv = pgServer();
        if (!srv) {
            f.skipReason = QStringLiteral("no PostgreSQL test server (run scripts/test.sh)");
            return f;
        }
        const QString database = QStringLiteral("qm_backend_") + uniqueSuffix();
        // Double quotes are PostgreSQL identifier quoting, so the name keeps its exact lower-case
        // spelling.
        db::openOdbcDriver(db::route(pgAdminString(*srv)))
            ->execute(QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8'").arg(database));
        const QString dsn = addOdbcDsn(QStringLiteral("qm_pg_") + uniqueSuffix(),
                                       {{"Driver", "PostgreSQL Unicode"},
                                        {"Servername", srv->host},
                                        {"Port", QString::number(srv->port)},
                                        {"Database", database},
                                        {"CommLog", "0"},
                                        {"Debug", "0"}});
        f.connectionString = db::ConnectionString::build({{"dsn", dsn}, {"uid", srv->user}, {"pwd", srv->password}});
        // WITH (FORCE) ends any session still connected to the database, so a leftover connection
        // cannot make the drop fail.
        f.cleanup = [srv = *srv, database] {
            db::openOdbcDriver(db::route(pgAdminString(srv)))
                ->execute(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(database));
        };
        return f;
    };
    return b;
}

// An SQLite file through the SQLite3 ODBC driver's data source: a generic ODBC source.
Backend sqliteDsn() {
    Backend b;
    b.name = "SqliteDsn";
    b.dialect = db::Dialect::Sqlite;
    b.setup = [] {
        FreshDatabase f;
        // No database is created ahead of time: the data source names a new file path, and cleanup
        // deletes that path afterwards.
        const QString path = freshFileName();
        const QString dsn = addOdbcDsn(QStringLiteral("qm_sqlite_") + uniqueSuffix(),
                                       {{"Driver", "SQLite3"}, {"Database", path}});
        // The data source alone is the connection string; no user or password is passed.
        f.connectionString = QStringLiteral("dsn=") + dsn;
        f.cleanup = [path] { QFile::remove(path); };
        return f;
    };
    return b;
}

} // namespace

const std::vector<Backend> &backends() {
    // Built on first use only; the order here is the order in which the instantiated tests and
    // their BackendName suffixes appear.
    static const std::vector<Backend> list = [] {
        std::vector<Backend> l;
        l.push_back(singleFile("SingleFile", {}));
        // The same file backend with a database password set, so every suite also runs on a
        // password-protected file.
        l.push_back(singleFile("SingleFilePassword", QStringLiteral("p;w 密码")));
        l.push_back(mariaDb());
        l.push_back(mariaDbDsn());
        l.push_back(sqliteDsn());
        l.push_back(postgresDsn());
        return l;
    }();
    return list;
}

} // namespace testing_support
