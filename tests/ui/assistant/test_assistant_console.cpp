// The SQL console: statements the open way and the executed way, errors, Enter in the memo.
#include "AssistantFixture.h"
#include <QTest>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

using namespace assistant_test;

namespace {

// Each test starts connected to a new file whose table t holds (1,'a') and (2,'b') beside an empty
// table selections, with t open and the console shown.
class ConsoleTest : public AssistantTest {
protected:
    void SetUp() override {
        AssistantTest::SetUp();
        path = makeSingleFileDb({"create table t (id integer primary key, v text)", "insert into t values (1, 'a')",
                                 "insert into t values (2, 'b')", "create table selections (x integer)"});
        cs = assistant::fillJetConnectionFormat(path, "");
        connectSingleFile(path);
        ASSERT_TRUE(openTable("t"));
        Form1->SQLS2->trigger();
        ASSERT_TRUE(Form6->isVisible());
    }
    // Fills the memo and presses the run button, the same path a user takes.
    void run(const QString &sql) {
        Form6->Memo1->setPlainText(sql);
        Form6->Button1->click();
    }
    QString path, cs;
};

} // namespace

TEST_F(ConsoleTest, StatementTextEndsEveryLineWithCrLf) {
    // Every line gains CRLF, and a final newline adds no extra line: "a\nb" gives "a\r\nb\r\n",
    // "a\n" gives "a\r\n", and an empty memo gives empty text.
    const struct {
        const char *memo, *text;
    } cases[] = {{"", ""}, {"select 1", "select 1\r\n"}, {"a\nb", "a\r\nb\r\n"}, {"\n", "\r\n"}, {"a\n", "a\r\n"}};
    for (const auto &c : cases) {
        Form6->Memo1->setPlainText(c.memo);
        EXPECT_EQ(Form6->statementText(), QString::fromUtf8(c.text)) << c.memo;
    }
}

TEST_F(ConsoleTest, SelectShowsRowsInTheGrid) {
    run("SELECT * from t where id > 0");
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(Form1->DataSource1->DataSet(), Form1->ADOQuery1);
    EXPECT_EQ(gridRows(), 2);
    EXPECT_EQ(band(2), QStringLiteral(" 共找到记录：(2)"));
    EXPECT_FALSE(Form1->Edit1->isEnabled());
    EXPECT_FALSE(Form1->SpeedButton1->isEnabled());
    EXPECT_EQ(Form1->ComboBox1->count(), 0);
    EXPECT_TRUE(Form6->isVisible());
    EXPECT_FALSE(Form1->isEnabled());
}

TEST_F(ConsoleTest, ExecutedStatementRefreshesAndConfirms) {
    run("create table made (x integer)");
    ASSERT_EQ(boxes.shown.size(), 1);
    // The confirmation is made of "执行", the statement text with its closing CRLF, and "成功", shown
    // with no icon.
    EXPECT_EQ(boxes.last().text, QStringLiteral("执行create table made (x integer)\r\n成功"));
    EXPECT_EQ(boxes.last().icon, ui::Icon::None);
    EXPECT_FALSE(Form1->ListBox1->findItems("made", Qt::MatchExactly).isEmpty());
    // After an executed statement the table list is reloaded and no table is selected any more.
    EXPECT_EQ(band(2), QStringLiteral("请选择数据表"));
    EXPECT_FALSE(Form1->SpeedButton1->isEnabled());
    EXPECT_EQ(Form6->Memo1->toPlainText(), QStringLiteral("create table made (x integer)"));
}

TEST_F(ConsoleTest, OpenWayWithoutRowsCountsAsExecuted) {
    // An insert yields no rows, so it is confirmed like an executed statement; copying both rows
    // with id + 10 takes t from 2 to 4 rows.
    run("insert into t select id + 10, v from t");
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("执行insert into t select id + 10, v from t\r\n成功"));
    EXPECT_EQ(readRows(cs, "select count(*) from t"), QStringList{"4"});
    EXPECT_EQ(band(2), QStringLiteral("请选择数据表"));
    // A name holding the letters takes the open way too.
    boxes.clear();
    run("insert into selections values (1)");
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.last().text.endsWith(QStringLiteral("成功")));
    EXPECT_EQ(readRows(cs, "select count(*) from selections"), QStringList{"1"});
}

