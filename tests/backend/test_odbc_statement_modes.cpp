// The unixODBC provider's paths for particular drivers, forced on the drivers at hand: one statement
// at a time (drivers with a single active statement, MariaDB's from 3.1.17) and batches of several
// statements or result sets (MariaDB with its multi-statement option, procedures).
#include "Backends.h"
#include "support/Errors.h"
#include "support/Rows.h"
#include "data/Connection.h"
#include "data/OdbcDriver.h"
#include "data/Recordset.h"
#include "support/Errors.h"
#include <gtest/gtest.h>

using db::DbError;
using namespace testing_support;

namespace {

const Backend &backendNamed(const std::string &name) {
    for (const Backend &b : backends())
        if (b.name == name)
            return b;
    throw std::logic_error("no backend " + name);
}

enum class Mode { AsTheDriverSays, OneStatementAtATime };

struct Case {
    std::string backend;
    Mode mode;
};

// A fresh database of the backend, reached by a connection opened in the mode under test.
class OdbcModeTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        db::setOneStatementAtATimeForTests(GetParam().mode == Mode::OneStatementAtATime);
        fresh = backendNamed(GetParam().backend).setup();
        if (fresh.connectionString.isEmpty()) {
            if (qEnvironmentVariableIsSet("QM_TEST_REQUIRE_SERVERS"))
                ADD_FAILURE() << "backend not available: " << fresh.skipReason.toStdString();
            GTEST_SKIP() << fresh.skipReason.toStdString();
        }
    }
    void TearDown() override {
        conn.Close();
        other.Close();
        db::setOneStatementAtATimeForTests(false);
        if (fresh.cleanup)
            fresh.cleanup();
    }
    // The connection under test, opened with extra keys when given.
    db::Driver &open(const QString &extra = {}) {
        conn.Open(fresh.connectionString + extra);
        return conn.driver();
    }
    // A separate connection that checks what the database holds.
    QString otherScalar(const QString &sql) {
        if (!other.IsOpen())
            other.Open(fresh.connectionString);
        auto c = other.driver().query(sql);
        return c->next() ? c->value(0).value_or(QStringLiteral("NULL")) : QString();
    }
    bool isMariaDb() const { return GetParam().backend == "MariaDb"; }
    // 500 numbered rows in t(id).
    void makeRows(db::Driver &d) {
        d.execute("create table t (id integer primary key, v varchar(20))");
        d.begin();
        for (int i = 1; i <= 500; ++i)
            d.execute("insert into t values (?, ?)", {QString::number(i), QStringLiteral("值%1").arg(i)});
        d.commit();
        d.execute("create table log (n integer)");
    }

    FreshDatabase fresh;
    db::Connection conn, other;
};

std::string caseName(const testing::TestParamInfo<Case> &info) {
    return info.param.backend + (info.param.mode == Mode::OneStatementAtATime ? "_OneStatementAtATime" : "_AsTheDriverSays");
}

// Statements run while a result is half read: every result is read whole, whatever the driver
// allows at a time, and each statement does what it does on its own.
TEST_P(OdbcModeTest, StatementsBetweenTheRowsOfAnotherResult) {
    db::Driver &d = open();
    makeRows(d);
    auto a = d.query("select id, v from t order by id");
    ASSERT_TRUE(a->next());
    EXPECT_EQ(a->value(1), QString("值1"));

    auto b = d.query("select count(*) from t where id > ?", {QString("100")});
    ASSERT_TRUE(b->next());
    EXPECT_EQ(b->value(0), QString("400"));
    EXPECT_EQ(d.execute("insert into log values (1), (2)"), 2);
    QStringList names;
    for (const auto &info : d.tables())
        names << info.name;
    EXPECT_TRUE(names.contains("t") && names.contains("log")) << names.join(",").toStdString();
    EXPECT_EQ(d.primaryKey("t"), QStringList{"id"});
    // A failing statement is the driver's error and leaves the other result alone.
    EXPECT_FALSE(errorOf([&] { d.query("select nosuchcolumn from t"); }).isEmpty());

    QList<db::Row> rest = readAll(*a);
    ASSERT_EQ(rest.size(), 499);
    EXPECT_EQ(rest.first(), (db::Row{QString("2"), QString("值2")}));
    EXPECT_EQ(rest.last(), (db::Row{QString("500"), QString("值500")}));
    EXPECT_FALSE(b->next());
    EXPECT_EQ(otherScalar("select count(*) from log"), "2");
}

