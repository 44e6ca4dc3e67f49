// The grid driven by keys and clicks as a user drives it, on a single-file database and on
// MariaDB; every case reads the table back through a connection of its own.
#include "AssistantFixture.h"
#include <QApplication>
#include <QItemSelectionModel>
#include <QTest>

using namespace assistant_test;
using Nav = ui::DBNavigator;

namespace {

class GridTypingTest : public AssistantTest, public ::testing::WithParamInterface<const char *> {
protected:
    bool onMySql() const { return QString::fromLatin1(GetParam()) == QLatin1String("MariaDB"); }

    // users: 1 Bob, 2 Ann, 3 Tom, keyed by ID.
    void openUsers() {
        if (onMySql()) {
            auto srv = QM_REQUIRE_MYSQL();
            table = "gs_users_" + pidSuffix();
            cs = srv.connectionString();
            execOn(cs, {"drop table if exists " + table,
                        "create table " + table + " (ID int primary key, Name varchar(20))",
                        "insert into " + table + " values (1, 'Bob'), (2, 'Ann'), (3, 'Tom')"});
            dropAtEnd = true;
            connectMySql(srv);
        } else {
            table = "users";
            const QString path = makeSingleFileDb({"create table users (ID integer primary key, Name text)",
                                                   "insert into users values (1, 'Bob')",
                                                   "insert into users values (2, 'Ann')",
                                                   "insert into users values (3, 'Tom')"});
            cs = assistant::fillJetConnectionFormat(path, "");
            connectSingleFile(path);
        }
        ASSERT_TRUE(openTable(table));
        ASSERT_TRUE(boxes.shown.isEmpty());
        ASSERT_EQ(gridRows(), 3);
        // Window activations still queued from the connect dialog come first.
        QTest::qWait(50);
        Form1->activateWindow();
        QApplication::setActiveWindow(Form1);
        grid()->setFocus();
    }
    void TearDown() override {
        AssistantTest::TearDown();
        if (dropAtEnd)
            execOn(cs, {"drop table " + table});
    }

    QStringList users() { return readRows(cs, "select ID, Name from " + table + " order by ID"); }
    QWidget *focused() const {
        QWidget *w = QApplication::focusWidget();
        return w ? w : grid();
    }
    void type(const QString &text) {
        for (QChar c : text)
            QTest::keyClick(focused(), c.toLatin1());
    }
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(focused(), key, mods); }
    void clickCell(int row, int col) {
        const QRect r = grid()->cellRect(row, col);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
    }
    QList<qint64> selectedRows() const { return grid()->selectedRows(); }
    std::string lastBox() const { return boxes.shown.isEmpty() ? std::string() : boxes.last().text.toStdString(); }

    QString table, cs;
    bool dropAtEnd = false;
};

} // namespace

TEST_P(GridTypingTest, TabOutOfTheLastRowGoesOnIntoANewRow) {
    openUsers();
    if (IsSkipped() || HasFatalFailure())
        return;
    clickCell(2, 0);
    press(Qt::Key_Down);   // a new row after the last
    ASSERT_EQ(gridRows(), 4);
    type("10");
    press(Qt::Key_Tab);
    type("Ten");
    press(Qt::Key_Tab);
    type("11");
    press(Qt::Key_Tab);
    type("Eleven");
    press(Qt::Key_Tab);
    EXPECT_TRUE(boxes.shown.isEmpty()) << lastBox();
    EXPECT_EQ(users(), (QStringList{"1|Bob", "2|Ann", "3|Tom", "10|Ten", "11|Eleven"}));
    // The cursor waits in a fresh row after them, never back at the top.
    EXPECT_EQ(Form1->DataSource1->state(), ui::DataSource::Insert);
    EXPECT_EQ(grid()->currentRow(), gridRows() - 1);
    EXPECT_EQ(grid()->currentColumn(), 0);

    // Tab in the last cell of an inner row goes to the next row's first cell; Shift+Tab in the
    // very first cell stays there.
    press(Qt::Key_Escape);
    clickCell(0, 1);
    press(Qt::Key_Tab);
    EXPECT_EQ(grid()->currentRow(), 1);
    EXPECT_EQ(grid()->currentColumn(), 0);
    clickCell(0, 0);
    press(Qt::Key_Backtab);
    EXPECT_EQ(grid()->currentRow(), 0);
    EXPECT_EQ(grid()->currentColumn(), 0);
    EXPECT_EQ(users(), (QStringList{"1|Bob", "2|Ann", "3|Tom", "10|Ten", "11|Eleven"}));
}

