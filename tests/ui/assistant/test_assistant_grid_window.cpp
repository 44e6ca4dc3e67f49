// The grid on a table far longer than the screen: the view holds only the rows on screen, the
// grid's own bar covers the whole table, and every way of moving about lands on the table's right
// row with its own texts shown, also while the table is still being counted.
#include "AssistantFixture.h"
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

using namespace assistant_test;

namespace {

constexpr int kRows = 3000;

class GridWindowTest : public AssistantTest {
protected:
    void SetUp() override {
        AssistantTest::SetUp();
        Form1->resize(800, 500);
        path = makeSingleFileDb({"create table big (id integer primary key, name text)",
                                 QStringLiteral("insert into big with recursive n(i) as (select 1 union all select i + 1 "
                                                "from n where i < %1) select i, 'name ' || i from n")
                                     .arg(kRows),
                                 "create table small (id integer primary key)"});
        cs = assistant::fillJetConnectionFormat(path, "");
        connectSingleFile(path);
        ASSERT_TRUE(boxes.shown.isEmpty());
    }
    void TearDown() override {
        db::Dataset::holdCountsForTests(false);
        AssistantTest::TearDown();
    }
    // The big table, its count in.
    void openCounted() {
        ASSERT_TRUE(openTable("big"));
        Form1->DataSource1->DataSet()->RecordCount();
        ASSERT_EQ(gridRows(), kRows);
        QTest::qWait(20);
        Form1->activateWindow();
        QApplication::setActiveWindow(Form1);
        grid()->setFocus();
    }
    QScrollBar *bar() const { return grid()->rowScrollBar(); }
    // The text the screen shows for a row of the table; empty when it is not on screen.
    QString shown(qint64 row, int col) const {
        const int r = int(row - grid()->topRow());
        if (r < 0 || r >= grid()->model()->rowCount())
            return {};
        return grid()->model()->index(r, col).data().toString();
    }
    static QString name(qint64 row) { return QStringLiteral("name %1").arg(row + 1); }
    // Only the rows on screen are in the view, never one per row of the table.
    void expectWindowOnly() const {
        const int rows = grid()->model()->rowCount();
        EXPECT_LE(rows, grid()->visibleRows() + 1);
        EXPECT_EQ(grid()->verticalHeader()->count(), rows);
    }
    void wheel(int notches) {
        const QPoint at = grid()->viewport()->rect().center();
        QWheelEvent e(at, grid()->viewport()->mapToGlobal(at), {}, QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid()->viewport(), &e);
    }
    void type(const QString &text) {
        for (QChar c : text) {
            QWidget *w = QApplication::focusWidget();
            QTest::keyClick(w ? w : grid(), c.toLatin1());
        }
    }
    void dragBarTo(int value) {
        bar()->setSliderDown(true);
        bar()->setValue(value);
        bar()->setSliderDown(false);
    }
    QString path, cs;
};

} // namespace