// A transaction with a result half read: the rollback undoes the change and the result is whole.
TEST_P(OdbcModeTest, TransactionAcrossAHalfReadResult) {
    db::Driver &d = open();
    makeRows(d);
    auto a = d.query("select id from t order by id");
    ASSERT_TRUE(a->next());
    {
        db::Transaction tx(d);
        d.execute("delete from log");
        d.execute("insert into log values (7)");
        auto inside = d.query("select count(*) from log");
        ASSERT_TRUE(inside->next());
        EXPECT_EQ(inside->value(0), QString("1"));
    }   // left without commit: rolled back
    EXPECT_EQ(readAll(*a).size(), 499);
    EXPECT_EQ(otherScalar("select count(*) from log"), "0");
    d.execute("insert into log values (8)");   // auto-commit again
    EXPECT_EQ(otherScalar("select count(*) from log"), "1");
}

// The paged reading above the driver gives the same pages in either mode.
TEST_P(OdbcModeTest, PagesOfARecordset) {
    db::Driver &d = open();
    makeRows(d);
    db::Recordset rs;
    rs.setPageSize(40);
    rs.Open("select id, v from t order by id desc", conn);
    EXPECT_EQ(rs.RecordCount(), 500);
    EXPECT_EQ(rs.PageCount(), 13);
    rs.setAbsolutePage(13);
    QStringList last;
    for (; !rs.IsEOF(); rs.MoveNext())
        last << rs.text(0);
    EXPECT_EQ(last, (QStringList{"20", "19", "18", "17", "16", "15", "14", "13", "12", "11", "10",
                                 "9", "8", "7", "6", "5", "4", "3", "2", "1"}));
    rs.setAbsolutePage(2);
    EXPECT_EQ(rs.text(1), QString("值460"));
}

// A result still being read when its connection closes fails clearly, in either mode.
TEST_P(OdbcModeTest, ResultOutlivingItsConnectionFailsClearly) {
    db::Driver &d = open();
    makeRows(d);
    auto a = d.query("select id from t");
    ASSERT_TRUE(a->next());
    conn.Close();
    EXPECT_FALSE(errorOf([&] { while (a->next()) {} }).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Odbc, OdbcModeTest,
                         ::testing::Values(Case{"MariaDb", Mode::AsTheDriverSays},
                                           Case{"MariaDb", Mode::OneStatementAtATime},
                                           Case{"SqliteDsn", Mode::AsTheDriverSays},
                                           Case{"SqliteDsn", Mode::OneStatementAtATime}),
                         caseName);

// Batches: MariaDB's driver runs several statements in one text when the connection string asks
// for it (its MULTI_STATEMENTS option), and a procedure gives several result sets on any
// connection. The programs refuse a text of several statements before it runs; a procedure call
// is one statement.
class OdbcBatchTest : public OdbcModeTest {
protected:
    static QString multiStatements() { return QStringLiteral(";option=67108864"); }
};

TEST_P(OdbcBatchTest, BatchRunsEveryStatementAndGivesItsFirstRowSet) {
    db::Driver &d = open(multiStatements());
    d.execute("create table t (id int primary key, v varchar(10))");
    // Rows affected are added up over the batch; rows a select gives are none of them.
    EXPECT_EQ(d.execute("insert into t values (1,'a'),(2,'b'),(3,'c'); select * from t; "
                        "update t set v = 'x' where id > 1; delete from t where id = 3"),
              3 + 2 + 1);
    EXPECT_EQ(otherScalar("select group_concat(id, v order by id) from t"), "1a,2x");

    auto c = d.query("insert into t values (4, 'd'); select id from t order by id; select 'second'");
    ASSERT_EQ(c->columnCount(), 1);
    EXPECT_EQ(readAll(*c), (QList<db::Row>{{QString("1")}, {QString("2")}, {QString("4")}}));
    auto none = d.query("update t set v = 'y' where id = 4; delete from t where id = 4");
    EXPECT_EQ(none->columnCount(), 0);
    EXPECT_EQ(otherScalar("select count(*) from t"), "2");
}

// A statement of the batch that fails is the server's error, with its state; the others stay as
// the driver ran them, each in its own transaction (MariaDB's goes on with the rest).
TEST_P(OdbcBatchTest, FailingStatementOfABatchIsTheServersError) {
    db::Driver &d = open(multiStatements());
    d.execute("create table t (id int primary key)");
    for (bool asQuery : {false, true}) {
        SCOPED_TRACE(asQuery ? "query" : "execute");
        d.execute("delete from t");
        const QString batch = "insert into t values (1); select * from t; insert into t values (1); "
                              "insert into t values (9)";
        try {
            if (asQuery)
                readAll(*d.query(batch));
            else
                d.execute(batch);
            FAIL() << "the batch passed";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.description().contains("Duplicate entry")) << e.description().toStdString();
            EXPECT_EQ(e.sqlState(), "23000");
        }
        EXPECT_EQ(otherScalar("select count(*) from t where id = 1"), "1");
    }
}