TEST_P(GridTypingTest, AfterAFailedPostTheHighlightedRowIsTheCurrentRow) {
    openUsers();
    if (IsSkipped() || HasFatalFailure())
        return;
    clickCell(2, 0);
    type("1");             // Tom's key becomes Bob's
    press(Qt::Key_Up);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.last().icon, ui::Icon::Error);
    EXPECT_EQ(grid()->currentRow(), 2);
    EXPECT_EQ(selectedRows(), QList<qint64>{2});
    navigate(Nav::nbCancel);
    QApplication::processEvents();
    EXPECT_EQ(Form1->DataSource1->currentRow(), 2);
    EXPECT_EQ(grid()->currentRow(), 2);
    EXPECT_EQ(selectedRows(), QList<qint64>{2});
    EXPECT_EQ(cell(2, 0), QStringLiteral("3"));
    // The delete removes the row the user sees selected.
    boxes.script = {ui::Answer::Ok};
    navigate(Nav::nbDelete);
    EXPECT_EQ(users(), (QStringList{"1|Bob", "2|Ann"}));
}

TEST_P(GridTypingTest, ClosingTheWindowPostsThePendingEdit) {
    openUsers();
    if (IsSkipped() || HasFatalFailure())
        return;
    // Refused: the error, the window stays with what was typed.
    clickCell(2, 0);
    type("2");
    EXPECT_FALSE(Form1->close());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_EQ(Form1->DataSource1->state(), ui::DataSource::Edit);
    EXPECT_EQ(cell(2, 0), QStringLiteral("2"));
    EXPECT_EQ(users(), (QStringList{"1|Bob", "2|Ann", "3|Tom"}));
    navigate(Nav::nbCancel);
    // Accepted: the edit still in the cell's editor reaches the table.
    clickCell(0, 1);
    type("Bobby");
    EXPECT_TRUE(Form1->close());
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(users(), (QStringList{"1|Bobby", "2|Ann", "3|Tom"}));
}

TEST_P(GridTypingTest, TypingStartsTheEditAndNoKeystrokeIsLost) {
    openUsers();
    if (IsSkipped() || HasFatalFailure())
        return;
    Nav *nav = Form1->DBNavigator1;
    clickCell(1, 1);
    EXPECT_FALSE(nav->button(Nav::nbPost)->isEnabled());
    type("X");
    EXPECT_TRUE(nav->button(Nav::nbPost)->isEnabled());
    EXPECT_TRUE(nav->button(Nav::nbCancel)->isEnabled());
    navigate(Nav::nbCancel);
    EXPECT_FALSE(nav->button(Nav::nbPost)->isEnabled());
    EXPECT_EQ(cell(1, 1), QStringLiteral("Ann"));

    // A click on the current cell, typing at once, then more after the double-click time.
    QTest::qWait(50);
    clickCell(1, 1);
    type("XY");
    QTest::qWait(QApplication::doubleClickInterval() + 150);
    type("Z");
    navigate(Nav::nbPost);
    EXPECT_TRUE(boxes.shown.isEmpty()) << lastBox();
    const QStringList now = users();
    ASSERT_EQ(now.size(), 3);
    EXPECT_TRUE(now[1].startsWith("2|") && now[1].endsWith("XYZ")) << now[1].toStdString();
}

TEST_P(GridTypingTest, InsertPutsTheNewRowBeforeTheCurrentOne) {
    openUsers();
    if (IsSkipped() || HasFatalFailure())
        return;
    clickCell(1, 0);
    navigate(Nav::nbInsert);
    ASSERT_EQ(gridRows(), 4);
    EXPECT_EQ(grid()->currentRow(), 1);
    EXPECT_EQ(cell(0, 1), QStringLiteral("Bob"));
    EXPECT_EQ(cell(1, 1), QString());
    EXPECT_EQ(cell(2, 1), QStringLiteral("Ann"));
    EXPECT_EQ(cell(3, 1), QStringLiteral("Tom"));
    // Cancelled, Ann is current again.
    navigate(Nav::nbCancel);
    EXPECT_EQ(gridRows(), 3);
    EXPECT_EQ(grid()->currentRow(), 1);
    EXPECT_EQ(selectedRows(), QList<qint64>{1});

    navigate(Nav::nbInsert);
    type("5");
    press(Qt::Key_Tab);
    type("Five");
    // Down from the new row posts it and lands on the row that was shown below it.
    press(Qt::Key_Down);
    EXPECT_TRUE(boxes.shown.isEmpty()) << lastBox();
    EXPECT_EQ(users(), (QStringList{"1|Bob", "2|Ann", "3|Tom", "5|Five"}));
    EXPECT_EQ(cell(grid()->currentRow(), 1), QStringLiteral("Ann"));
    EXPECT_EQ(Form1->DataSource1->currentRow(), grid()->currentRow());
}

INSTANTIATE_TEST_SUITE_P(Backends, GridTypingTest, ::testing::Values("SingleFile", "MariaDB"),
                         [](const auto &info) { return std::string(info.param); });
