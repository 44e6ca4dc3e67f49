// The SQL box: select test, confirmation, reload of the table list, errors.
#include "WorkbenchFixture.h"
#include "data/Connection.h"
#include "data/Recordset.h"
#include "support/Sqlite.h"

using namespace wbtest;

// Each test starts from a fresh SQLite file built from kUsersSql and opened through the
// single-file connection string, so statements run against a known users table.
class SqlBoxTest : public WorkbenchTest {
protected:
    // Path of this fixture's database file; tests that seed or inspect the file outside the
    // workbench reuse it.
    QString path;
    void SetUp() override {
        WorkbenchTest::SetUp();
        path = makeSqliteDb("sqlbox.db", kUsersSql);
        connectWith(jetString(path));
        // Dialogs raised while connecting are dropped, so the box counts asserted below start at
        // zero.
        boxes->clear();
    }
};

TEST_F(SqlBoxTest, SelectsGoToThePagedViewWithoutConfirmation) {
    // Both texts count as selects: leading spaces and case are ignored, and "selectx" shows the
    // test only looks at the leading letters, not a whole word.
    for (const char *stmt : {"  SELECT * FROM users  ", "selectx"}) {
        boxes->clear();
        form->Text3->setText(stmt);
        click(form->Command5);
        EXPECT_EQ(Module1().QueryMode, QStringLiteral("手工查询"));
        // The paged view receives the statement trimmed of its surrounding spaces.
        EXPECT_EQ(Module1().QuerySql, QString(stmt).trimmed());
        for (const auto &b : boxes->shown)
            EXPECT_NE(b.title, QStringLiteral("操作确认!")) << stmt;
    }
    // "selectx" is not valid SQL: its render reports the error itself.
    ASSERT_EQ(boxes->shown.size(), 1);
    // The one box is the error from rendering the invalid statement; neither statement raised a
    // confirmation.
    EXPECT_EQ(boxes->last().title, QStringLiteral("错误提示！"));
}

TEST_F(SqlBoxTest, ConfirmationNoChangesNothing) {
    form->Text3->setText("\r\nselect 1");   // a leading line break fails the select test
    form->Text2->setText("keep");
    // Only this scripted No declines the question; with nothing scripted the box's default answer
    // applies.
    boxes->script = {ui::Answer::No};
    click(form->Command5);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->last().title, QStringLiteral("操作确认!"));
    // The question is the statement exactly as typed, line break included, followed directly by
    // the fixed warning.
    EXPECT_EQ(boxes->last().text, QStringLiteral("\r\nselect 1语句执行后会对数据库数据进行改动，确认还要执行吗？"));
    EXPECT_EQ(boxes->last().buttons, ui::Buttons::YesNo);
    EXPECT_EQ(boxes->last().defaultAnswer, ui::Answer::Yes);
    EXPECT_EQ(boxes->last().icon, ui::Icon::None);
    // Declining must leave the output box and the table list prompt untouched.
    EXPECT_EQ(form->Text2->text(), "keep");
    EXPECT_EQ(form->Combo1->text(), QStringLiteral("请选择数据表查询"));
}

TEST_F(SqlBoxTest, ConfirmedStatementRunsAndReloadsTheTables) {
    form->Text3->setText("create table added (z int)");
    boxes->script = {ui::Answer::Yes};
    click(form->Command5);
    ASSERT_EQ(boxes->shown.size(), 1);
    // A confirmed statement reloads the table list, which resets its prompt and now lists the new
    // table next to users.
    EXPECT_EQ(form->Combo1->text(), QStringLiteral("请选择数据表"));
    EXPECT_GE(form->Combo1->findText("added"), 0);
    EXPECT_GE(form->Combo1->findText("users"), 0);
    EXPECT_EQ(form->Text4->text(), QStringLiteral("create table added (z int)  语句执行成功！"));
    EXPECT_TRUE(form->Command5->isEnabled());

    // The default answer (Yes) runs it too; an SQL error shows the error box, lists unchanged.
    boxes->clear();
    // The script was cleared, so the question takes its default Yes; two boxes follow, the
    // question and the SQL error naming the table.
    form->Text3->setText("drop table nosuchtable");
    click(form->Command5);
    ASSERT_EQ(boxes->shown.size(), 2);
    EXPECT_EQ(boxes->last().title, QStringLiteral("错误提示！"));
    EXPECT_TRUE(boxes->last().text.contains("nosuchtable")) << boxes->last().text.toStdString();
    // A failed statement writes no success message, so the previous one stays.
    EXPECT_EQ(form->Text4->text(), QStringLiteral("create table added (z int)  语句执行成功！"));
    EXPECT_GE(form->Combo1->findText("added"), 0);

    form->Text3->setText("insert into users values (4, 'Zed')");
    boxes->clear();
    click(form->Command5);
    // Reopening users and paging it shows the inserted row in the record count.
    pickTable("users");
    click(form->Command2);
    EXPECT_TRUE(form->Label2->text().startsWith(QStringLiteral("记录条数：4")));
}

