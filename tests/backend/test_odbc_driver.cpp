// The unixODBC provider against the real drivers: MariaDB Connector/ODBC, FreeTDS, SQLite3 ODBC.
#include "data/ConnectionString.h"
#include "data/OdbcDriver.h"
#include "support/ProcessMemory.h"
#include "support/Rows.h"
#include "support/TestEnv.h"
#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

using db::DbError;
using db::Dialect;

namespace {

// The process id keeps tables, databases and data sources of test processes running at once on the
// same server apart.
QString pidName(const QString &base) {
    return base + u'_' + QString::number(QCoreApplication::applicationPid());
}

// The connection string is first routed to the driver's parameters; a failed connect ends in a
// DbError, which the error tests below catch.
std::unique_ptr<db::Driver> open(const QString &connectionString) {
    return db::openOdbcDriver(db::route(connectionString));
}

// Only the names, without their types, for tests that just look for membership.
QStringList tableNames(db::Driver &d) {
    QStringList names;
    for (const auto &t : d.tables())
        names << t.name;
    return names;
}

// A table of the test process's own, dropped at the end of the test.
struct ScratchTable {
    // The destructor drops the table through this reference, so the driver must outlive the
    // ScratchTable.
    db::Driver &d;
    QString name;
    ScratchTable(db::Driver &drv, const QString &base, const QString &columns)
        : d(drv), name(pidName(base)) {
        // Dropping first clears a table of the same name left by an earlier process that did not
        // get to its destructor.
        d.execute("drop table if exists " + d.quoteIdentifier(name));
        d.execute("create table " + d.quoteIdentifier(name) + " (" + columns + ")");
    }
    ~ScratchTable() {
        // Any error of the drop is swallowed, since a destructor that threw while the stack
        // unwinds would end the program.
        try {
            d.execute("drop table if exists " + d.quoteIdentifier(name));
        } catch (...) {
        }
    }
    // Quoted by the driver's own rule, so a name in Chinese or with the pid suffix works in every
    // dialect.
    QString q() const { return d.quoteIdentifier(name); }
};

} // namespace

TEST(OdbcErrors, FreeTdsUnreachableServerCarriesTheDriversOwnText) {
    // The address names a port where no server answers, so the connect fails at once.
    try {
        open("server=127.0.0.1,1;database=master;uid=sa;pwd=x;driver={sql server}");
        FAIL() << "connected";
    } catch (const DbError &e) {
        const QString d = e.description();
        EXPECT_TRUE(d.contains("Unable to connect") || d.contains("Adaptive Server is unavailable"))
            << d.toStdString();
        EXPECT_FALSE(e.records().isEmpty());
        EXPECT_FALSE(e.sqlState().isEmpty());
        // Every diagnostic record's message appears in the description, so nothing the driver
        // manager or the driver reported is lost.
        for (const auto &r : e.records())
            EXPECT_TRUE(d.contains(r.message)) << r.message.toStdString();
    }
}

TEST(OdbcErrors, UnknownDataSourceIsTheDriverManagersText) {
    // The pid suffix makes sure that no such data source is configured; IM002 is the driver
    // manager's own state for an unknown data source name.
    try {
        open("dsn=" + pidName("no_such_dsn"));
        FAIL() << "connected";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.description().contains("Data source name not found")) << e.description().toStdString();
        EXPECT_EQ(e.sqlState(), "IM002");
    }
}

TEST(OdbcMariaDb, WrongPasswordIsAccessDenied) {
    auto srv = QM_REQUIRE_MYSQL();
    // srv is a copy of the settings, so spoiling its password affects only this test.
    srv.password += "-wrong";
    try {
        open(srv.connectionString());
        FAIL() << "connected";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.description().contains("Access denied")) << e.description().toStdString();
        // 28000 is the SQLSTATE of an invalid authorization.
        EXPECT_EQ(e.sqlState(), "28000");
        EXPECT_NE(e.nativeError(), 0);
    }
}