TEST_F(GridWindowTest, EveryMoveLandsOnTheTablesRowWithItsTexts) {
    openCounted();
    const int fit = grid()->visibleRows();
    ASSERT_GT(fit, 5);
    EXPECT_EQ(bar()->maximum() + bar()->pageStep(), kRows);
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_FALSE(grid()->verticalScrollBar()->isVisible());
    expectWindowOnly();
    EXPECT_EQ(grid()->currentRow(), 0);
    EXPECT_EQ(grid()->selectedRows(), QList<qint64>{0});

    const int lines = QApplication::wheelScrollLines();
    struct Move {
        const char *what;
        std::function<void()> act;
        qint64 current;   // the source's current row after it
        qint64 top;       // the first row on screen after it
    } moves[] = {
        {"wheel down", [&] { wheel(-2); }, 0, 2 * lines},
        {"Down from a row scrolled away brings it back", [&] { QTest::keyClick(grid(), Qt::Key_Down); }, 1, 1},
        {"PageDown", [&] { QTest::keyClick(grid(), Qt::Key_PageDown); }, 1 + fit, 1 + fit},
        {"Down at the bottom of the screen", [&] {
             grid()->setCurrentCell(grid()->topRow() + fit - 1, 1);
             QTest::keyClick(grid(), Qt::Key_Down);
         }, 1 + 2 * fit, 2 + fit},
        {"Ctrl+End", [&] { QTest::keyClick(grid(), Qt::Key_End, Qt::ControlModifier); }, kRows - 1, kRows - fit},
        {"PageUp", [&] { QTest::keyClick(grid(), Qt::Key_PageUp); }, kRows - 1 - fit, kRows - 2 * fit},
        {"Up at the top of the screen", [&] {
             grid()->setCurrentCell(grid()->topRow(), 1);
             QTest::keyClick(grid(), Qt::Key_Up);
         }, kRows - 2 * fit - 1, kRows - 2 * fit - 1},
        {"bar dragged", [&] { dragBarTo(1500); }, kRows - 2 * fit - 1, 1500},
        {"click on a row", [&] {
             QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->cellRect(1503, 0).center());
         }, 1503, 1500},
        {"wheel up past the start", [&] { wheel(2000 / lines); }, 1503, 0},
        {"End on a row scrolled away brings it back", [&] { QTest::keyClick(grid(), Qt::Key_End); }, 1503, 1504 - fit},
        {"Ctrl+Home", [&] { QTest::keyClick(grid(), Qt::Key_Home, Qt::ControlModifier); }, 0, 0},
        {"bar to its end", [&] { bar()->triggerAction(QAbstractSlider::SliderToMaximum); }, 0, kRows - fit},
    };
    for (const Move &m : moves) {
        SCOPED_TRACE(m.what);
        m.act();
        EXPECT_EQ(Form1->DataSource1->currentRow(), m.current);
        EXPECT_EQ(grid()->topRow(), m.top);
        EXPECT_EQ(bar()->value(), m.top);
        EXPECT_EQ(shown(m.top, 1), name(m.top));
        EXPECT_EQ(shown(m.top + fit - 1, 1), name(m.top + fit - 1));
        // The highlighted row is the current one whenever it is on screen.
        const bool onScreen = m.current >= m.top && m.current < m.top + grid()->model()->rowCount();
        EXPECT_EQ(grid()->currentRow(), onScreen ? m.current : -1);
        if (onScreen) {
            EXPECT_EQ(grid()->selectedRows(), QList<qint64>{m.current});
        }
        expectWindowOnly();
    }
    EXPECT_TRUE(boxes.shown.isEmpty());

    // A taller window shows more rows, still only those.
    Form1->resize(800, 900);
    QApplication::processEvents();
    EXPECT_GT(grid()->visibleRows(), fit);
    EXPECT_EQ(bar()->maximum() + bar()->pageStep(), kRows);
    EXPECT_EQ(grid()->topRow(), kRows - grid()->visibleRows());
    EXPECT_EQ(shown(kRows - 1, 1), name(kRows - 1));
    expectWindowOnly();
    QTest::keyClick(grid(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid()->model()->rowCount(), grid()->visibleRows() + 1);

    // Shift+click selects from the row clicked before, however far the rows moved in between,
    // and the rows stay selected while they are out of view.
    const qint64 anchor = grid()->topRow() + 1;
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->cellRect(anchor, 0).center());
    wheel(-(grid()->visibleRows() / lines + 10));
    const qint64 to = grid()->topRow() + 2;
    ASSERT_GT(to, anchor + grid()->visibleRows());
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::ShiftModifier, grid()->cellRect(to, 0).center());
    QList<qint64> range;
    for (qint64 r = anchor; r <= to; ++r)
        range << r;
    EXPECT_EQ(Form1->DataSource1->currentRow(), to);
    EXPECT_EQ(grid()->selectedRows(), range);
    wheel(5);
    wheel(-5);
    EXPECT_EQ(grid()->selectedRows(), range);
    EXPECT_EQ(grid()->selectionModel()->selectedRows().size(), 3);   // those on screen: to - 2 .. to
    wheel(-50);
    EXPECT_EQ(grid()->selectionModel()->selectedRows().size(), 0);
    EXPECT_EQ(grid()->selectedRows(), range);
}

