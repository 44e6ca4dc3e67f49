// Connecting through the dialogs, opening tables, the keyword search and the refresh, on a
// single-file database, the MariaDB server and an ODBC data source.
#include "AssistantFixture.h"
#include <QTest>

using namespace assistant_test;

namespace {

// Four goods rows, the empty table "odd name" and a view over goods. The doubled backslash in C++
// leaves one backslash in the stored note. Row 3's note is null, so notes exist only in rows 1, 2
// and 4.
const QStringList kGoods = {
    "create table goods (id integer primary key, name text, [unit price] real, note text)",
    "insert into goods values (1, 'apple', 1.5, 'it''s red')",
    "insert into goods values (2, '苹果汁', 3.25, '100% juice')",
    "insert into goods values (3, 'pear', 2, null)",
    "insert into goods values (4, 'a_b', 7, 'back\\slash')",
    "create table [odd name] (x integer)",
    "create view cheap as select * from goods where [unit price] < 3",
};

} // namespace

// The password holds a semicolon, the pair separator in connection strings, yet it must still open
// the file and reach AccessPassword unchanged.
TEST_F(AssistantTest, SingleFileConnectListsTablesAndWritesBands) {
    const QString path = makeSingleFileDb(kGoods, "p;w");
    connectSingleFile(path, "p;w");
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.last().text.toStdString();
    EXPECT_FALSE(Form7->isVisible());
    EXPECT_TRUE(Form1->isEnabled());
    QStringList names;
    for (int i = 0; i < Form1->ListBox1->count(); ++i)
        names << Form1->ListBox1->item(i)->text();
    EXPECT_TRUE(names.contains("goods"));
    EXPECT_TRUE(names.contains("odd name"));
    EXPECT_TRUE(names.contains("cheap"));
    EXPECT_FALSE(names.contains(sfdb::kPasswordTable));
    EXPECT_EQ(band(0), QStringLiteral("ACCESS"));
    EXPECT_EQ(band(1), QStringLiteral("文件地址：") + path);
    EXPECT_EQ(band(2), QStringLiteral("请选择数据表"));
    EXPECT_TRUE(Form1->SQLS2->isEnabled());
    EXPECT_TRUE(Form1->R1->isEnabled());
    EXPECT_EQ(AccessPath, path);
    EXPECT_EQ(AccessPassword, QStringLiteral("p;w"));
}

// A first connect succeeds so that R1 starts enabled. The failed reconnect then empties the list
// and disables SQLS2 and R1, while bands 0 and 1 keep the earlier file. SpeedButton3 brings Form1
// back, but R1 stays off because nothing is connected.
TEST_F(AssistantTest, FailedConnectKeepsDialogOpenAndShowsTheError) {
    const QString path = makeSingleFileDb(kGoods);
    connectSingleFile(path);
    ASSERT_TRUE(Form1->R1->isEnabled());

    Form1->Access2Click();
    Form7->Edit1->setText(testing_support::tempDir() + "/missing.mdb");
    Form7->SpeedButton2->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.last().icon, ui::Icon::Error);
    EXPECT_EQ(boxes.last().title, settings::ApplicationTitle());
    EXPECT_FALSE(boxes.last().text.isEmpty());
    EXPECT_TRUE(Form7->isVisible());
    EXPECT_FALSE(Form1->isEnabled());
    EXPECT_EQ(Form1->ListBox1->count(), 0);
    EXPECT_FALSE(Form1->SQLS2->isEnabled());
    EXPECT_FALSE(Form1->R1->isEnabled());
    EXPECT_EQ(band(0), QStringLiteral("ACCESS"));
    EXPECT_EQ(band(1), QStringLiteral("文件地址：") + path);
    Form7->SpeedButton3->click();
    EXPECT_TRUE(Form1->isEnabled());
    EXPECT_FALSE(Form1->R1->isEnabled());
}

