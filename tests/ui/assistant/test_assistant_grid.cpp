// The editable grid and the navigator: edits, inserts and deletes reach the database and read
// back; what the database refuses is reported and nothing typed is lost.
#include "AssistantFixture.h"
#include <QApplication>
#include <QTest>

using namespace assistant_test;
using Nav = ui::DBNavigator;

namespace {

class GridTest : public AssistantTest {
protected:
    // Order matters: cs must be derived from path before rows() can read anything, and the table
    // is opened only after the form is connected to that same file.
    void open(const QStringList &statements, const QString &table) {
        path = makeSingleFileDb(statements);
        cs = assistant::fillJetConnectionFormat(path, "");
        connectSingleFile(path);
        ASSERT_TRUE(openTable(table));
        // Connecting and opening must raise no message box, so each test counts boxes from zero.
        ASSERT_TRUE(boxes.shown.isEmpty());
    }
    // Reads back through the connection string rather than the grid, so a check sees what the
    // database holds, not what the grid buffers.
    QStringList rows(const QString &sql) { return readRows(cs, sql); }
    QString path, cs;
};

// Ids 1 to 3; name is NOT NULL and age must be at least 0, which is what the refusal tests lean
// on; the third name is non-ASCII text that must round-trip unchanged.
const QStringList kPeople = {
    "create table people (id integer primary key, name text not null, age integer check (age >= 0))",
    "insert into people values (1, 'ann', 30)",
    "insert into people values (2, 'bob', 40)",
    "insert into people values (3, '老王', 50)",
};

} // namespace

TEST_F(GridTest, EditPostsWhenTheRowIsLeft) {
    open(kPeople, "people");
    ASSERT_TRUE(grid()->setCellText(0, 1, "anna"));
    EXPECT_EQ(Form1->DataSource1->state(), ui::DataSource::Edit);
    // The edit sits only in the row's buffer while the row stays current.
    EXPECT_EQ(rows("select name from people where id = 1"), QStringList{"ann"});   // not yet
    // Moving to another row is what posts row 0 and returns the source to Browse.
    grid()->setCurrentCell(2, 1);                      // leave the row
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(Form1->DataSource1->state(), ui::DataSource::Browse);
    EXPECT_EQ(rows("select name from people where id = 1"), QStringList{"anna"});
    EXPECT_EQ(cell(0, 1), QStringLiteral("anna"));

    // Through the keyboard: type into a cell, Enter, then Down.
    QApplication::setActiveWindow(Form1);
    grid()->setFocus();
    grid()->setCurrentCell(1, 2);
    // F2 opens the cell's editor, which then holds focus, so further keys go to it rather than to
    // the grid.
    QTest::keyClick(grid(), Qt::Key_F2);                     // the cell's editor
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid());
    // Ctrl+A selects the existing 40, so the typed 41 replaces it instead of being appended.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "41");
    // Return hands the editor's text to the row; the Down that follows leaves row 1, and that is
    // what posts it.
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(grid(), Qt::Key_Down);
    EXPECT_TRUE(boxes.shown.isEmpty()) << (boxes.shown.isEmpty() ? "" : boxes.last().text.toStdString());
    EXPECT_EQ(rows("select age from people where id = 2"), QStringList{"41"});

    // The navigator's edit, post and cancel.
    grid()->setCellText(2, 1, "老李");
    // Cancel drops the buffered edit and the cell shows the stored value again.
    navigate(Nav::nbCancel);
    EXPECT_EQ(cell(2, 1), QStringLiteral("老王"));
    grid()->setCellText(2, 1, "老李");
    navigate(Nav::nbPost);
    EXPECT_EQ(rows("select name from people where id = 3"), QStringList{"老李"});
}

