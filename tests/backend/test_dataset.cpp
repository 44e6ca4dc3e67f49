// The assistant's datasets on every backend: counting, blocks, editing and its refusals.
#include "BackendTest.h"
#include "support/Errors.h"
#include "data/Dataset.h"
#include "base/DbError.h"

using namespace testing_support;

namespace {

class DatasetTest : public BackendTest {};

TEST_P(DatasetTest, TableIsCountedAndReadInBlocks) {
    makeNumbered("big", 450);
    for (const QString &cmd : {q("big"), QStringLiteral("big")}) {
        SCOPED_TRACE(cmd.toStdString());
        db::TableDataset t;
        t.setConnection(&conn);
        t.setCommandText(cmd);
        int signals_ = 0;
        QObject::connect(&t, &db::Dataset::changed, [&] { ++signals_; });
        t.Open();
        EXPECT_TRUE(t.Active());
        EXPECT_EQ(signals_, 1);
        EXPECT_EQ(t.RecordCount(), 450);
        ASSERT_EQ(t.FieldCount(), 3);
        EXPECT_EQ(t.GetFieldNames().join(",").toUpper(), "ID,NAME,SCORE");
        // Out of order, across block borders, and back.
        for (int row : {449, 0, 199, 200, 201, 399, 400, 3}) {
            EXPECT_EQ(t.value(row, 0), QString::number(row + 1));
            EXPECT_EQ(t.value(row, 1), QStringLiteral("n%1").arg(row + 1));
        }
        EXPECT_THROW(t.value(450, 0), db::DbError);
        EXPECT_THROW(t.value(0, 3), db::DbError);
        EXPECT_TRUE(t.CanModify());
        t.Close();
        EXPECT_FALSE(t.Active());
        EXPECT_THROW(t.RecordCount(), db::DbError);
    }
}

TEST_P(DatasetTest, QueryOpensRowsAndRunsOtherStatements) {
    makeNumbered("t", 30);
    db::QueryDataset qd;
    qd.setConnection(&conn);
    qd.SQL().append(QStringLiteral("select * from %1 where NAME like '%2%' order by ID desc").arg(q("t")));
    qd.Open();
    EXPECT_EQ(qd.RecordCount(), 12);   // 2, 12, 20..29
    EXPECT_EQ(qd.value(0, 0), "29");
    EXPECT_EQ(qd.value(11, 0), "2");
    EXPECT_TRUE(qd.CanModify());

    qd.SQL().clear();
    qd.SQL().append("select count(*) as n, max(ID) as top from t");
    qd.Open();
    EXPECT_EQ(qd.RecordCount(), 1);
    EXPECT_EQ(qd.FieldName(1), "top");
    EXPECT_EQ(qd.value(0, 1), "30");
    EXPECT_FALSE(qd.CanModify());
    EXPECT_THROW(qd.updateRow(0, {"1", "2"}), db::DbError);

    // A statement without rows runs, then the open fails.
    qd.SQL().clear();
    qd.SQL().append("insert into t (ID, NAME) select ID + 100, NAME from t where ID <= 2");
    EXPECT_THROW(qd.Open(), db::NoRowSetError);
    EXPECT_FALSE(qd.Active());
    EXPECT_EQ(scalar("select count(*) from t"), "32");

    qd.SQL().clear();
    qd.SQL().append("update t set NAME = 'x' where ID > 100");
    EXPECT_EQ(qd.ExecSQL(), 2);
    EXPECT_EQ(scalar("select count(*) from t where NAME = 'x'"), "2");
}

TEST_P(DatasetTest, EditingThroughTheKey) {
    makeNumbered("t", 250);
    db::TableDataset t;
    t.setConnection(&conn);
    t.setCommandText(q("t"));
    t.Open();

    // Update: the cached row shows what the database has (the score as the database writes it).
    t.updateRow(210, {"211", "改过的", "7.50"});
    EXPECT_EQ(t.value(210, 1), "改过的");
    EXPECT_EQ(t.value(210, 2), "7.5");
    EXPECT_EQ(scalar("select NAME from t where ID = 211"), "改过的");
    t.updateRow(210, {"211", std::nullopt, "7.5"});
    EXPECT_EQ(t.value(210, 1), std::nullopt);
    EXPECT_EQ(scalar("select count(*) from t where NAME is null"), "1");

    // Insert appends; delete removes exactly the row.
    int signals_ = 0;
    QObject::connect(&t, &db::Dataset::changed, [&] { ++signals_; });
    t.insertRow({"1000", "new", std::nullopt});
    EXPECT_EQ(t.RecordCount(), 251);
    EXPECT_EQ(t.value(250, 0), "1000");
    EXPECT_EQ(t.value(250, 2), std::nullopt);
    t.deleteRow(0);
    EXPECT_EQ(t.RecordCount(), 250);
    EXPECT_EQ(t.value(0, 0), "2");
    EXPECT_EQ(scalar("select count(*) from t"), "250");
    EXPECT_EQ(scalar("select count(*) from t where ID = 1"), "0");
    EXPECT_EQ(signals_, 2);

    // A key that the insert repeats is the database's error, and nothing is added.
    EXPECT_FALSE(errorOf([&] { t.insertRow({"2", "dup", std::nullopt}); }).isEmpty());
    EXPECT_EQ(scalar("select count(*) from t"), "250");
}

TEST_P(DatasetTest, RowChangedByOthersIsNotOverwritten) {
    makeNumbered("t", 5);
    db::TableDataset t;
    t.setConnection(&conn);
    t.setCommandText(q("t"));
    t.Open();
    ASSERT_EQ(t.value(2, 0), "3");
    exec("delete from t where ID = 3");
    const QString err = errorOf([&] { t.updateRow(2, {"3", "late", "1"}); });
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(scalar("select count(*) from t"), "4");
    EXPECT_EQ(scalar("select count(*) from t where NAME = 'late'"), "0");
    EXPECT_FALSE(errorOf([&] { t.deleteRow(2); }).isEmpty());
    EXPECT_EQ(scalar("select count(*) from t"), "4");
}

// Without a key a row is found by all its values. Two identical rows cannot be told apart there:
// the edit is refused and neither changes. SQLite's rowid tells them apart, so there exactly one
// changes.
TEST_P(DatasetTest, TableWithoutKey) {
    exec("CREATE TABLE nokey (A INTEGER, B VARCHAR(10))");
    exec("INSERT INTO nokey VALUES (1, 'same')");
    exec("INSERT INTO nokey VALUES (1, 'same')");
    exec("INSERT INTO nokey VALUES (2, NULL)");
    db::TableDataset t;
    t.setConnection(&conn);
    t.setCommandText(q("nokey"));
    t.Open();
    ASSERT_TRUE(t.CanModify());
    ASSERT_EQ(t.RecordCount(), 3);

    // A row holding NULL is found too.
    t.updateRow(2, {"2", "was null"});
    EXPECT_EQ(scalar("select B from nokey where A = 2"), "was null");

    const QString err = errorOf([&] { t.updateRow(0, {"1", "changed"}); });
    if (backend().dialect == db::Dialect::SingleFile) {
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        EXPECT_EQ(scalar("select count(*) from nokey where B = 'changed'"), "1");
        EXPECT_EQ(scalar("select count(*) from nokey where B = 'same'"), "1");
        t.deleteRow(1);
        EXPECT_EQ(scalar("select count(*) from nokey where A = 1"), "1");
    } else {
        EXPECT_FALSE(err.isEmpty());
        EXPECT_EQ(scalar("select count(*) from nokey where B = 'same'"), "2");
        EXPECT_EQ(t.value(0, 1), "same");
        EXPECT_FALSE(errorOf([&] { t.deleteRow(0); }).isEmpty());
        EXPECT_EQ(scalar("select count(*) from nokey"), "3");
    }
}

// Views made editable by SQLite triggers.
class SingleFileDatasetTest : public DatasetTest {};
QM_SINGLE_FILE_SUITE(SingleFileDatasetTest);

// SQLite: a view has no rowid, so its rows are found by their values; two identical rows are
// refused there as on any backend without keys.
TEST_P(SingleFileDatasetTest, ViewIsEditedByValues) {
    exec("CREATE TABLE base (A INTEGER, B VARCHAR(10))");
    exec("INSERT INTO base VALUES (1, 'same')");
    exec("INSERT INTO base VALUES (1, 'same')");
    exec("INSERT INTO base VALUES (2, 'other')");
    exec("CREATE VIEW vw AS SELECT A, B FROM base");
    exec("CREATE TRIGGER vw_upd INSTEAD OF UPDATE ON vw BEGIN "
         "UPDATE base SET B = new.B WHERE A = old.A AND B IS old.B; END");
    db::TableDataset t;
    t.setConnection(&conn);
    t.setCommandText("[vw]");
    t.Open();
    ASSERT_TRUE(t.CanModify());
    EXPECT_FALSE(errorOf([&] { t.updateRow(0, {"1", "changed"}); }).isEmpty());
    EXPECT_EQ(scalar("select count(*) from base where B = 'same'"), "2");
    t.updateRow(2, {"2", "fine"});
    EXPECT_EQ(scalar("select B from base where A = 2"), "fine");
    EXPECT_EQ(t.value(2, 1), "fine");
}

// What an open learns of a table in its one catalogue statement agrees with asking apart: the
// key in key order (not column order), the name matched regardless of case, no rowid for a view,
// and an unknown name is neither.
TEST_P(SingleFileDatasetTest, TableFactsMatchTheCatalogue) {
    exec("CREATE TABLE two (A INTEGER, B VARCHAR(10), C INTEGER, PRIMARY KEY (C, A))");
    exec("CREATE TABLE plain (A INTEGER)");
    exec("CREATE VIEW vw AS SELECT A FROM plain");
    const struct {
        const char *name;
        QStringList key;
        bool rowid;
    } cases[] = {
        {"two", {"C", "A"}, true},
        {"TWO", {"C", "A"}, true},
        {"plain", {}, true},
        {"vw", {}, false},
        {"missing", {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = conn.driver().tableFacts(c.name);
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->key, c.key);
        EXPECT_EQ(f->key, conn.driver().primaryKey(c.name));
        EXPECT_EQ(f->rowidTable, c.rowid);
    }
}

TEST_P(DatasetTest, RefreshAndFailedOpen) {
    makeNumbered("t", 3);
    db::TableDataset t;
    t.setConnection(&conn);
    t.setCommandText(q("t"));
    t.Open();
    exec("insert into t (ID, NAME) values (4, 'd')");
    EXPECT_EQ(t.RecordCount(), 3);
    t.Refresh();
    EXPECT_EQ(t.RecordCount(), 4);
    EXPECT_EQ(t.value(3, 1), "d");

    int signals_ = 0;
    QObject::connect(&t, &db::Dataset::changed, [&] { ++signals_; });
    t.setCommandText(q("no_such_table"));
    EXPECT_THROW(t.Open(), db::DbError);
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(signals_, 1);
    EXPECT_EQ(t.FieldCount(), 0);
}

} // namespace

QM_BACKEND_SUITE(DatasetTest);