// A selection dragged past the bottom or top edge moves the rows and takes them in, from the row
// pressed on to the edge row, which becomes current.
TEST_F(GridWindowTest, ASelectionDraggedPastTheEdgeMovesTheRows) {
    openCounted();
    const int fit = grid()->visibleRows();
    QWidget *vp = grid()->viewport();
    const auto moveHeld = [&](QPoint to) {
        QMouseEvent e(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    const int x = grid()->cellRect(2, 0).center().x();

    QTest::mousePress(vp, Qt::LeftButton, {}, grid()->cellRect(2, 0).center());
    moveHeld(QPoint(x, vp->height() - 2));
    moveHeld(QPoint(x, vp->height() + 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid()->topRow() >= 5; }, 5000));
    moveHeld(QPoint(x, vp->height() / 2));   // back inside: the rows stay
    const qint64 top = grid()->topRow();
    QTest::qWait(150);
    EXPECT_EQ(grid()->topRow(), top);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(x, vp->height() / 2));
    const qint64 current = grid()->currentRow();
    EXPECT_GE(current, top + fit / 2 - 1);
    EXPECT_EQ(Form1->DataSource1->currentRow(), current);
    QList<qint64> expected;
    for (qint64 r = 2; r <= current; ++r)
        expected << r;
    EXPECT_EQ(grid()->selectedRows(), expected);
    expectWindowOnly();

    // And upwards, from deep in the table.
    grid()->scrollToRow(1500);
    grid()->setCurrentCell(grid()->topRow() + 1, 0);
    const qint64 pressed = grid()->topRow() + 1;
    QTest::mousePress(vp, Qt::LeftButton, {}, grid()->cellRect(pressed, 0).center());
    moveHeld(QPoint(x, -10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid()->topRow() <= pressed - 6; }, 5000));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(x, -10));
    const qint64 stopped = grid()->topRow();
    QTest::qWait(150);
    EXPECT_EQ(grid()->topRow(), stopped);   // the release ends it
    EXPECT_EQ(grid()->currentRow(), stopped);
    ASSERT_FALSE(grid()->selectedRows().isEmpty());
    EXPECT_EQ(grid()->selectedRows().first(), stopped);
    EXPECT_EQ(grid()->selectedRows().last(), pressed);
    EXPECT_EQ(grid()->cellText(stopped, 1), name(stopped));
}