TEST_F(GridTest, RefusedValueKeepsTheRowInEdit) {
    open(kPeople, "people");
    ASSERT_TRUE(grid()->setCellText(1, 2, "-5"));
    // Leaving row 1 tries the post; age -5 fails the CHECK, so exactly one Error box appears and
    // the move does not happen.
    grid()->setCurrentCell(0, 0);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.last().icon, ui::Icon::Error);
    EXPECT_TRUE(boxes.last().text.contains("CHECK", Qt::CaseInsensitive)) << boxes.last().text.toStdString();
    // Still on the row, still in edit, with what was typed.
    EXPECT_EQ(grid()->currentRow(), 1);
    EXPECT_EQ(Form1->DataSource1->state(), ui::DataSource::Edit);
    EXPECT_EQ(cell(1, 2), QStringLiteral("-5"));
    EXPECT_EQ(rows("select age from people where id = 2"), QStringList{"40"});
    // Mended, it posts.
    grid()->setCellText(1, 2, "45");
    navigate(Nav::nbPost);
    // The count stays at 1 because a post that succeeds shows no box.
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(rows("select age from people where id = 2"), QStringList{"45"});

    // A NULL into a NOT NULL column, then a table click: the post is refused and the click stops.
    boxes.clear();
    grid()->setCellText(0, 1, "");
    Form1->ListBox1->setCurrentRow(-1);
    openTable("people");
    // The refusal stops the reopen: the source stays in Edit and the stored name is unchanged.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(Form1->DataSource1->state(), ui::DataSource::Edit);
    EXPECT_EQ(rows("select name from people where id = 1"), QStringList{"ann"});
}

TEST_F(GridTest, InsertAddsBeforeTheCurrentRowAndEmptyNewRowIsDropped) {
    open(kPeople, "people");
    // The new row takes the current index 0 and pushes the others down, so there are 4 rows with
    // ann now at index 1.
    navigate(Nav::nbInsert);
    EXPECT_EQ(gridRows(), 4);
    EXPECT_EQ(grid()->currentRow(), 0);
    EXPECT_EQ(cell(1, 1), QStringLiteral("ann"));
    // Left untouched, it goes away; the row clicked (bob, shown one place down) is current.
    grid()->setCurrentCell(2, 0);
    EXPECT_EQ(gridRows(), 3);
    EXPECT_EQ(grid()->currentRow(), 1);
    EXPECT_EQ(cell(1, 1), QStringLiteral("bob"));
    EXPECT_TRUE(boxes.shown.isEmpty());

    // Down on the last row appends one too.
    grid()->setFocus();
    grid()->setCurrentCell(2, 1);
    // Down from the last of 3 rows appends a fourth row and puts the source in Insert.
    QTest::keyClick(grid(), Qt::Key_Down);
    EXPECT_EQ(gridRows(), 4);
    EXPECT_EQ(Form1->DataSource1->state(), ui::DataSource::Insert);
    grid()->setCellText(3, 0, "10");
    grid()->setCellText(3, 1, "新人");
    grid()->setCellText(3, 2, "20");
    // Leaving the new row posts it; id 10 sorts after the existing rows, both in the read-back and
    // in the grid at index 3.
    grid()->setCurrentCell(0, 0);
    EXPECT_TRUE(boxes.shown.isEmpty()) << (boxes.shown.isEmpty() ? "" : boxes.last().text.toStdString());
    EXPECT_EQ(rows("select id, name, age from people order by id"),
              (QStringList{"1|ann|30", "2|bob|40", "3|老王|50", "10|新人|20"}));
    EXPECT_EQ(gridRows(), 4);
    EXPECT_EQ(cell(3, 1), QStringLiteral("新人"));

    // An insert the database refuses (no name) stays in place with its values.
    navigate(Nav::nbInsert);
    ASSERT_EQ(grid()->currentRow(), 0);
    // Only age is given, so name stays NULL and the NOT NULL rule refuses the post.
    grid()->setCellText(0, 2, "5");
    navigate(Nav::nbPost);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(Form1->DataSource1->state(), ui::DataSource::Insert);
    // After the refusal the typed value and the shifted rows below are kept, with ann still at
    // index 1.
    EXPECT_EQ(cell(0, 2), QStringLiteral("5"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("ann"));
    grid()->setCellText(0, 1, "later");
    navigate(Nav::nbPost);
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(rows("select count(*) from people where name = 'later' and age = 5"), QStringList{"1"});
}

TEST_F(GridTest, SearchResultIsEditable) {
    open(kPeople, "people");
    // The search narrows the grid to a single row, bob, and that filtered row must still post by
    // its key to id 2.
    search("name", "b");
    ASSERT_EQ(gridRows(), 1);
    grid()->setCellText(0, 2, "44");
    navigate(Nav::nbPost);
    EXPECT_TRUE(boxes.shown.isEmpty()) << (boxes.shown.isEmpty() ? "" : boxes.last().text.toStdString());
    EXPECT_EQ(rows("select age from people where id = 2"), QStringList{"44"});
}

TEST_F(GridTest, DeleteAsksFirst) {
    open(kPeople, "people");
    grid()->setCurrentCell(1, 0);
    // boxes.script supplies the answer to the next question; here Cancel, so nothing is deleted.
    boxes.script = {ui::Answer::Cancel};
    navigate(Nav::nbDelete);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.last().buttons, ui::Buttons::OkCancel);
    EXPECT_EQ(rows("select count(*) from people"), QStringList{"3"});
    boxes.script = {ui::Answer::Ok};
    navigate(Nav::nbDelete);
    // Row index 1 (id 2) goes, and 老王 moves up to index 1.
    EXPECT_EQ(rows("select id from people order by id"), (QStringList{"1", "3"}));
    EXPECT_EQ(gridRows(), 2);
    EXPECT_EQ(cell(1, 1), QStringLiteral("老王"));
    // Ctrl+Delete in the grid.
    boxes.script = {ui::Answer::Ok};
    grid()->setFocus();
    grid()->setCurrentCell(0, 0);
    // Ctrl+Delete asks the same question, answered Ok, and removes row 0 (id 1), leaving only id
    // 3.
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(rows("select id from people"), QStringList{"3"});
}