TEST_F(ConsoleTest, ErrorsShowExecutionError) {
    // A missing table, a failed drop and a memo holding only a newline, whose text is a lone CRLF,
    // all end in the same short message.
    for (const char *sql : {"select * from nowhere", "drop table nowhere", "\n"}) {
        boxes.clear();
        run(sql);
        ASSERT_EQ(boxes.shown.size(), 1) << sql;
        EXPECT_EQ(boxes.last().text, QStringLiteral("执行错误!"));
    }
    // An empty memo does nothing.
    boxes.clear();
    run("");
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(ConsoleTest, EnterRunsThenBreaksTheLine) {
    Form6->Memo1->setPlainText("update t set v = 'z' where id = 1");
    Form6->Memo1->moveCursor(QTextCursor::End);
    // Enter at the end runs the statement first; the line break reaches the memo only afterwards,
    // so the message carries no extra line.
    QTest::keyClick(Form6->Memo1, Qt::Key_Return);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("执行update t set v = 'z' where id = 1\r\n成功"));
    EXPECT_EQ(Form6->Memo1->toPlainText(), QStringLiteral("update t set v = 'z' where id = 1\n"));
    EXPECT_EQ(readRows(cs, "select v from t where id = 1"), QStringList{"z"});
    Form6->Button2->click();
    EXPECT_EQ(Form6->Memo1->toPlainText(), QString());
}

TEST_F(ConsoleTest, MySqlBothWays) {
    auto srv = QM_REQUIRE_MYSQL();
    // Hidden so that SQLS2Click, made after switching to the server, opens it again.
    Form6->hide();
    const QString t = "asst_console_" + pidSuffix();
    execOn(srv.connectionString(), {"drop table if exists " + t});
    connectMySql(srv);
    Form1->SQLS2Click();
    run("create table " + t + " (id int primary key, v varchar(10))");
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.last().text.endsWith(QStringLiteral("成功")));
    EXPECT_FALSE(Form1->ListBox1->findItems(t, Qt::MatchExactly).isEmpty());
    run("insert into " + t + " values (1, '一'), (2, '二')");
    run("select * from " + t + " order by id");
    // The insert adds the second box and the select adds none, so the count stays at 2.
    EXPECT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(band(2), QStringLiteral(" 共找到记录：(2)"));
    // Row 2, column 2 checks that Chinese text makes the round trip through the server.
    EXPECT_EQ(cell(1, 1), QStringLiteral("二"));
    execOn(srv.connectionString(), {"drop table " + t});
}

TEST_F(ConsoleTest, SeveralStatementsAreRefusedAsAWhole) {
    // Both statements are refused before either runs: the first update would have set v to 'P1',
    // yet it stays 'a'.
    run("update t set v = 'P1' where id = 1; update nope set x = 1");
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("多条语句"))) << boxes.last().text.toStdString();
    EXPECT_EQ(readRows(cs, "select v from t where id = 1"), QStringList{"a"});
    // Putting a select first does not let the insert through: selections stays empty.
    run("select * from t; insert into selections values (1)");
    EXPECT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(readRows(cs, "select count(*) from selections"), QStringList{"0"});
}

TEST_F(ConsoleTest, MessageOpensCentredOnTheScreenNotOverTheConsole) {
    // Placed in the corner, so a box centred over the console would sit far from the screen's
    // centre.
    Form6->move(0, 0);
    QRect boxFrame;
    QString boxText;
    ui::setMessageBoxService(nullptr);   // the real box, closed as soon as it is up
    // The statement runs off the window thread: the timer looks until the box is there.
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        look.stop();
        boxFrame = box->geometry();
        boxText = box->text();
        box->accept();
    });
    look.start();
    run("create table centred (x integer)");
    look.stop();
    // The fake is put back before any ASSERT, which would otherwise return and leave the real box
    // in place for later tests.
    ui::setMessageBoxService(&boxes);
    ASSERT_EQ(boxText, QStringLiteral("执行create table centred (x integer)\r\n成功"));
    const QPoint screenCentre = Form6->screen()->availableGeometry().center();
    // Two pixels of slack allow for rounding when the frame is centred.
    EXPECT_LE((boxFrame.center() - screenCentre).manhattanLength(), 2)
        << boxFrame.center().x() << "," << boxFrame.center().y();
}
