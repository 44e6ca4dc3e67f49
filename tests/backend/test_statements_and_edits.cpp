// What two users, a failed read, a batch of statements and an open read do to the assistant's
// datasets and the transaction helpers, on every backend, checked through a second connection.
#include "BackendTest.h"
#include "support/Errors.h"
#include "data/Dataset.h"
#include "base/DbError.h"
#include "ui/DataSource.h"
#include <QSet>

using namespace testing_support;

namespace {

class StatementsAndEditsTest : public BackendTest {
protected:
    // A second program on the same database.
    db::Connection &other() {
        if (!second.IsOpen())
            second.Open(fresh.connectionString);
        return second;
    }
    QString otherScalar(const QString &sql) { return scalarOn(other(), sql); }
    void TearDown() override {
        second.Close();
        BackendTest::TearDown();
    }
    QString binaryType() const {
        switch (backend().dialect) {
        case db::Dialect::MySql:
            return "VARBINARY(16)";
        case db::Dialect::PostgreSql:
            return "BYTEA";
        default:
            return "BLOB";
        }
    }
    // A binary literal of hexadecimal digits.
    QString hexLiteral(const QString &hex) const {
        if (backend().dialect == db::Dialect::PostgreSql)
            return "'\\x" + hex + "'::bytea";
        return "X'" + hex + "'";
    }