TEST_F(GridWindowTest, AnEditScrolledAwayAndBackPostsToItsOwnRow) {
    openCounted();
    // Typed into a cell's editor, which stays open while the rows move under it.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->cellRect(3, 1).center());
    type("typed");
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid());
    EXPECT_EQ(Form1->DataSource1->state(), ui::DataSource::Edit);
    dragBarTo(2000);
    EXPECT_TRUE(editor->isHidden());   // closed, its text kept in the row's buffer
    EXPECT_EQ(shown(2003, 1), name(2003));
    EXPECT_EQ(grid()->cellText(3, 1), QStringLiteral("typed"));
    // Typing while the row in edit is off screen goes to that row, which comes back into view.
    type("X");
    EXPECT_EQ(grid()->currentRow(), 3);
    auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("X"));
    QTest::keyClick(line, Qt::Key_End);
    type("Y");
    wheel(-100);
    EXPECT_EQ(grid()->cellText(3, 1), QStringLiteral("XY"));
    wheel(100);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(readRows(cs, "select name from big where id in (4, 2004) order by id"),
              (QStringList{name(3), name(2003)}));   // nothing posted yet
    // Leaving the row posts it.
    QTest::keyClick(grid(), Qt::Key_Down);
    EXPECT_TRUE(boxes.shown.isEmpty()) << (boxes.shown.isEmpty() ? "" : boxes.last().text.toStdString());
    EXPECT_EQ(readRows(cs, "select id from big where name not like 'name %'"), QStringList{"4"});
    EXPECT_EQ(readRows(cs, "select name from big where id = 4"), QStringList{"XY"});

    // An edit made through the helpers, far down, reaches its row too.
    ASSERT_TRUE(grid()->setCellText(2750, 1, "far"));
    QTest::keyClick(grid(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(readRows(cs, "select id from big where name = 'far'"), QStringList{"2751"});
    EXPECT_EQ(grid()->cellText(2750, 1), QStringLiteral("far"));
}

TEST_F(GridWindowTest, TheEndWhileTheCountRunsIsTheTablesLastRow) {
    db::Dataset::holdCountsForTests(true);
    ASSERT_TRUE(openTable("big"));
    db::Dataset *ds = Form1->DataSource1->DataSet();
    ASSERT_FALSE(ds->countKnown());
    ASSERT_LT(gridRows(), kRows);   // the rows read so far
    EXPECT_EQ(bar()->maximum() + bar()->pageStep(), gridRows());

    // The count is let go while the grid waits for it: the window keeps handling events, with
    // the wait cursor.
    bool waitCursor = false;
    QTimer::singleShot(200, [&] {
        waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        db::Dataset::holdCountsForTests(false);
    });
    QTest::keyClick(grid(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(waitCursor);
    EXPECT_TRUE(ds->countKnown());
    EXPECT_EQ(Form1->DataSource1->currentRow(), kRows - 1);
    EXPECT_EQ(grid()->currentRow(), kRows - 1);
    EXPECT_EQ(bar()->maximum() + bar()->pageStep(), kRows);
    EXPECT_EQ(shown(kRows - 1, 1), name(kRows - 1));

    // The bar's thumb dragged to its end shows the table's last rows; the current row stays.
    db::Dataset::holdCountsForTests(true);
    ASSERT_TRUE(openTable("small"));
    ASSERT_TRUE(openTable("big"));
    ASSERT_FALSE(Form1->DataSource1->DataSet()->countKnown());
    QTimer::singleShot(200, [] { db::Dataset::holdCountsForTests(false); });
    dragBarTo(bar()->maximum());
    EXPECT_EQ(grid()->topRow() + grid()->visibleRows(), kRows);
    EXPECT_EQ(shown(kRows - 1, 1), name(kRows - 1));
    EXPECT_EQ(Form1->DataSource1->currentRow(), 0);
    expectWindowOnly();

    // Down and Tab on the last row read so far go on to the next row of the table, not into a
    // new row after its end.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Tab}) {
        SCOPED_TRACE(key == Qt::Key_Down ? "Down" : "Tab");
        db::Dataset::holdCountsForTests(true);
        ASSERT_TRUE(openTable("small"));
        ASSERT_TRUE(openTable("big"));
        ASSERT_FALSE(Form1->DataSource1->DataSet()->countKnown());
        const qint64 last = gridRows() - 1;
        ASSERT_TRUE(grid()->setCurrentCell(last, key == Qt::Key_Tab ? 1 : 0));
        QTimer::singleShot(200, [] { db::Dataset::holdCountsForTests(false); });
        QTest::keyClick(grid(), key);
        EXPECT_EQ(Form1->DataSource1->state(), ui::DataSource::Browse);
        EXPECT_EQ(Form1->DataSource1->currentRow(), last + 1);
        EXPECT_EQ(grid()->currentRow(), last + 1);
        EXPECT_EQ(gridRows(), kRows);
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(readRows(cs, "select count(*) from big"), QStringList{QString::number(kRows)});
}

TEST_F(GridWindowTest, InsertAFailedPostAndDeleteDeepInTheTable) {
    openCounted();
    ASSERT_TRUE(grid()->setCurrentCell(2500, 1));
    QTest::keyClick(grid(), Qt::Key_Insert);
    EXPECT_EQ(Form1->DataSource1->state(), ui::DataSource::Insert);
    EXPECT_EQ(grid()->currentRow(), 2500);
    EXPECT_EQ(gridRows(), kRows + 1);
    EXPECT_EQ(shown(2500, 1), QString());
    EXPECT_EQ(shown(2501, 1), name(2500));   // the rows below one place down
    expectWindowOnly();

    // A key the table has already: the post is refused, the grid stays on the new row.
    ASSERT_TRUE(grid()->setCellText(2500, 0, "1"));
    ASSERT_TRUE(grid()->setCellText(2500, 1, "new"));
    QTest::keyClick(grid(), Qt::Key_Down);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(Form1->DataSource1->state(), ui::DataSource::Insert);
    EXPECT_EQ(Form1->DataSource1->currentRow(), 2500);
    EXPECT_EQ(grid()->currentRow(), 2500);
    EXPECT_EQ(grid()->selectedRows(), QList<qint64>{2500});
    EXPECT_EQ(shown(2500, 1), QStringLiteral("new"));

    // Mended, Down posts it and lands on the row that was shown below it.
    ASSERT_TRUE(grid()->setCellText(2500, 0, "9999"));
    QTest::keyClick(grid(), Qt::Key_Down);
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(readRows(cs, "select name from big where id = 9999"), QStringList{"new"});
    EXPECT_EQ(Form1->DataSource1->currentRow(), 2500);
    EXPECT_EQ(grid()->currentRow(), 2500);
    EXPECT_EQ(shown(2500, 1), name(2500));

    // Ctrl+Delete removes the highlighted row and no other.
    boxes.script = {ui::Answer::Ok};
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(readRows(cs, "select count(*) from big where id = 2501"), QStringList{"0"});
    EXPECT_EQ(readRows(cs, "select count(*) from big"), QStringList{QString::number(kRows)});
    EXPECT_EQ(Form1->DataSource1->currentRow(), 2500);
    EXPECT_EQ(shown(2500, 1), name(2501));
    expectWindowOnly();
}
