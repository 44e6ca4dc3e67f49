// Slow database work runs off the window thread: the window goes on handling its events under the
// wait cursor, clicks and keys made meanwhile are dropped rather than run afterwards, and what an
// action shows when it is done is what it showed while the window waited for it.
#include "AssistantFixture.h"
#include "support/SecondProcess.h"
#include "ui/Busy.h"
#include <QTimer>

using namespace assistant_test;

namespace {

// Counting three million generated rows takes the database a noticeable moment.
const QString kSlowCount = "select count(*) as n from (with recursive c(x) as (select 1 union all "
                           "select x + 1 from c where x < 3000000) select x from c) q";

// What the window did while an action ran.
struct Seen {
    int ticks = 0;             // timer events handled while busy
    int paints = 0;            // paints of the grid while busy
    int busySpells = 0;        // separate spells of database work, the action's own included
    Qt::CursorShape cursor = Qt::ArrowCursor;
};

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint && ui::busy())
            ++paints;
        return false;
    }
};

class BusyTest : public AssistantTest {
protected:
    void SetUp() override {
        AssistantTest::SetUp();
        QStringList setup = {"create table goods (id integer primary key, name text)",
                             "insert into goods values (1, 'apple')", "insert into goods values (2, 'pear')",
                             "create view slow as " + kSlowCount,
                             // Fails at run time, once the count is done.
                             "create view slowbad as select abs(n * 0 - 9223372036854775807 - 1) as n from slow",
                             "create table big (id integer primary key, v text)"};
        for (int i = 0; i < 10; ++i)
            setup << QStringLiteral("insert into big (v) select 'r' || x from (with recursive c(x) as (select 1 "
                                    "union all select x + 1 from c where x < 100) select x from c)");
        setup << "create table few (id integer primary key, v text)"
              << "insert into few (v) select 'r' || x from (with recursive c(x) as (select 1 union all select x + 1 "
                 "from c where x < 201) select x from c)";
        path = makeSingleFileDb(setup);
        cs = assistant::fillJetConnectionFormat(path, "");
        connectSingleFile(path);
        ASSERT_TRUE(boxes.shown.isEmpty());
    }

    // Runs action; the first time the timer finds the window busy it asks for a repaint and makes
    // the user's moves in meddle. Events still queued after the action are handled before the
    // count of busy spells is taken, so work queued behind the action would show as a second one.
    // later, when given, runs at the fifth tick.
    Seen during(const std::function<void()> &action, const std::function<void()> &meddle,
                const std::function<void()> &later = {}) {
        Seen seen;
        PaintCounter painted;
        grid()->viewport()->installEventFilter(&painted);
        bool wasBusy = false;
        QTimer probe;
        probe.setInterval(5);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const bool now = ui::busy();
            if (now && !wasBusy)
                ++seen.busySpells;
            wasBusy = now;
            if (!now)
                return;
            if (seen.ticks++ == 0) {
                seen.cursor = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
                grid()->viewport()->update();
                Form1->update();
                meddle();
            } else if (seen.ticks == 5 && later) {
                later();
            }
        });
        probe.start();
        action();
        QCoreApplication::processEvents();
        probe.stop();
        grid()->viewport()->removeEventFilter(&painted);
        seen.paints = painted.paints;
        return seen;
    }

    static void expectAliveAndAlone(const Seen &s) {
        EXPECT_GT(s.ticks, 1);   // the timer went on firing
        EXPECT_GT(s.paints, 0);
        EXPECT_EQ(s.cursor, Qt::WaitCursor);
        EXPECT_EQ(s.busySpells, 1);
        EXPECT_FALSE(ui::busy());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    void clickListItem(const QString &name) {
        const auto items = Form1->ListBox1->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(items.isEmpty());
        QTest::mouseClick(Form1->ListBox1->viewport(), Qt::LeftButton, {},
                          Form1->ListBox1->visualItemRect(items.first()).center());
    }

    QString path, cs;
};

} // namespace

