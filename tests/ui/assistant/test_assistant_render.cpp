// Renders the windows to PNG files for a look by eye: set QM_RENDER_DIR to a folder to run it.
#include "AssistantFixture.h"

using namespace assistant_test;

TEST_F(AssistantTest, RenderWindows) {
    // The test writes files only when QM_RENDER_DIR is set; otherwise it skips and normal runs
    // leave nothing behind.
    const QString dir = qEnvironmentVariable("QM_RENDER_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set QM_RENDER_DIR to render the windows";
    // The rows mix a Chinese table name, a bracketed field with a space, an escaped quote, a
    // percent sign and a null, so the rendered grid shows each kind of text.
    const QString path = makeSingleFileDb(
        {"create table 商品 (id integer primary key, name text, [unit price] real, note text)",
         "insert into 商品 values (1, 'apple', 1.5, 'it''s red')", "insert into 商品 values (2, '苹果汁', 3.25, '100% juice')",
         "insert into 商品 values (3, 'pear', 2, null)", "create table people (id integer primary key, name text)"});
    connectSingleFile(path);
    openTable("商品");
    Form1->resize(760, 420);
    // Letting events run applies the resize and layout before the window is grabbed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form1->grab().save(dir + "/assistant_main.png"));
    // Each window is shown, grabbed to a file named after its objectName, then closed before the
    // next one.
    for (QWidget *w : QList<QWidget *>{Form2, Form3, Form4, Form5, Form6, Form7}) {
        w->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(dir + "/assistant_" + w->objectName() + ".png"));
        w->close();
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form1->grab().save(dir + "/assistant_main_enabled.png"));
}