TEST_F(SqlBoxTest, EmptyStatementAsksWithTheQuestionAlone) {
    // Command6 empties the statement box, as checked next.
    click(form->Command6);
    EXPECT_EQ(form->Text3->text(), "");
    boxes->script = {ui::Answer::Yes};
    click(form->Command5);
    ASSERT_GE(boxes->shown.size(), 1);
    // With nothing typed the question is the warning alone.
    EXPECT_EQ(boxes->shown[0].text, QStringLiteral("语句执行后会对数据库数据进行改动，确认还要执行吗？"));
}

TEST_F(SqlBoxTest, SeveralStatementsAreRefusedBeforeAnythingRuns) {
    // One row is seeded outside the workbench, so any delete that slipped through would show in
    // the count checked at the end.
    testing_support::sqlExecFile(path, "create table victim (x integer); insert into victim values (1);");
    const QString before = Module1().QuerySql;
    for (const char *text : {"select * from users; delete from victim", "delete from victim; select * from users",
                             "select * from users /* never closed"}) {
        SCOPED_TRACE(text);
        boxes->clear();
        form->Text3->setText(text);
        click(form->Command5);
        ASSERT_EQ(boxes->shown.size(), 1);   // no question, only the refusal
        EXPECT_EQ(boxes->last().title, QStringLiteral("错误提示！"));
        EXPECT_TRUE(boxes->last().text.contains(QStringLiteral("多条语句")) ||
                    boxes->last().text.contains(QStringLiteral("注释")))
            << boxes->last().text.toStdString();
        // A refused text must not reach the paged view's query.
        EXPECT_EQ(Module1().QuerySql, before);
    }
    // A separate connection confirms the deletes inside the refused texts never ran.
    db::Connection c;
    c.Open(jetString(path));
    auto rs = c.Execute("select count(*) from victim");
    EXPECT_EQ(rs->text(0), "1");
}

// A procedure whose later step fails after it has returned rows: the failure is shown, the
// statement is never said to have run, and what its earlier steps did is as the server left it.
TEST_F(WorkbenchTest, ProcedureFailingAfterItsRowsIsReportedOnMariaDb) {
    auto srv = QM_REQUIRE_MYSQL();
    MariaDb maria(srv, "create table t (id int primary key); insert into t values (1)");
    {
        db::Connection c;
        c.Open(maria.connectionString());
        // The procedure returns rows from its select, then inserts 2 twice, so the second insert
        // fails on the primary key after rows were produced.
        c.driver().execute("create procedure add_twice() begin select id from t; "
                           "insert into t values (2); insert into t values (2); end");
    }
    connectWith(maria.connectionString());
    form->Text4->setText(QString());
    form->Text3->setText("call add_twice()");
    boxes->script = {ui::Answer::Yes};
    click(form->Command5);
    ASSERT_EQ(boxes->shown.size(), 2);
    EXPECT_EQ(boxes->last().title, QStringLiteral("错误提示！"));
    EXPECT_TRUE(boxes->last().text.contains("Duplicate entry")) << boxes->last().text.toStdString();
    // No success message is written for the failed call.
    EXPECT_EQ(form->Text4->text(), QString());
    db::Connection check;
    check.Open(maria.connectionString());
    // The first insert of 2 remains, so the table reads "1,2": the earlier step is neither undone
    // nor hidden.
    EXPECT_EQ(check.Execute("select group_concat(id order by id) from t")->text(0), "1,2");
}
