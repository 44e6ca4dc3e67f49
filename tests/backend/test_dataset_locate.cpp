// Finding an edited row by all of its values, the way left for a table without key or rowid,
// forced on tables that have them: the same edits give the same table as through the key, and a
// row another user changed or deleted is refused the same way. Checked through a second connection.
#include "BackendTest.h"
#include "support/Errors.h"
#include "data/Dataset.h"
#include "base/DbError.h"
#include "support/Errors.h"

using namespace testing_support;

namespace {

class LocateByValuesTest : public BackendTest {
protected:
    void TearDown() override {
        db::Dataset::setLocateByValuesForTests(false);
        second.Close();
        BackendTest::TearDown();
    }
    // A second program on the same database.
    QStringList otherRows(const QString &sql) {
        if (!second.IsOpen())
            second.Open(fresh.connectionString);
        db::Recordset rs;
        rs.Open(sql, second);
        QStringList out;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.FieldCount(); ++i)
                cells << rs.value(i).value_or("NULL");
            out << cells.join('|');
        }
        return out;
    }
    void openTable(db::TableDataset &t, const QString &table, bool byValues) {
        db::Dataset::setLocateByValuesForTests(byValues);
        t.setConnection(&conn);
        t.setCommandText(q(table));
        t.Open();
        ASSERT_TRUE(t.CanModify());
    }

    db::Connection second;
};

TEST_P(LocateByValuesTest, EditsGiveTheSameTableAsThroughTheKey) {
    QList<QStringList> tables;
    for (bool byValues : {false, true}) {
        SCOPED_TRACE(byValues ? "by values" : "by key");
        const QString name = byValues ? "by_values" : "by_key";
        makeNumbered(name, 250);
        db::TableDataset t;
        openTable(t, name, byValues);
        t.updateRow(210, {"211", "改过的", "7.50"});   // a row of the second block
        EXPECT_EQ(t.value(210, 1), "改过的");
        EXPECT_EQ(t.value(210, 2), "7.5");                // as the database now has it
        t.updateRow(210, {"211", std::nullopt, "7.5"});
        t.updateRow(210, {"211", "又改了", "7.5"});        // found by its NULL
        t.updateRow(5, {"6", "n6", "99.25"});              // only a floating-point value changes
        t.insertRow({"1000", "新的", std::nullopt});
        t.deleteRow(0);
        EXPECT_EQ(t.RecordCount(), 250);
        EXPECT_EQ(t.value(0, 0), "2");
        EXPECT_EQ(t.value(249, 1), "新的");
        tables << otherRows("select ID, NAME, SCORE from " + q(name) + " order by ID");
    }
    ASSERT_EQ(tables[0].size(), 250);
    EXPECT_EQ(tables[0], tables[1]);
    EXPECT_TRUE(tables[1].contains("6|n6|99.25"));
    EXPECT_TRUE(tables[1].contains("211|又改了|7.5"));
    EXPECT_TRUE(tables[1].contains("1000|新的|NULL"));
    EXPECT_FALSE(tables[1].contains("1|n1|1.5"));
}

TEST_P(LocateByValuesTest, RowChangedOrDeletedByAnotherUserIsRefused) {
    for (bool byValues : {false, true}) {
        SCOPED_TRACE(byValues ? "by values" : "by key");
        const QString name = byValues ? "by_values" : "by_key";
        makeNumbered(name, 5);
        db::TableDataset t;
        openTable(t, name, byValues);
        ASSERT_EQ(t.value(2, 1), "n3");
        exec("update " + q(name) + " set NAME = 'theirs' where ID = 3");
        exec("delete from " + q(name) + " where ID = 4");
        const QString changed = errorOf([&] { t.updateRow(2, {"3", "mine", "4.5"}); });
        const QString deleted = errorOf([&] { t.deleteRow(3); });
        EXPECT_TRUE(changed.contains("没有保存任何修改")) << changed.toStdString();
        EXPECT_TRUE(deleted.contains("没有保存任何修改")) << deleted.toStdString();
        if (byValues) {
            EXPECT_EQ(changed, QStringLiteral("表中已找不到读取时的这条记录（可能已被其他用户修改或删除），没有保存任何修改。"));
            EXPECT_EQ(deleted, changed);
        }
        EXPECT_EQ(otherRows("select ID, NAME from " + q(name) + " order by ID"),
                  (QStringList{"1|n1", "2|n2", "3|theirs", "5|n5"}));
    }
}

// Values that can only be compared exactly are all a row has: it is found while it is the only
// row, and refused once another row may be the same.
TEST_P(LocateByValuesTest, RowOfFloatingPointValuesOnly) {
    exec("CREATE TABLE f (R DOUBLE PRECISION, S DOUBLE PRECISION)");
    exec("INSERT INTO f VALUES (1.5, 0.1)");
    db::TableDataset t;
    openTable(t, "f", true);
    t.updateRow(0, {"2.5", "0.1"});
    EXPECT_EQ(otherRows("select R, S from f"), QStringList{"2.5|0.1"});

    exec("INSERT INTO f VALUES (3.5, 0.2)");
    t.Refresh();
    const QString err = errorOf([&] { t.updateRow(0, {"9", "9"}); });
    EXPECT_TRUE(err.contains("无法区分")) << err.toStdString();
    EXPECT_EQ(otherRows("select R, S from f order by R"), (QStringList{"2.5|0.1", "3.5|0.2"}));
}

} // namespace

QM_BACKEND_SUITE(LocateByValuesTest);