TEST(OdbcMariaDb, StatementErrorsCarryTheServersTextAndState) {
    auto srv = QM_REQUIRE_MYSQL();
    auto d = open(srv.connectionString());
    try {
        d->query("select * from " + pidName("no_such_table"));
        FAIL();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.description().contains("doesn't exist")) << e.description().toStdString();
        // 42S02 is the ODBC state for a table or view that is not found.
        EXPECT_EQ(e.sqlState(), "42S02");
        EXPECT_EQ(e.nativeError(), 1146);
    }
}

TEST(OdbcMariaDb, ConnectsThroughTheWorkbenchDialogsString) {
    // The password holds ";": the dialog's string would split it, so the test builds the same
    // keys with braces around the password.
    auto srv = QM_REQUIRE_MYSQL();
    // quoteValue with true wraps the password in braces, so a ";" in it stays part of the value
    // instead of ending the key.
    const QString s = "server=" + srv.host + ";port=" + QString::number(srv.port) + ";database=" +
                      srv.database + ";uid=" + srv.user + ";pwd=" +
                      db::ConnectionString::quoteValue(srv.password, true) + ";option=16386;driver={mysql}";
    auto d = open(s);
    EXPECT_EQ(d->dialect(), Dialect::MySql);
    // The third value is 2^53 + 1, which a double cannot hold: any trip through floating point
    // would end in 2 instead of 3.
    auto c = d->query("select database(), @@character_set_client, cast(9007199254740993 as signed)");
    ASSERT_TRUE(c->next());
    EXPECT_EQ(c->value(0), srv.database);
    EXPECT_EQ(c->value(1), QString("utf8mb4"));
    // option 16384 reports BIGINT columns as INT; their values still come whole.
    EXPECT_EQ(c->value(2), QString("9007199254740993"));
}

// Only objects of the current database may be listed: neither the table in the other database nor
// the tables of the server's system schemas.
TEST(OdbcMariaDb, TablesAreOnlyTheCurrentDatabases) {
    auto srv = QM_REQUIRE_MYSQL();
    auto d = open(srv.connectionString());
    const QString other = pidName("qm_other");
    d->execute("create database if not exists `" + other + "`");
    d->execute("create table if not exists `" + other + "`.`only_there` (id int)");
    ScratchTable here(*d, "here", "id int primary key");
    const QString view = pidName("here_view");
    d->execute("create or replace view `" + view + "` as select id from " + here.q());
    // The list is taken while the view and the other database still exist, and both are dropped
    // before the checks so that a failed check leaves nothing behind.
    const auto tables = d->tables();
    d->execute("drop view `" + view + "`");
    d->execute("drop database `" + other + "`");
    QStringList names;
    for (const auto &t : tables) {
        names << t.name;
        if (t.name == here.name) {
            EXPECT_EQ(t.type, "TABLE");
        }
        if (t.name == view) {
            EXPECT_EQ(t.type, "VIEW");
        }
    }
    EXPECT_TRUE(names.contains(here.name));
    EXPECT_TRUE(names.contains(view));
    for (const char *foreign : {"only_there", "user", "db", "innodb_table_stats", "TABLES", "sys_config"})
        EXPECT_FALSE(names.contains(foreign)) << foreign;
}

TEST(OdbcMariaDb, NoDatabaseChosenListsNoTables) {
    auto srv = QM_REQUIRE_MYSQL();
    // Without a database key the connection has no current database, and tables() gives nothing
    // rather than every schema's tables.
    auto d = open(db::ConnectionString::build({{"driver", "{mysql}"}, {"server", srv.host},
                                               {"port", QString::number(srv.port)}, {"uid", srv.user},
                                               {"pwd", srv.password}}));
    EXPECT_TRUE(d->tables().isEmpty());
}

