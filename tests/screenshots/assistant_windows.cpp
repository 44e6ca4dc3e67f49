// The assistant's main window, with a table open, and its six secondary windows, saved as PNG
// files for a look by eye.
#include "AssistantFixture.h"
#include "ShotsDir.h"
#include <QSplitter>

using namespace assistant_test;

TEST_F(AssistantTest, AssistantWindows) {
    const QString dir = shots::dir();
    // The rows mix a non-Latin table name, a bracketed column name with a space, an escaped quote,
    // a percent sign and a null, so the picture shows how each one is drawn.
    const QString path = makeSingleFileDb(
        {"create table 商品 (id integer primary key, name text, [unit price] real, note text)",
         "insert into 商品 values (1, 'apple', 1.5, 'it''s red')", "insert into 商品 values (2, '苹果汁', 3.25, '100% juice')",
         "insert into 商品 values (3, 'pear', 2, null)", "create table people (id integer primary key, name text)"});
    connectSingleFile(path);
    openTable("商品");
    Form1->resize(760, 420);
    // Lets the resize and the layout take effect before the window is grabbed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form1->grab().save(dir + "/assistant_main.png"));
    // Each window is closed before the next one is shown, and its file is named after its
    // objectName.
    for (QWidget *w : QList<QWidget *>{Form2, Form3, Form4, Form5, Form6, Form7}) {
        w->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(dir + "/assistant_" + w->objectName() + ".png"));
        w->close();
    }
    // The main window is shot again once all six windows have closed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form1->grab().save(dir + "/assistant_main_enabled.png"));
}

TEST_F(AssistantTest, AssistantLongTable) {
    const QString dir = shots::dir();
    // The recursive query makes ids 1 to 5000, with amount i * 0.25 and a note that cycles through
    // 97 values; for example, i = 100 gives amount 25 and note '备注 3'.
    const QString path = makeSingleFileDb(
        {"create table long (id integer primary key, name text, amount real, note text)",
         "insert into long with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) "
         "select i, 'name ' || i, i * 0.25, '备注 ' || (i % 97) from n"});
    connectSingleFile(path);
    openTable("long");
    Form1->resize(760, 420);
    QCoreApplication::processEvents();
    Form1->DBGrid1->setCurrentCell(2500, 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form1->grab().save(dir + "/assistant_long_middle.png"));
    // Row 4999 is the last of the 5000 rows when rows count from zero.
    Form1->DBGrid1->setCurrentCell(4999, 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form1->grab().save(dir + "/assistant_long_end.png"));
    // Narrow: the last column reached sideways, the row still highlighted.
    Form1->resize(420, 300);
    // The first pane gets almost all of the narrow window, so the grid cannot show every column.
    Form1->Splitter1->setSizes({520, 80});
    QCoreApplication::processEvents();
    Form1->DBGrid1->setFocus();
    // With the focus on the grid, End moves to the last column of the current row.
    QTest::keyClick(Form1->DBGrid1, Qt::Key_End);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form1->grab().save(dir + "/assistant_long_narrow.png"));
}