    db::Connection second;
};

TEST_P(StatementsAndEditsTest, ChangeSavedByAnotherUserIsNotOverwritten) {
    makeNumbered("t", 3);
    db::TableDataset mine, theirs;
    mine.setConnection(&conn);
    mine.setCommandText(q("t"));
    mine.Open();
    theirs.setConnection(&other());
    theirs.setCommandText(q("t"));
    theirs.Open();
    const db::Row read{mine.value(1, 0), mine.value(1, 1), mine.value(1, 2)};
    ASSERT_EQ(read[1], "n2");
    ASSERT_EQ(theirs.value(1, 1), "n2");

    theirs.updateRow(1, {read[0], "theirs", read[2]});
    const QString err = errorOf([&] { mine.updateRow(1, {read[0], "mine", read[2]}); });
    EXPECT_TRUE(err.contains("其他用户修改")) << err.toStdString();
    EXPECT_EQ(otherScalar("select NAME from t where ID = 2"), "theirs");

    // A column they did not touch can still be changed, and theirs stays.
    mine.updateRow(1, {read[0], read[1], "9"});
    EXPECT_EQ(otherScalar("select NAME from t where ID = 2"), "theirs");
    EXPECT_EQ(otherScalar("select SCORE from t where ID = 2"), "9");

    // A row they deleted is said to be gone.
    other().driver().execute("delete from t where ID = 3");
    const QString gone = errorOf([&] { mine.updateRow(2, {mine.value(2, 0), "late", mine.value(2, 2)}); });
    EXPECT_TRUE(gone.contains("删除")) << gone.toStdString();
    EXPECT_EQ(otherScalar("select count(*) from t where NAME = 'late'"), "0");
}

// Floating-point and binary columns do not keep a row without a key from being found.
TEST_P(StatementsAndEditsTest, KeylessRowsWithFloatAndBinaryColumnsAreEdited) {
    exec("CREATE TABLE m (LABEL VARCHAR(10), R FLOAT, D DOUBLE PRECISION, B " + binaryType() + ")");
    exec("INSERT INTO m VALUES ('a', 1.1, 0.1, " + hexLiteral("00FF10") + ")");
    exec("INSERT INTO m VALUES ('b', 2.2, 0.3, " + hexLiteral("ABCD") + ")");
    exec("INSERT INTO m VALUES ('c', 1.5, 0.5, NULL)");
    exec("INSERT INTO m VALUES ('c', 2.5, 0.5, NULL)");
    db::TableDataset t;
    t.setConnection(&conn);
    t.setCommandText(q("m"));
    t.Open();
    ASSERT_TRUE(t.CanModify());
    ASSERT_EQ(t.RecordCount(), 4);

    t.updateRow(0, {"a2", t.value(0, 1), t.value(0, 2), t.value(0, 3)});
    EXPECT_EQ(otherScalar("select count(*) from m where LABEL = 'a2'"), "1");
    t.deleteRow(1);
    EXPECT_EQ(otherScalar("select count(*) from m where LABEL = 'b'"), "0");

    // Two rows that differ only in a floating-point column: told apart by the single-file rowid,
    // elsewhere refused with a message that says so, and nothing changes.
    const QString err = errorOf([&] { t.updateRow(1, {"c2", t.value(1, 1), t.value(1, 2), t.value(1, 3)}); });
    if (backend().dialect == db::Dialect::SingleFile) {
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        EXPECT_EQ(otherScalar("select count(*) from m where LABEL = 'c2'"), "1");
    } else {
        EXPECT_TRUE(err.contains("无法区分")) << err.toStdString();
        EXPECT_EQ(otherScalar("select count(*) from m where LABEL = 'c'"), "2");
    }
}

// Blocks are read apart in time. Rows another user changes in between (PostgreSQL moves an
// updated row to the end of the table) must neither show twice nor vanish, and an edit must land
// on the row shown at that place: a table and a search are read in key order.
TEST_P(StatementsAndEditsTest, RowsChangedBetweenBlockReadsKeepTheirPlace) {
    makeNumbered("t", 450);
    for (const bool search : {false, true}) {
        SCOPED_TRACE(search ? "search" : "table");
        db::TableDataset table;
        db::QueryDataset query;
        db::Dataset &ds = search ? static_cast<db::Dataset &>(query) : table;
        ds.setConnection(&conn);
        table.setCommandText(q("t"));
        query.SQL() << "select * from " + q("t") + " where NAME like '%n%'";
        ds.Open();
        ASSERT_EQ(ds.RecordCount(), 450);
        ASSERT_EQ(ds.value(0, 0), "1");

        other().driver().execute("UPDATE " + q("t") + " SET SCORE = SCORE + 1 WHERE ID <= 120");
        QSet<QString> seen;
        for (qint64 row = 0; row < 450; ++row) {
            const QString id = ds.value(row, 0).value_or("NULL");
            EXPECT_EQ(id, QString::number(row + 1)) << "row " << row;
            seen.insert(id);
        }
        EXPECT_EQ(seen.size(), 450);

        other().driver().execute("UPDATE " + q("t") + " SET NAME = NAME WHERE ID BETWEEN 200 AND 260");
        const QString name = search ? "n-search" : "n-table";
        db::Row r = {ds.value(230, 0), name, ds.value(230, 2)};
        ds.updateRow(230, r);
        EXPECT_EQ(otherScalar("select ID from " + q("t") + " where NAME = '" + name + "'"), "231");
    }
}

TEST_P(StatementsAndEditsTest, FailedBlockReadIsReportedOnceAndNeverShownAsData) {
    makeNumbered("t", 450);
    db::TableDataset t;
    t.setConnection(&conn);
    t.setCommandText(q("t"));
    t.Open();
    ui::DataSource src;
    src.setDataSet(&t);
    QStringList reported;
    QObject::connect(&src, &ui::DataSource::fetchFailed, [&](const QString &m) { reported << m; });
    ASSERT_EQ(src.value(0, 1), "n1");

    other().driver().execute("ALTER TABLE " + q("t") + " RENAME TO " + q("t_moved"));
    for (int row : {420, 421, 449}) {
        bool failed = false;
        EXPECT_EQ(src.value(row, 1, &failed), std::nullopt);
        EXPECT_TRUE(failed) << row;
    }
    ASSERT_EQ(reported.size(), 1);
    EXPECT_FALSE(reported[0].isEmpty());
    // The rows read before stay what they were.
    bool failed = true;
    EXPECT_EQ(src.value(5, 1, &failed), "n6");
    EXPECT_FALSE(failed);
}

TEST_P(StatementsAndEditsTest, TextOfSeveralStatementsIsRefusedBeforeAnythingRuns) {
    makeNumbered("victim", 3);
    db::QueryDataset qd;
    qd.setConnection(&conn);
    const auto refused = [&](const QString &sql, bool open) {
        qd.SQL().clear();
        qd.SQL().append(sql);
        return errorOf([&] { open ? qd.Open() : void(qd.ExecSQL()); });
    };
    EXPECT_TRUE(refused("select * from victim; delete from victim", true).contains("多条语句"));
    EXPECT_TRUE(refused("update victim set NAME = 'P1' where ID = 1; update nope set x = 1", false).contains("多条语句"));
    EXPECT_TRUE(refused("select * from victim /* never closed", true).contains("注释"));
    EXPECT_EQ(otherScalar("select count(*) from victim"), "3");
    EXPECT_EQ(otherScalar("select NAME from victim where ID = 1"), "n1");

    // One statement with a closing ";" and a comment after it runs, once.
    EXPECT_TRUE(refused("insert into victim (ID, NAME) values (10, 'once'); -- done", false).isEmpty());
    EXPECT_EQ(otherScalar("select count(*) from victim where NAME = 'once'"), "1");
    EXPECT_TRUE(refused("select * from victim;  /* all */", true).isEmpty());
    EXPECT_EQ(qd.RecordCount(), 4);
}

// A result the database cannot page (its own LIMIT) is read block by block without leaving a
// statement open in between: another program can write meanwhile.
TEST_P(StatementsAndEditsTest, NoReadIsLeftOpenBetweenBlocks) {
    makeNumbered("t", 450);
    db::QueryDataset qd;
    qd.setConnection(&conn);
    qd.SQL().append("select * from " + q("t") + " order by ID limit 400");
    qd.Open();
    ASSERT_EQ(qd.RecordCount(), 400);
    EXPECT_EQ(qd.value(0, 0), "1");
    EXPECT_NO_THROW(other().driver().execute("insert into t (ID, NAME) values (1000, 'meanwhile')"));
    EXPECT_EQ(qd.value(250, 0), "251");
    EXPECT_NO_THROW(other().driver().execute("update t set NAME = 'again' where ID = 1000"));
    EXPECT_EQ(qd.value(399, 0), "400");
    EXPECT_EQ(otherScalar("select NAME from t where ID = 1000"), "again");
}

// However a transaction ends, the connection is back in auto-commit: what runs next is seen by
// others at once.
TEST_P(StatementsAndEditsTest, TransactionsAlwaysEndInAutoCommit) {
    makeNumbered("t", 1);
    auto &drv = conn.driver();
    {
        db::Transaction tx(drv);
        drv.execute("insert into t (ID, NAME) values (2, 'rolled back')");
    }
    drv.execute("insert into t (ID, NAME) values (3, 'auto')");
    EXPECT_EQ(otherScalar("select count(*) from t where ID = 2"), "0");
    EXPECT_EQ(otherScalar("select count(*) from t where ID = 3"), "1");

    // A commit the database refuses: a deferred foreign key, where the backend has them.
    if (backend().dialect == db::Dialect::MySql)
        return;
    if (backend().dialect == db::Dialect::SingleFile || backend().dialect == db::Dialect::Sqlite)
        exec("PRAGMA foreign_keys = ON");
    exec("CREATE TABLE parent (ID INTEGER PRIMARY KEY)");
    exec("CREATE TABLE child (PID INTEGER REFERENCES parent (ID) DEFERRABLE INITIALLY DEFERRED)");
    drv.begin();
    drv.execute("insert into child values (99)");
    EXPECT_THROW(drv.commit(), db::DbError);
    drv.execute("insert into t (ID, NAME) values (4, 'after the failed commit')");
    EXPECT_EQ(otherScalar("select count(*) from t where ID = 4"), "1");
    EXPECT_EQ(otherScalar("select count(*) from child"), "0");
}

} // namespace

QM_BACKEND_SUITE(StatementsAndEditsTest);