TEST(OdbcMariaDb, ChineseNamesAndDataRoundTrip) {
    auto srv = QM_REQUIRE_MYSQL();
    auto d = open(srv.connectionString());
    // Table and column names in Chinese exercise quoting and the reading of column names.
    ScratchTable t(*d, "表格", "编号 int primary key, 名字 varchar(100), 备注 mediumtext");
    QString longText;
    // Each round adds a character outside the Basic Multilingual Plane, two UTF-16 units in a
    // QString, so reading in chunks must not split or mangle it; 3000 rounds make a value larger
    // than one chunk.
    for (int i = 0; i < 3000; ++i)
        longText += QString::fromUtf8("汉字𠀀") + QString::number(i % 10) + "李四（测试）";   // several read chunks
    EXPECT_EQ(d->execute("insert into " + t.q() + " values (1, '中文名字（全角）', null)"), 1);
    // Bound parameters carry a full-width semicolon and both kinds of quote through unaltered.
    EXPECT_EQ(d->execute("insert into " + t.q() + " values (?, ?, ?)", {QString("2"), QString("参数；值'\""), longText}), 1);
    // The pattern is a bound parameter too; it matches only row 1, since row 2's name has no 名 in
    // it.
    auto c = d->query("select 编号, 名字, 备注 from " + t.q() + " where 名字 like ? order by 编号", {QString("%名%")});
    EXPECT_EQ(c->columnName(1), "名字");
    const auto rows = testing_support::readAll(*c);
    ASSERT_EQ(rows.size(), 1);
    // A NULL cell comes back as std::nullopt, not as empty text.
    EXPECT_EQ(rows[0], (db::Row{QString("1"), QString("中文名字（全角）"), std::nullopt}));
    auto c2 = d->query("select 名字, 备注 from " + t.q() + " where 编号 = 2");
    ASSERT_TRUE(c2->next());
    EXPECT_EQ(c2->value(0), QString("参数；值'\""));
    EXPECT_EQ(c2->value(1), longText);
    EXPECT_TRUE(tableNames(*d).contains(t.name));
    EXPECT_EQ(d->primaryKey(t.name), QStringList{"编号"});
}

// Each type has its natural text: decimal keeps its scale (12.50), datetime(6) drops the trailing
// zeros of its fraction (.250000 gives .25), binary shows as upper-case hex, and an empty string
// stays "" while NULL stays nullopt.
TEST(OdbcMariaDb, ValuesInTheirNaturalTextForm) {
    auto srv = QM_REQUIRE_MYSQL();
    auto d = open(srv.connectionString());
    ScratchTable t(*d, "kinds",
                   "i int, b bigint, f float, g double, n decimal(10,2), dt date, ts datetime, "
                   "ts6 datetime(6), tm time, bin varbinary(10), blb blob, e varchar(5), z varchar(5)");
    d->execute("insert into " + t.q() +
               " values (-42, 9007199254740993, 1.1, 0.1, 12.50, '2024-02-29', '2024-02-29 13:14:15', "
               "'2024-02-29 13:14:15.250000', '08:09:10', x'00ff10', x'cafe', '', null)");
    auto c = d->query("select * from " + t.q());
    ASSERT_TRUE(c->next());
    const db::Row expected{QString("-42"), QString("9007199254740993"), QString("1.1"), QString("0.1"),
                           QString("12.50"), QString("2024-02-29"), QString("2024-02-29 13:14:15"),
                           QString("2024-02-29 13:14:15.25"), QString("08:09:10"), QString("00FF10"),
                           QString("CAFE"), QString(""), std::nullopt};
    for (int i = 0; i < c->columnCount(); ++i)
        EXPECT_EQ(c->value(i), expected[i]) << c->columnName(i).toStdString();
    EXPECT_FALSE(c->next());
}

