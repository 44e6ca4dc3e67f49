// Tables and fields named by reserved words, or holding brackets and quotes: opened, searched and
// edited in the grid on a single file, MariaDB and both kinds of ODBC data source.
#include "AssistantFixture.h"
#include <QTest>

using namespace assistant_test;
using Nav = ui::DBNavigator;

namespace {

// Table (id key, from, where, order) with rows (1, 'ab', 'cd', 'ef') and (2, 'gh', 'ij', 'kl').
QStringList awkwardTable(const QString &table, const QString &intType = "integer") {
    // Written with the quotes each engine reads; the names go through the programs' own rule.
    return {"create table " + table + " (id " + intType + " primary key, `from` varchar(9), `where` varchar(9), `order` varchar(9))",
            "insert into " + table + " values (1, 'ab', 'cd', 'ef')",
            "insert into " + table + " values (2, 'gh', 'ij', 'kl')"};
}

QStringList forSqlite(QStringList statements) {
    for (QString &s : statements)
        s.replace('`', '"');
    return statements;
}

class NamesTest : public AssistantTest {
protected:
    // Opens the table, searches each field, edits one cell and checks it over cs.
    void browseSearchEdit(const QString &listed, const QString &cs, const QString &readName) {
        ASSERT_TRUE(openTable(listed));
        ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.last().text.toStdString();
        EXPECT_EQ(band(2), Form1->currentTable() + " (2)");
        ASSERT_EQ(Form1->ComboBox1->count(), 4);
        EXPECT_EQ(Form1->ComboBox1->itemText(1), QStringLiteral("from"));
        const struct {
            const char *field, *keyword;
        } cases[] = {{"from", "g"}, {"where", "c"}, {"order", "l"}};
        for (const auto &c : cases) {
            search(c.field, c.keyword);
            EXPECT_TRUE(boxes.shown.isEmpty()) << c.field << ": " << boxes.last().text.toStdString();
            EXPECT_EQ(band(2), QStringLiteral(" 共找到记录：(1)")) << c.field;
        }
        // Edit in the last search result, then in the table.
        ASSERT_TRUE(grid()->setCellText(0, 1, "改一"));
        navigate(Nav::nbPost);
        ASSERT_TRUE(openTable(listed));
        Form1->ListBox1Click();   // the item is current already: click it again
        ASSERT_TRUE(grid()->setCellText(0, 2, "改二"));
        navigate(Nav::nbPost);
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.last().text.toStdString();
        EXPECT_EQ(readRows(cs, "select id, " + readName.arg("from") + ", " + readName.arg("where") + " from " +
                                   readName.arg(listed) + " order by id"),
                  (QStringList{"1|ab|改二", "2|改一|ij"}));
    }
};

} // namespace

TEST_F(NamesTest, SingleFile) {
    QStringList statements = forSqlite(awkwardTable("\"select\""));
    statements += forSqlite(awkwardTable("\"we]ird\""));
    const QString path = makeSingleFileDb(statements);
    connectSingleFile(path);
    const QString cs = assistant::fillJetConnectionFormat(path, {});
    browseSearchEdit("select", cs, "\"%1\"");
    EXPECT_EQ(Form1->currentTable(), QStringLiteral("[select]"));
    browseSearchEdit("we]ird", cs, "\"%1\"");
}

TEST_F(NamesTest, MariaDb) {
    auto srv = QM_REQUIRE_MYSQL();
    const QString cs = srv.connectionString();
    execOn(cs, {"drop table if exists `select`", "drop table if exists `we]ird`"});
    execOn(cs, awkwardTable("`select`") + awkwardTable("`we]ird`"));
    connectMySql(srv);
    browseSearchEdit("select", cs, "`%1`");
    EXPECT_EQ(Form1->currentTable(), QStringLiteral("`select`"));
    browseSearchEdit("we]ird", cs, "`%1`");
    execOn(cs, {"drop table `select`", "drop table `we]ird`"});
}

TEST_F(NamesTest, OdbcDataSources) {
    // SQLite through its ODBC driver.
    const QString path = makeSingleFileDb(forSqlite(awkwardTable("\"select\"")));
    const QString dsn = testing_support::addOdbcDsn("asst_names_" + pidSuffix(), {{"Driver", "SQLite3"}, {"Database", path}});
    Form1->N2Click();
    Form4->Edit1->setText(dsn);
    Form4->Button1->click();
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.last().text.toStdString();
    browseSearchEdit("select", assistant::fillJetConnectionFormat(path, {}), "\"%1\"");

    // MariaDB through its data source.
    auto srv = QM_REQUIRE_MYSQL();
    const QString cs = srv.connectionString();
    execOn(cs, {"drop table if exists `order`"});
    execOn(cs, awkwardTable("`order`"));
    const QString mdsn = testing_support::addOdbcDsn(
        "asst_names_my_" + pidSuffix(), {{"Driver", "MariaDB Unicode"}, {"Server", srv.host}, {"Port", QString::number(srv.port)},
                                         {"Database", srv.database}, {"User", srv.user}, {"Password", srv.password}});
    Form1->N2Click();
    Form4->Edit1->setText(mdsn);
    Form4->Button1->click();
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.last().text.toStdString();
    browseSearchEdit("order", cs, "`%1`");
    execOn(cs, {"drop table `order`"});
}

TEST_F(NamesTest, FloatingPointValuesInFullInTheGrid) {
    connectSingleFile(makeSingleFileDb({"create table f (v real)", "insert into f values (15000000.0)",
                                        "insert into f values (0.1)"}));
    ASSERT_TRUE(openTable("f"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("15000000"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("0.1"));
}