TEST_F(AssistantTest, TableClickOpensBracketedNameAndFillsFields) {
    connectSingleFile(makeSingleFileDb(kGoods));
    ASSERT_TRUE(openTable("goods"));
    // Single-file table names come back in brackets, and band 2 shows that name with the row
    // count.
    EXPECT_EQ(Form1->currentTable(), QStringLiteral("[goods]"));
    EXPECT_EQ(band(2), QStringLiteral("[goods] (4)"));
    EXPECT_EQ(Form1->ComboBox1->count(), 4);
    EXPECT_EQ(Form1->ComboBox1->itemText(2), QStringLiteral("unit price"));
    // No field is chosen after opening, which is why a search right after opening does nothing.
    EXPECT_EQ(Form1->ComboBox1->currentIndex(), -1);
    EXPECT_TRUE(Form1->Edit1->isEnabled());
    EXPECT_TRUE(Form1->SpeedButton1->isEnabled());
    EXPECT_EQ(gridRows(), 4);
    EXPECT_EQ(grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("苹果汁"));

    ASSERT_TRUE(openTable("odd name"));
    EXPECT_EQ(band(2), QStringLiteral("[odd name] (0)"));
    // Keys move through the list and open each table in turn.
    Form1->ListBox1->setFocus();
    // The key moves to whichever neighbour exists: Up unless the current row is the first,
    // otherwise Down. Moving by key opens the newly selected table, so the current table changes.
    const int row = Form1->ListBox1->currentRow();
    QTest::keyClick(Form1->ListBox1, row > 0 ? Qt::Key_Up : Qt::Key_Down);
    EXPECT_NE(Form1->currentTable(), QStringLiteral("[odd name]"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(AssistantTest, SearchWithoutAFieldDoesNothing) {
    connectSingleFile(makeSingleFileDb(kGoods));
    ASSERT_TRUE(openTable("goods"));
    Form1->Edit1->setText("apple");
    Form1->SpeedButton1->click();
    QTest::keyClick(Form1->Edit1, Qt::Key_Return);
    EXPECT_EQ(band(2), QStringLiteral("[goods] (4)"));
    // With ComboBox1 at -1, neither the button nor Enter switches the grid from ADOTable1 to a
    // query, and band 2 keeps the table's count of 4.
    EXPECT_EQ(Form1->DataSource1->DataSet(), Form1->ADOTable1);
}

TEST_F(AssistantTest, KeywordSearchCases) {
    connectSingleFile(makeSingleFileDb(kGoods));
    ASSERT_TRUE(openTable("goods"));
    struct Case {
        const char *field;
        const char *keyword;
        int found;
    };
    // Counts come from kGoods. "2" in unit price matches 3.25 and 2, giving 2. "a_" matches "ap"
    // in apple, "ar" in pear and "a_" in a_b, giving 3. "\\" is one backslash and matches row 4.
    // The injected quote finds 0, so the keyword stays inside the literal.
    const Case cases[] = {
        {"name", "apple", 1},
        {"note", "it's", 1},           // a quote stays inside the literal and is looked for
        {"note", "'", 1},
        {"note", "%", 3},              // "%" keeps its pattern meaning: every non-null note
        {"note", "100%", 1},
        {"name", "苹果", 1},
        {"note", "", 3},               // two percent signs: every non-null value
        {"unit price", "2", 2},        // a field whose name needs quoting
        {"name", "a_", 3},              // "_" matches any one character
        {"note", "\\", 1},
        {"name", "' or '1'='1", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " / " + c.keyword);
        search(QString::fromUtf8(c.field), QString::fromUtf8(c.keyword));
        EXPECT_TRUE(boxes.shown.isEmpty()) << (boxes.shown.isEmpty() ? "" : boxes.last().text.toStdString());
        // Clearing after each case stops one case's error box from failing the checks of the next.
        boxes.clear();
        EXPECT_EQ(band(2), QStringLiteral(" 共找到记录：(%1)").arg(c.found));
        EXPECT_EQ(gridRows(), c.found);
        // Search results are shown from ADOQuery1, not from the opened table.
        EXPECT_EQ(Form1->DataSource1->DataSet(), Form1->ADOQuery1);
    }
    // Enter in the keyword box searches.
    Form1->ComboBox1->setCurrentIndex(Form1->ComboBox1->findText("name"));
    Form1->Edit1->setText("pear");
    QTest::keyClick(Form1->Edit1, Qt::Key_Return);
    EXPECT_EQ(band(2), QStringLiteral(" 共找到记录：(1)"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("pear"));
    // A click on a table shows the whole table again.
    Form1->ListBox1->setCurrentRow(-1);
    ASSERT_TRUE(openTable("goods"));
    EXPECT_EQ(gridRows(), 4);
    EXPECT_EQ(Form1->ComboBox1->count(), 4);
}

TEST_F(AssistantTest, FailedOpenAndSearchShowTheDatabaseText) {
    const QString path = makeSingleFileDb(kGoods);
    connectSingleFile(path);
    ASSERT_TRUE(openTable("goods"));
    // The table is renamed through a separate connection, so the list still names goods although
    // the file no longer has it.
    execOn(assistant::fillJetConnectionFormat(path, ""), {"drop view cheap", "alter table goods rename to gone"});
    // The list still names goods; it no longer opens.
    Form1->ListBox1->setCurrentRow(-1);
    ASSERT_TRUE(openTable("goods"));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.last().icon, ui::Icon::Error);
    EXPECT_TRUE(boxes.last().text.contains("goods")) << boxes.last().text.toStdString();
    EXPECT_FALSE(Form1->Edit1->isEnabled());
    EXPECT_FALSE(Form1->SpeedButton1->isEnabled());
    // A failed open leaves band 2 and the current table as they were, and turns the search
    // controls off.
    EXPECT_EQ(band(2), QStringLiteral("[goods] (4)"));   // as before the click
    EXPECT_EQ(Form1->currentTable(), QStringLiteral("[goods]"));

    // The search on the table that is gone reports too.
    boxes.clear();
    // The search controls are turned back on by hand so the search on the missing table runs and
    // shows its own error.
    Form1->Edit1->setEnabled(true);
    Form1->SpeedButton1->setEnabled(true);
    search("name", "a");
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.last().icon, ui::Icon::Error);
    EXPECT_EQ(band(2), QStringLiteral("[goods] (4)"));
}

TEST_F(AssistantTest, RefreshReloadsListAndKeepsSearchResult) {
    const QString path = makeSingleFileDb(kGoods);
    connectSingleFile(path);
    ASSERT_TRUE(openTable("goods"));
    // "p" matches apple and pear, giving the two result rows that the refresh must keep.
    search("name", "p");
    ASSERT_EQ(gridRows(), 2);
    execOn(assistant::fillJetConnectionFormat(path, ""), {"create table added (x integer)"});
    // The refresh reloads the list and resets band 2 to the prompt. The grid keeps the search
    // result and the current table name, while ADOTable1 is closed.
    Form1->R1->trigger();
    EXPECT_FALSE(Form1->ListBox1->findItems("added", Qt::MatchExactly).isEmpty());
    EXPECT_EQ(band(2), QStringLiteral("请选择数据表"));
    EXPECT_EQ(gridRows(), 2);
    EXPECT_TRUE(Form1->SpeedButton1->isEnabled());
    EXPECT_EQ(Form1->currentTable(), QStringLiteral("[goods]"));
    EXPECT_FALSE(Form1->ADOTable1->Active());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(AssistantTest, MySqlConnectOpensBareNamesAndSearches) {
    auto srv = QM_REQUIRE_MYSQL();
    const QString t = "asst_goods_" + pidSuffix();
    const QString spaced = "asst goods " + pidSuffix();
    const QString cs = srv.connectionString();
    // In C++, "\\\\" puts two backslashes into the SQL, and MySQL's string escaping stores them as
    // one. That single backslash is what the "\\" search case finds.
    execOn(cs, {"drop table if exists " + t, "drop table if exists `" + spaced + "`",
                "create table " + t + " (id int primary key, name varchar(40), `unit price` decimal(8,2), note varchar(40)) "
                                      "character set utf8mb4",
                "insert into " + t + " values (1, 'apple', 1.50, 'it''s'), (2, '苹果汁', 3.25, 'back\\\\slash'), (3, 'pear', 2, null)",
                "create table `" + spaced + "` (x int)", "insert into `" + spaced + "` values (1), (2)"});
    // Enter in the password box connects.
    connectMySql(srv, ConnectBy::EnterInPasswordBox);
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_EQ(band(0), QStringLiteral("MY SQL"));
    EXPECT_EQ(band(1), QStringLiteral("主机地址：") + srv.host + QStringLiteral(",数据库名称：") + srv.database);
    ASSERT_TRUE(openTable(t));
    // On MySQL a plain name opens bare; the name with spaces below gets backticks.
    EXPECT_EQ(Form1->currentTable(), t);
    EXPECT_EQ(band(2), t + " (3)");
    const struct {
        const char *field, *keyword;
        int found;
    } cases[] = {{"name", "苹果", 1}, {"note", "'", 1}, {"note", "\\", 1}, {"unit price", "2", 2},
                 {"note", "\\' or 1=1 -- ", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyword);
        search(QString::fromUtf8(c.field), QString::fromUtf8(c.keyword));
        EXPECT_TRUE(boxes.shown.isEmpty()) << (boxes.shown.isEmpty() ? "" : boxes.last().text.toStdString());
        boxes.clear();
        EXPECT_EQ(band(2), QStringLiteral(" 共找到记录：(%1)").arg(c.found));
    }
    ASSERT_TRUE(openTable(spaced));
    EXPECT_EQ(Form1->currentTable(), "`" + spaced + "`");
    EXPECT_EQ(gridRows(), 2);
    execOn(cs, {"drop table " + t, "drop table `" + spaced + "`"});
}

TEST_F(AssistantTest, OdbcDataSourceConnects) {
    const QString path = makeSingleFileDb(kGoods);
    const QString dsn = testing_support::addOdbcDsn("asst_dsn_" + pidSuffix(), {{"Driver", "SQLite3"}, {"Database", path}});
    Form1->N2Click();
    Form4->Edit1->setText(dsn);
    // Enter in the data-source box connects, just as Button1 does in the MySQL test below.
    QTest::keyClick(Form4->Edit1, Qt::Key_Return);
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.last().text.toStdString();
    EXPECT_EQ(band(0), QStringLiteral("ODBC"));
    EXPECT_EQ(band(1), QStringLiteral("数据源：") + dsn);
    ASSERT_TRUE(openTable("goods"));
    EXPECT_EQ(Form1->currentTable(), QStringLiteral("goods"));
    EXPECT_EQ(band(2), QStringLiteral("goods (4)"));
    search("unit price", "2");
    EXPECT_TRUE(boxes.shown.isEmpty()) << (boxes.shown.isEmpty() ? "" : boxes.last().text.toStdString());
    EXPECT_EQ(band(2), QStringLiteral(" 共找到记录：(2)"));
    search("note", "it's");
    EXPECT_EQ(band(2), QStringLiteral(" 共找到记录：(1)"));
    search("name", "苹果");
    EXPECT_EQ(band(2), QStringLiteral(" 共找到记录：(1)"));
    // A name that needs quoting opens in the driver's quotes.
    ASSERT_TRUE(openTable("odd name"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << (boxes.shown.isEmpty() ? "" : boxes.last().text.toStdString());
    // The driver's quote characters wrap the spaced name, so it differs from the bare name, and
    // band 2 shows the quoted form.
    EXPECT_NE(Form1->currentTable(), QStringLiteral("odd name"));
    EXPECT_EQ(band(2), Form1->currentTable() + " (0)");
}

TEST_F(AssistantTest, MySqlOverOdbcDataSource) {
    auto srv = QM_REQUIRE_MYSQL();
    const QString t = "asst_odbc_" + pidSuffix();
    execOn(srv.connectionString(), {"drop table if exists " + t, "create table " + t + " (id int primary key, v varchar(20))",
                                    "insert into " + t + " values (1, 'x'), (2, 'y')"});
    const QString dsn = testing_support::addOdbcDsn(
        "asst_my_" + pidSuffix(), {{"Driver", "MariaDB Unicode"}, {"Server", srv.host}, {"Port", QString::number(srv.port)},
                                    {"Database", srv.database}, {"User", srv.user}, {"Password", srv.password}});
    Form1->N2Click();
    Form4->Edit1->setText(dsn);
    Form4->Button1->click();
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.last().text.toStdString();
    ASSERT_TRUE(openTable(t));
    EXPECT_EQ(band(2), t + " (2)");
    grid()->setCellText(0, 1, "改了");
    navigate(ui::DBNavigator::nbPost);
    // The inserted row goes before the first row, so it becomes row 0 and its cells are set there.
    navigate(ui::DBNavigator::nbInsert);   // before the current (first) row
    grid()->setCellText(0, 0, "3");
    grid()->setCellText(0, 1, "z'");
    navigate(ui::DBNavigator::nbPost);
    // The scripted Ok answers the delete question. First then Next select the row removed, which
    // the final read shows to be id 2.
    boxes.script = {ui::Answer::Ok};
    navigate(ui::DBNavigator::nbFirst);
    navigate(ui::DBNavigator::nbNext);
    navigate(ui::DBNavigator::nbDelete);
    // Only the question box appears, with no error from posting, inserting or deleting.
    ASSERT_EQ(boxes.shown.size(), 1);   // the question only
    // The rows are read straight over a separate server connection, so what is checked is what the
    // edits stored.
    EXPECT_EQ(readRows(srv.connectionString(), "select id, v from " + t + " order by id"), (QStringList{"1|改了", "3|z'"}));
    search("v", "'");
    EXPECT_EQ(band(2), QStringLiteral(" 共找到记录：(1)"));
    search("v", "改");
    EXPECT_EQ(band(2), QStringLiteral(" 共找到记录：(1)"));
    // The two searches add no box beyond the earlier delete question.
    EXPECT_EQ(boxes.shown.size(), 1);
    execOn(srv.connectionString(), {"drop table " + t});
}