TEST(OdbcMariaDb, QuotingRowCountsAndTransactions) {
    auto srv = QM_REQUIRE_MYSQL();
    auto d = open(srv.connectionString());
    // A backtick inside a name is doubled, and the whole is wrapped in backticks.
    EXPECT_EQ(d->quoteIdentifier("a`b"), "`a``b`");
    ScratchTable t(*d, "tx", "id int primary key, v varchar(10)");
    EXPECT_EQ(d->execute("insert into " + t.q() + " values (1,'a'),(2,'b'),(3,'c')"), 3);
    // Rows matched, not rows changed: an update to the same value still reports its row.
    EXPECT_EQ(d->execute("update " + t.q() + " set v = 'a' where id = 1"), 1);
    // A delete that matches nothing reports 0, not an error.
    EXPECT_EQ(d->execute("delete from " + t.q() + " where id = 99"), 0);
    // The rollback undoes the delete, so the three rows stay; the committed insert adds a fourth
    // with NULL v, hence a count of 4 with one NULL.
    d->begin();
    d->execute("delete from " + t.q());
    d->rollback();
    d->begin();
    d->execute("insert into " + t.q() + " values (4, null)");
    d->commit();
    // sum over v is null counts the NULLs, since MySQL gives a comparison the value 0 or 1.
    auto c = d->query("select count(*), sum(v is null) from " + t.q());
    ASSERT_TRUE(c->next());
    EXPECT_EQ(c->value(0), QString("4"));
    EXPECT_EQ(c->value(1), QString("1"));
    // query() on a statement without a result set returns a cursor of zero columns whose next() is
    // false, rather than throwing.
    auto none = d->query("update " + t.q() + " set v = 'z' where id = 4");
    EXPECT_EQ(none->columnCount(), 0);
    EXPECT_FALSE(none->next());
}

TEST(OdbcMariaDb, OneStatementAtATime) {
    // Multiple statements stay switched off: text built from typed values can change at most the
    // one statement it is part of.
    auto srv = QM_REQUIRE_MYSQL();
    auto d = open(srv.connectionString());
    ScratchTable t(*d, "batch", "id int primary key");
    // The whole text is refused, so the drop never runs; the insert after it proves the table is
    // still there.
    EXPECT_THROW(d->execute("insert into " + t.q() + " values (1); drop table " + t.q()), DbError);
    // One statement with a trailing ";" and comment still runs and reports its two rows.
    EXPECT_EQ(d->execute("insert into " + t.q() + " values (1), (2);  -- two rows"), 2);
    auto c = d->query("select count(*) from " + t.q() + ";");
    ASSERT_TRUE(c->next());
    EXPECT_EQ(c->value(0), QString("2"));
}

TEST(OdbcMariaDb, OverlappingCursorsEachReadTheirWholeResult) {
    auto srv = QM_REQUIRE_MYSQL();
    auto d = open(srv.connectionString());
    ScratchTable t(*d, "overlap", "id int primary key");
    d->execute("insert into " + t.q() + " select seq from seq_1_to_500");
    // Cursor a has read one row when b runs, so b must not take over or discard a's pending
    // result.
    auto a = d->query("select id from " + t.q() + " order by id");
    ASSERT_TRUE(a->next());
    auto b = d->query("select count(*) from " + t.q());
    ASSERT_TRUE(b->next());
    EXPECT_EQ(b->value(0), QString("500"));
    // The row inserted while a is still open is not among its rows: a reads exactly the 500 of its
    // result.
    d->execute("insert into " + t.q() + " values (1000)");
    // Starts at 1 for the row that was read before b ran.
    int n = 1;
    while (a->next())
        ++n;
    EXPECT_EQ(n, 500);
}

TEST(OdbcMariaDb, CursorOutlivingItsConnectionFailsClearly) {
    auto srv = QM_REQUIRE_MYSQL();
    auto d = open(srv.connectionString());
    auto c = d->query("select seq from seq_1_to_10");
    ASSERT_TRUE(c->next());
    // Resetting the pointer destroys the driver and its connection; the cursor's next call must
    // report a DbError.
    d.reset();
    EXPECT_THROW(c->next(), DbError);
}