TEST_F(GridTest, TableWithoutKeyEditsOnlyTheRowEdited) {
    // The single-file engine tells identical rows apart by their row id.
    open({"create table dup (a text, b integer)", "insert into dup values ('same', 1)",
          "insert into dup values ('same', 1)", "insert into dup values ('other', 2)"},
         "dup");
    // Rows 0 and 1 are identical, so both the update and the delete must touch only row 1, which
    // is checked in rowid order.
    grid()->setCellText(1, 0, "changed");
    navigate(Nav::nbPost);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(rows("select a, b from dup order by rowid"), (QStringList{"same|1", "changed|1", "other|2"}));
    boxes.script = {ui::Answer::Ok};
    navigate(Nav::nbDelete);
    EXPECT_EQ(rows("select a, b from dup order by rowid"), (QStringList{"same|1", "other|2"}));
}

TEST_F(GridTest, MySqlTableWithoutKeyRefusesEditOfIdenticalRows) {
    auto srv = QM_REQUIRE_MYSQL();
    const QString t = "asst_dup_" + pidSuffix();
    const QString my = srv.connectionString();
    execOn(my, {"drop table if exists " + t, "create table " + t + " (a varchar(10), b int)",
                "insert into " + t + " values ('same', 1), ('same', 1), ('other', 2)"});
    connectMySql(srv);
    ASSERT_TRUE(openTable(t));
    grid()->setCellText(0, 0, "changed");
    // Leaving row 0 tries the post; MySQL has no row id to tell it from the identical row 1, so
    // the post is refused with an Error and the database keeps all three rows.
    grid()->setCurrentCell(2, 0);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.last().icon, ui::Icon::Error);
    EXPECT_FALSE(boxes.last().text.isEmpty());
    EXPECT_EQ(grid()->currentRow(), 0);
    EXPECT_EQ(cell(0, 0), QStringLiteral("changed"));   // what was typed is still there
    EXPECT_EQ(readRows(my, "select a, b from " + t + " order by a"), (QStringList{"other|2", "same|1", "same|1"}));
    // Cancel first, so the delete starts from Browse; its question is answered Ok, then the same
    // ambiguity refuses it: two boxes, and the count stays 3.
    navigate(Nav::nbCancel);
    boxes.clear();
    boxes.script = {ui::Answer::Ok};
    navigate(Nav::nbDelete);
    EXPECT_EQ(boxes.shown.size(), 2);   // the question, then the refusal
    EXPECT_EQ(readRows(my, "select count(*) from " + t), QStringList{"3"});
    // The row that is unique can be edited.
    boxes.clear();
    // Row 2 ('other', 2) matches only itself, so its update posts with no box.
    grid()->setCellText(2, 0, "edited");
    navigate(Nav::nbPost);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(readRows(my, "select a from " + t + " where b = 2"), QStringList{"edited"});
    execOn(my, {"drop table " + t});
}