// A procedure that returns rows and then fails: the failure reaches the caller whether the rows
// are read, dropped unread (execute), or read after another statement has run in between.
TEST_P(OdbcBatchTest, ProcedureFailingAfterItsRowsIsReported) {
    db::Driver &d = open();
    d.execute("create table t (id int primary key)");
    d.execute("insert into t values (1), (2)");
    d.execute("create procedure rows_then_fail() begin select id from t order by id; "
              "insert into t values (5); insert into t values (5); end");
    d.execute("create procedure rows_and_change() begin select id from t; update t set id = id + 10 where id < 3; end");

    const QString viaExecute = errorOf([&] { d.execute("call rows_then_fail()"); });
    EXPECT_TRUE(viaExecute.contains("Duplicate entry")) << viaExecute.toStdString();

    auto c = d.query("call rows_then_fail()");
    ASSERT_TRUE(c->next());
    EXPECT_EQ(c->value(0), QString("1"));
    auto between = d.query("select count(*) from t");   // drains the first one when one at a time
    ASSERT_TRUE(between->next());
    QStringList ids;
    const QString viaQuery = errorOf([&] {
        while (c->next())
            ids << *c->value(0);
    });
    EXPECT_TRUE(viaQuery.contains("Duplicate entry")) << viaQuery.toStdString();
    EXPECT_EQ(ids, (QStringList{"2", "5"}));

    // Only the rows the procedure changed are counted, not the rows it returned.
    EXPECT_EQ(d.execute("call rows_and_change()"), 2);
    EXPECT_EQ(otherScalar("select group_concat(id order by id) from t"), "5,11,12");
}

INSTANTIATE_TEST_SUITE_P(MariaDb, OdbcBatchTest,
                         ::testing::Values(Case{"MariaDb", Mode::AsTheDriverSays},
                                           Case{"MariaDb", Mode::OneStatementAtATime}),
                         caseName);

} // namespace

// The version rule that switches MariaDB's driver to one statement at a time.
TEST(OdbcDriverVersions, MariaDbStreamsFrom3_1_17) {
    const struct {
        const char *version;
        bool streams;
    } cases[] = {
        {"03.01.0015", false}, {"03.01.0016", false}, {"03.01.0017", true}, {"03.01.0100", true},
        {"03.02.0000", true},  {"04.00.0001", true},  {"3.1.17", true},     {"3.1.9", false},
        {"02.09.0999", false}, {"03.01", false},      {"", false},          {"x.y.z", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(db::mariaDbDriverStreams(QString::fromLatin1(c.version)), c.streams) << c.version;
}