// Not in the sanitized build: AddressSanitizer keeps freed memory in quarantine, so the resident
// size says nothing there.
#if !defined(__SANITIZE_ADDRESS__)
TEST(OdbcMariaDb, LargeResultIsReadWithBoundedMemory) {
    auto srv = QM_REQUIRE_MYSQL();
    auto d = open(srv.connectionString());
    ScratchTable t(*d, "big", "id int primary key, v varchar(100)");
    d->execute("insert into " + t.q() + " select seq, concat(repeat('x', 80), seq) from seq_1_to_200000");
    // The resident size is sampled every 10000 rows, often enough to catch the peak without
    // slowing the read.
    const long before = testing_support::residentKb();
    auto c = d->query("select id, v from " + t.q());
    qint64 rows = 0, chars = 0;
    long peak = before;
    while (c->next()) {
        ++rows;
        // Each value is 80 letters followed by its number, so the sum must exceed 200000 times 80.
        chars += c->value(1)->size();
        if (rows % 10000 == 0)
            peak = qMax(peak, testing_support::residentKb());
    }
    EXPECT_EQ(rows, 200000);
    EXPECT_GT(chars, 200000 * 80);
    // About 18 MB of text went through, 36 MB as UTF-16: a reader that kept it would grow by more
    // than this. (MariaDB's driver before 3.1.17 cannot stream and holds the result itself, about
    // 24 MB here; from 3.1.17 on it streams and the growth is small.)
    EXPECT_LT(peak - before, 40 * 1024) << "VmRSS grew by " << (peak - before) << " kB";
}
#endif

TEST(OdbcDsn, MariaDbThroughADataSource) {
    auto srv = QM_REQUIRE_MYSQL();
    // The data source holds server, port and database only; user and password come with the
    // connection string.
    const QString dsn = testing_support::addOdbcDsn(
        pidName("qm_maria"), {{"Driver", "MariaDB Unicode"}, {"Server", srv.host},
                              {"Port", QString::number(srv.port)}, {"Database", srv.database}});
    // The workbench's ODBC dialog string, user and password given with it.
    auto d = open("dsn=" + dsn + ";database=" + srv.database + ";uid=" + srv.user + ";pwd=" +
                  db::ConnectionString::quoteValue(srv.password, true) + ";");
    EXPECT_EQ(d->dialect(), Dialect::MySql);
    ScratchTable t(*d, "dsn_t", "id int");
    EXPECT_TRUE(tableNames(*d).contains(t.name));
    // The system table "user" would show only if other schemas were listed.
    EXPECT_FALSE(tableNames(*d).contains("user"));
}

TEST(OdbcDsn, SqliteFileThroughTheSqlite3Driver) {
    // The database file lives in the test's temporary directory, with the pid in its name.
    const QString file = testing_support::tempDir() + "/" + pidName("odbc") + ".db";
    const QString dsn = testing_support::addOdbcDsn(pidName("qm_sqlite"), {{"Driver", "SQLite3"}, {"Database", file}});
    auto d = open("dsn=" + dsn);
    EXPECT_EQ(d->dialect(), Dialect::Sqlite);
    // SQLite quotes with double quotes and doubles one that is inside the name.
    EXPECT_EQ(d->quoteIdentifier("a\"b"), "\"a\"\"b\"");
    d->execute("create table 人员 (id integer primary key, 名 text, r real, b blob)");
    d->execute("create view v as select 名 from 人员");
    // The blob is given as a literal, while the other three values are bound.
    d->execute("insert into 人员 values (?, ?, ?, x'0a0b')", {QString("1"), QString("张三"), QString("2.5")});
    auto c = d->query("select id, 名, r, b from 人员");
    const auto rows = testing_support::readAll(*c);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0], QString("1"));
    EXPECT_EQ(rows[0][1], QString("张三"));
    // A real column comes back as the shortest text of its value, 2.5.
    EXPECT_EQ(rows[0][2], QString("2.5"));
    // The listing reports the table and the view, each with its type.
    const auto tables = d->tables();
    QStringList names;
    for (const auto &t : tables)
        names << t.name + ":" + t.type;
    EXPECT_TRUE(names.contains("人员:TABLE")) << names.join(",").toStdString();
    EXPECT_TRUE(names.contains("v:VIEW")) << names.join(",").toStdString();
    EXPECT_EQ(d->primaryKey("人员"), QStringList{"id"});
}
