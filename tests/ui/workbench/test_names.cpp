// Tables and fields named by reserved words, or holding ",", brackets, quotes and spaces: picked,
// listed and rendered page by page on a single file, MariaDB and an ODBC data source.
#include "WorkbenchFixture.h"
#include "data/Recordset.h"
#include <QListWidget>

using namespace wbtest;

namespace {

// "id" is the only integer column and comes first, so the workbench's "order by 1 desc" puts id 2
// on the first row. The other names are reserved words or hold a comma, a quote or a space.
const QStringList kFields = {"id", "from", "where", "a,b", "c\"d", "e f", "select"};

// Creates the table over a connection string: the fields above, rows (1, f1...) and (2, f2...).
void makeAwkward(const QString &connStr, const QString &table) {
    // c.quote supplies the connection's identifier quoting, so the awkward names survive in both
    // the CREATE TABLE and the INSERTs.
    db::Connection c;
    c.Open(connStr);
    QStringList cols;
    for (const QString &f : kFields)
        cols << c.quote(f) + (f == "id" ? " INTEGER" : " VARCHAR(20)");
    c.Execute("CREATE TABLE " + c.quote(table) + " (" + cols.join(", ") + ")");
    for (int id : {1, 2}) {
        // Each text value is f<id>_<column index>; for example, row 2 in column 3 holds 'f2_3'.
        QStringList vals = {QString::number(id)};
        for (int i = 1; i < kFields.size(); ++i)
            vals << QStringLiteral("'f%1_%2'").arg(id).arg(i);
        c.Execute("INSERT INTO " + c.quote(table) + " VALUES (" + vals.join(", ") + ")");
    }
}

class NamesTest : public WorkbenchTest {
protected:
    // Picks the table, selects the fields (none: all) and renders.
    void render(const QString &table, const QStringList &fields) {
        pickTable(table);
        ASSERT_TRUE(boxes->shown.isEmpty()) << boxes->last().text.toStdString();
        QStringList listed;
        for (int i = 0; i < form->List1->count(); ++i) {
            listed << form->List1->item(i)->text();
            // Only the names in fields are selected. An empty list leaves every item unselected.
            form->List1->item(i)->setSelected(fields.contains(listed.last()));
        }
        // The field list must show every name whole and in creation order, unchanged by quoting.
        ASSERT_EQ(listed, kFields);
        // A page size of 10 holds both rows on one page. The "|" separator makes column edges
        // visible, so a comma or space inside a name or value can't pass for one.
        form->Combo3->setText("10");
        form->Combo4->setText("|");
        click(form->Command2);
        ASSERT_TRUE(boxes->shown.isEmpty()) << boxes->last().text.toStdString();
    }
    void checkAll(const QString &connStr, const QStringList &tables) {
        for (const QString &table : tables) {
            SCOPED_TRACE(table.toStdString());
            makeAwkward(connStr, table);
            connectWith(connStr);
            render(table, {});
            // With every field shown, row 1】 is id 2, because the rows are ordered by the first
            // column descending. endsWith skips the header, which shows names in the [n] form.
            EXPECT_TRUE(form->Text2->text().endsWith("1】|2|f2_1|f2_2|f2_3|f2_4|f2_5|f2_6\r\n\r\n"
                                                     "2】|1|f1_1|f1_2|f1_3|f1_4|f1_5|f1_6\r\n\r\n"))
                << form->Text2->text().toStdString();
            // Selected fields: each name whole in the header, each value in its own column.
            render(table, {"where", "a,b", "c\"d", "e f", "select"});
            // The header lists each selected name whole, followed by "|". Values f2_2 to f2_6
            // belong to columns 2 to 6, and the unselected id and "from" are absent.
            EXPECT_EQ(form->Text2->text(), QStringLiteral("查询字段：\r\nwhere|a,b|c\"d|e f|select|\r\n\r\n"
                                                          "1】|f2_2|f2_3|f2_4|f2_5|f2_6\r\n\r\n"
                                                          "2】|f1_2|f1_3|f1_4|f1_5|f1_6\r\n\r\n"));
            EXPECT_TRUE(form->Text3->text().startsWith("select ")) << form->Text3->text().toStdString();
            EXPECT_EQ(form->Label2->text(), QStringLiteral("记录条数：2 页码：1/1"));
        }
    }
};

} // namespace

TEST_F(NamesTest, SingleFile) {
    // The table names themselves hold a reserved word, a "]", a quote and a comma.
    checkAll(jetString(makeSqliteDb("names.db")), {"select", "we]ird", "c\"d", "a,b"});
}

TEST_F(NamesTest, MariaDb) {
    auto srv = QM_REQUIRE_MYSQL();
    MariaDb maria(srv, {});
    // MariaDB adds a table whose name holds a backtick, its own identifier quote.
    checkAll(maria.connectionString(), {"select", "we]ird", "c\"d", "a,b", "x`y"});
}

TEST_F(NamesTest, OdbcDataSource) {
    const QString file = makeSqliteDb("names-dsn.db");
    // The process id in the DSN name keeps concurrent test runs from sharing a data source.
    const QString dsn = testing_support::addOdbcDsn("wb_names_" + QString::number(QCoreApplication::applicationPid()),
                                                    {{"Driver", "SQLite3"}, {"Database", file}});
    checkAll("DSN=" + dsn, {"select", "we]ird", "c\"d", "a,b"});
}

// 15000000.0 must print as 15000000, not in exponent form, and 14999998.5 must keep its fraction.
// The default page size holds all three rows, which come out in descending order.
TEST_F(NamesTest, FloatingPointValuesInFull) {
    connectWith(jetString(makeSqliteDb("floats.db", "create table f (v real);"
                                                    "insert into f values (15000000.0), (14999998.5), (100000.0);")));
    pickTable("f");
    form->Combo4->setText("|");
    click(form->Command2);
    ASSERT_TRUE(boxes->shown.isEmpty()) << boxes->last().text.toStdString();
    EXPECT_TRUE(form->Text2->text().endsWith("1】|15000000\r\n\r\n2】|14999998.5\r\n\r\n3】|100000\r\n\r\n"))
        << form->Text2->text().toStdString();
}