TEST_F(GridTest, NavigatorMovesAndRefreshes) {
    open(kPeople, "people");
    Nav *nav = Form1->DBNavigator1;
    // On row 0 First is disabled and Next enabled; Post stays disabled until an edit begins.
    EXPECT_FALSE(nav->button(Nav::nbFirst)->isEnabled());
    EXPECT_TRUE(nav->button(Nav::nbNext)->isEnabled());
    EXPECT_FALSE(nav->button(Nav::nbPost)->isEnabled());
    navigate(Nav::nbLast);
    EXPECT_EQ(grid()->currentRow(), 2);
    EXPECT_FALSE(nav->button(Nav::nbNext)->isEnabled());
    navigate(Nav::nbPrior);
    EXPECT_EQ(grid()->currentRow(), 1);
    navigate(Nav::nbFirst);
    EXPECT_EQ(grid()->currentRow(), 0);
    navigate(Nav::nbEdit);
    EXPECT_TRUE(nav->button(Nav::nbPost)->isEnabled());
    navigate(Nav::nbCancel);
    // A row written behind the grid's back appears only after Refresh.
    execOn(cs, {"insert into people values (4, 'dan', 1)"});
    navigate(Nav::nbRefresh);
    EXPECT_EQ(gridRows(), 4);
    EXPECT_EQ(cell(3, 1), QStringLiteral("dan"));
}

TEST_F(GridTest, MySqlEditInsertDelete) {
    auto srv = QM_REQUIRE_MYSQL();
    const QString t = "asst_grid_" + pidSuffix();
    const QString my = srv.connectionString();
    execOn(my, {"drop table if exists " + t,
                "create table " + t + " (id int auto_increment primary key, name varchar(20) not null, n int) "
                                      "character set utf8mb4",
                "insert into " + t + " (name, n) values ('a', 1), ('b', 2)"});
    connectMySql(srv);
    ASSERT_TRUE(openTable(t));
    grid()->setCellText(0, 1, "甲");
    // Moving to row 1 posts 甲 with no box.
    grid()->setCurrentCell(1, 1);
    grid()->setCellText(1, 2, "not a number");
    navigate(Nav::nbPost);
    // A non-numeric text for the int column is refused, and the typed text stays in the cell.
    ASSERT_EQ(boxes.shown.size(), 1);   // strict mode refuses it
    EXPECT_EQ(cell(1, 2), QStringLiteral("not a number"));
    grid()->setCellText(1, 2, "22");
    navigate(Nav::nbPost);
    // The new row takes index 1, pushing b down to 2; n is left NULL, and auto_increment gives the
    // row the highest id, so it reads back last.
    navigate(Nav::nbInsert);   // before the current row
    grid()->setCellText(1, 1, "c");
    navigate(Nav::nbPost);
    // Still one box: both later posts succeed.
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(readRows(my, "select name, n from " + t + " order by id"), (QStringList{"甲|1", "b|22", "c|NULL"}));
    boxes.script = {ui::Answer::Ok};
    // First makes row 0 (甲) current, so the confirmed delete removes it.
    navigate(Nav::nbFirst);
    navigate(Nav::nbDelete);
    EXPECT_EQ(readRows(my, "select name from " + t + " order by id"), (QStringList{"b", "c"}));
    execOn(my, {"drop table " + t});
}

TEST_F(GridTest, ColumnLinesOnlyWholeRowsSelectedAndValuesFitTheirColumns) {
    open({"create table wide (id integer primary key, amount integer, note text)",
          "insert into wide values (1, 7, 'x')", "insert into wide values (2, 1234567, 'y')"},
         "wide");
    // With the grid's own lines off, the column lines come from the cells.
    EXPECT_FALSE(grid()->showGrid());   // the cells draw the column lines themselves
    EXPECT_EQ(grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    const QFontMetrics fm(grid()->font());
    // Column 1 is wider than the text width of its longest value, 1234567.
    EXPECT_GT(grid()->columnWidth(1), fm.horizontalAdvance("1234567"));
    // A click and a Ctrl+click select two whole rows.
    QTest::qWait(50);
    Form1->activateWindow();
    QApplication::setActiveWindow(Form1);
    const auto centre = [&](int r, int c) { return grid()->cellRect(r, c).center(); };
    // A plain click on row 0, then a Ctrl+click on row 1 column 2: both whole rows are selected,
    // and the row clicked last becomes the source's current row.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, centre(0, 0));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(1, 2));
    EXPECT_EQ(grid()->selectedRows(), (QList<qint64>{0, 1}));
    EXPECT_EQ(Form1->DataSource1->currentRow(), 1);
}