TEST_F(BusyTest, SlowTableOpenKeepsTheWindowAliveAndDropsTheClicksMadeMeanwhile) {
    ASSERT_TRUE(openTable("goods"));
    const Seen seen = during([&] { clickListItem("slow"); },
                             [&] {
                                 // Another table, the next one by key, and a search.
                                 clickListItem("goods");
                                 QTest::keyClick(Form1->ListBox1, Qt::Key_Down);
                                 QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton);
                             });
    expectAliveAndAlone(seen);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.last().text.toStdString();
    EXPECT_EQ(Form1->ListBox1->currentItem()->text(), QStringLiteral("slow"));
    EXPECT_EQ(Form1->currentTable(), QStringLiteral("[slow]"));
    EXPECT_EQ(band(2), QStringLiteral("[slow] (1)"));
    EXPECT_EQ(Form1->DataSource1->DataSet(), Form1->ADOTable1);
    EXPECT_EQ(gridRows(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("3000000"));
    EXPECT_EQ(Form1->ComboBox1->count(), 1);
    EXPECT_TRUE(Form1->Edit1->isEnabled());
    EXPECT_TRUE(Form1->SpeedButton1->isEnabled());
}

TEST_F(BusyTest, SlowSearchKeepsTheWindowAliveAndDropsTheClicksMadeMeanwhile) {
    ASSERT_TRUE(openTable("slow"));
    Form1->ComboBox1->setCurrentIndex(0);
    Form1->Edit1->setText("3");
    const Seen seen = during([&] { QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton); },
                             [&] {
                                 QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton);
                                 QTest::keyClick(Form1->Edit1, Qt::Key_Return);
                                 clickListItem("goods");
                             });
    expectAliveAndAlone(seen);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.last().text.toStdString();
    EXPECT_EQ(band(2), QStringLiteral(" 共找到记录：(1)"));
    EXPECT_EQ(Form1->DataSource1->DataSet(), Form1->ADOQuery1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("3000000"));
    EXPECT_EQ(Form1->currentTable(), QStringLiteral("[slow]"));
    EXPECT_EQ(Form1->Edit1->text(), QStringLiteral("3"));
}

TEST_F(BusyTest, SlowRefreshOfTheGridKeepsTheWindowAliveAndDropsTheClicksMadeMeanwhile) {
    ASSERT_TRUE(openTable("slow"));
    QToolButton *refresh = Form1->DBNavigator1->button(ui::DBNavigator::nbRefresh);
    ASSERT_TRUE(refresh->isEnabled());
    const Seen seen = during([&] { QTest::mouseClick(refresh, Qt::LeftButton); },
                             [&] {
                                 clickListItem("goods");
                                 QTest::mouseClick(refresh, Qt::LeftButton);
                             });
    expectAliveAndAlone(seen);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.last().text.toStdString();
    EXPECT_EQ(Form1->currentTable(), QStringLiteral("[slow]"));
    EXPECT_EQ(band(2), QStringLiteral("[slow] (1)"));
    EXPECT_EQ(gridRows(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("3000000"));
}

TEST_F(BusyTest, SlowConsoleStatementKeepsTheWindowAliveAndDropsTheClicksMadeMeanwhile) {
    ASSERT_TRUE(openTable("goods"));
    Form1->SQLS2->trigger();
    Form6->Memo1->setPlainText("select n from slow");
    const Seen seen = during([&] { QTest::mouseClick(Form6->Button1, Qt::LeftButton); },
                             [&] {
                                 // Another statement, run by the button and by Enter.
                                 Form6->Memo1->setPlainText("create table twice (x integer)");
                                 QTest::mouseClick(Form6->Button1, Qt::LeftButton);
                                 QTest::keyClick(Form6->Memo1, Qt::Key_Return);
                             });
    expectAliveAndAlone(seen);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.last().text.toStdString();
    EXPECT_EQ(readRows(cs, "select count(*) from sqlite_master where name = 'twice'"), QStringList{"0"});
    EXPECT_EQ(band(2), QStringLiteral(" 共找到记录：(1)"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("3000000"));
    EXPECT_FALSE(Form1->Edit1->isEnabled());
    EXPECT_FALSE(Form1->SpeedButton1->isEnabled());
    EXPECT_EQ(Form1->ComboBox1->count(), 0);
    EXPECT_TRUE(Form6->isVisible());
}

TEST_F(BusyTest, SlowFailuresShowTheDatabaseTextAfterTheWork) {
    ASSERT_TRUE(openTable("goods"));
    const Seen seen = during([&] { clickListItem("slowbad"); }, [] {});
    expectAliveAndAlone(seen);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.last().icon, ui::Icon::Error);
    EXPECT_TRUE(boxes.last().text.contains("integer overflow")) << boxes.last().text.toStdString();
    EXPECT_FALSE(Form1->Edit1->isEnabled());
    EXPECT_EQ(band(2), QStringLiteral("[goods] (2)"));   // as before the click
    EXPECT_EQ(Form1->currentTable(), QStringLiteral("[goods]"));

    // The console keeps its short text for a failure, after the work too.
    boxes.clear();
    Form1->SQLS2->trigger();
    Form6->Memo1->setPlainText("select * from slowbad");
    expectAliveAndAlone(during([&] { QTest::mouseClick(Form6->Button1, Qt::LeftButton); }, [] {}));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("执行错误!"));
}

TEST_F(BusyTest, ConnectWaitingForAFileAnotherProgramLocksKeepsTheWindowAlive) {
    // Another program holds the file's write lock until the window has been seen busy a while.
    testing_support::SecondProcess locker({"locker", path});
    ASSERT_TRUE(locker.started());
    ASSERT_FALSE(locker.waitForLine("ready").isEmpty());
    Form1->Access2Click();
    Form7->Edit1->setText(path);
    const Seen seen = during([&] { QTest::mouseClick(Form7->SpeedButton2, Qt::LeftButton); },
                             [&] {
                                 // Connect again, and cancel.
                                 QTest::mouseClick(Form7->SpeedButton2, Qt::LeftButton);
                                 QTest::mouseClick(Form7->SpeedButton3, Qt::LeftButton);
                             },
                             [&] { locker.closeInput(); });
    expectAliveAndAlone(seen);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.last().text.toStdString();
    EXPECT_FALSE(Form7->isVisible());
    EXPECT_TRUE(Form1->isEnabled());
    EXPECT_EQ(band(0), QStringLiteral("ACCESS"));
    EXPECT_EQ(band(2), QStringLiteral("请选择数据表"));
    EXPECT_FALSE(Form1->ListBox1->findItems("goods", Qt::MatchExactly).isEmpty());
    EXPECT_TRUE(Form1->R1->isEnabled());
}

TEST_F(BusyTest, CountOfATableOpenedOffTheWindowThreadReachesTheBand) {
    // The count runs beside the open on a connection of its own; a short one may be in before the
    // open is.
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(openTable("goods"));
        ASSERT_EQ(band(2), QStringLiteral("[goods] (2)"));
        ASSERT_TRUE(openTable("few"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return band(2) == QStringLiteral("[few] (201)") && gridRows() == 201; }, 10000))
            << round << ": " << band(2).toStdString() << ", " << gridRows();
    }
}

TEST_F(BusyTest, RowsNotYetReadWaitWhileOtherWorkHasTheConnection) {
    ASSERT_TRUE(openTable("big"));
    ASSERT_EQ(cell(0, 1), QStringLiteral("r1"));
    db::TableDataset *t = Form1->ADOTable1;
    Form1->ADOConnection1->setInUseElsewhere(true);
    EXPECT_EQ(t->value(0, 1), db::Value(QStringLiteral("r1")));   // read already
    EXPECT_EQ(t->value(950, 1), std::nullopt);                     // not read: the database is left alone
    Form1->ADOConnection1->setInUseElsewhere(false);
    EXPECT_EQ(t->value(950, 1), db::Value(QStringLiteral("r51")));
}

TEST_F(BusyTest, MariaDbConsoleStatementsWaitWithoutFreezing) {
    auto srv = QM_REQUIRE_MYSQL();
    const QString t = "asst_busy_" + pidSuffix();
    execOn(srv.connectionString(), {"drop table if exists " + t, "create table " + t + " (x int)"});
    connectMySql(srv);
    Form1->SQLS2->trigger();
    Form6->Memo1->setPlainText("select sleep(1) as s");
    const Seen seen = during([&] { QTest::mouseClick(Form6->Button1, Qt::LeftButton); },
                             [&] { QTest::mouseClick(Form6->Button1, Qt::LeftButton); });
    expectAliveAndAlone(seen);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.last().text.toStdString();
    EXPECT_EQ(band(2), QStringLiteral(" 共找到记录：(1)"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("0"));

    // A statement executed without rows: the refresh and the message follow the work, once.
    Form6->Memo1->setPlainText("do sleep(1)");
    expectAliveAndAlone(during([&] { QTest::mouseClick(Form6->Button1, Qt::LeftButton); },
                               [&] { QTest::keyClick(Form6->Memo1, Qt::Key_Return); }));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("执行do sleep(1)\r\n成功"));
    EXPECT_EQ(band(2), QStringLiteral("请选择数据表"));
    EXPECT_FALSE(Form1->ListBox1->findItems(t, Qt::MatchExactly).isEmpty());
    EXPECT_FALSE(Form1->ADOQuery1->Active());
    execOn(srv.connectionString(), {"drop table " + t});
}
