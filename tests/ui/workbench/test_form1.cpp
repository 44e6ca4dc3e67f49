// The main window: colours, captions and places, start-up state, layout rule, menus, templates,
// disconnect.
#include "WorkbenchFixture.h"
#include "Logic.h"
#include "MainLayout.h"
#include "ui/Twips.h"
#include <QMenuBar>
#include "support/DesktopEntry.h"
#include <QImage>

using namespace wbtest;

// Empty subclass of WorkbenchTest, so each test here runs with that fixture's form and helpers
// under the Form1Test name.
class Form1Test : public WorkbenchTest {};

// Checks the window right after construction, before any connection: which widgets and actions are
// usable, the placeholder texts, the list choices and where the focus sits.
TEST_F(Form1Test, StartUpState) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quillmere  V4"));
    // Command1 is in this list because it follows the connection box Combo2, which starts empty.
    // The page buttons and the page box Text1 start disabled along with the table buttons.
    for (const char *name : {"Command1", "Command2", "Command4", "Command5", "Command6", "firstpage",
                             "prevpage", "nextpage", "lastpage", "Text1"})
        EXPECT_FALSE(find<QWidget>(name)->isEnabled()) << name;
    for (const char *name : {"Combo2", "Combo1", "List1", "Combo3", "Combo4", "Text2", "Text3", "Text4"})
        EXPECT_TRUE(find<QWidget>(name)->isEnabled()) << name;
    // The three table actions start disabled, while the connect, exit, select, lock, MD5 and about
    // actions are usable at once.
    for (const char *name : {"optiontable", "optiondrop", "optiondcol"})
        EXPECT_FALSE(find<QAction>(name)->isEnabled()) << name;
    for (const char *name : {"dataaccess", "datamssql", "fileexit", "sqlselect", "showlock", "othermd5",
                             "helpabout", "otheraccess"})
        EXPECT_TRUE(find<QAction>(name)->isEnabled()) << name;

    // With nothing connected, Combo1 and List1 each hold one placeholder text rather than table or
    // field names.
    EXPECT_EQ(form->Combo1->text(), QStringLiteral("你尚未连接数据库"));
    ASSERT_EQ(form->List1->count(), 1);
    EXPECT_EQ(form->List1->item(0)->text(), QStringLiteral("数据表字段显示区"));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("字段列表显示区"));
    EXPECT_EQ(form->Text4->text(), QStringLiteral("提示:你必须与数据库建立连接后才能进行数据库操作。"));
    EXPECT_TRUE(form->Text2->isReadOnly());
    EXPECT_TRUE(form->showlock->isChecked());
    // The help text uses CRLF breaks and begins with one. The exact string is compared, so any
    // edit to the shortcut list must be copied here.
    EXPECT_EQ(form->Text2->text(),
              QStringLiteral("\r\nF1:帮助\r\nF3:连接ACCESS数据库\r\nF4:连接MSSQL数据库\r\nF5:连接ODBC数据源\r\n"
                             "F6:连接DB2数据库\r\nF7:连接Oracle数据库\r\nF8:连接MYSQL\r\nShift + F1 "
                             "新建Access数据库文件\r\nShift + F2 压缩ACCESS数据库\r\nShift + F4 查询字符串的MD5码"));
    EXPECT_EQ(form->Text3->text(), QStringLiteral("SQL语句输入框\r\n"));
    // Combo3 is the page size box. It opens on 10 and its list has 21 entries, of which only the
    // first two and the last are checked.
    EXPECT_EQ(form->Combo3->text(), "10");
    ASSERT_EQ(form->Combo3->count(), 21);
    EXPECT_EQ(form->Combo3->itemText(0), "1");
    EXPECT_EQ(form->Combo3->itemText(1), "5");
    EXPECT_EQ(form->Combo3->itemText(20), "100");
    // Combo4 picks the field separator and starts on "  ■", which fieldSeparatorFrom passes
    // through unchanged. Entries containing 回车 become line breaks.
    EXPECT_EQ(form->Combo4->text(), QStringLiteral("  ■"));
    ASSERT_EQ(form->Combo4->count(), 9);
    EXPECT_EQ(form->Combo4->itemText(0), QStringLiteral("回车★"));
    EXPECT_EQ(form->Combo4->itemText(7), QStringLiteral("回车"));
    EXPECT_EQ(form->Combo4->itemText(8), QStringLiteral(" ●"));
    EXPECT_EQ(form->Text1->text(), "1");
    EXPECT_EQ(form->Label2->text(), "");
    EXPECT_EQ(form->Combo2->text(), "");
    // Focus starts in the connection box, so a string can be typed without a click first.
    EXPECT_EQ(QApplication::focusWidget(), form->Combo2);
    // LastFolder is seeded with the program's own folder.
    EXPECT_EQ(Module1().LastFolder, QCoreApplication::applicationDirPath());
}

// Exact palette colours are compared, so a stylesheet or palette change that alters any of these
// roles fails here.
TEST_F(Form1Test, ColoursCaptionsAndPlaces) {
    EXPECT_EQ(form->Combo1->palette().color(QPalette::Base), QColor(71, 90, 124));
    EXPECT_EQ(form->Combo1->palette().color(QPalette::Text), QColor(255, 255, 255));
    EXPECT_EQ(form->List1->palette().color(QPalette::Base), QColor(71, 90, 124));
    EXPECT_EQ(form->Text3->palette().color(QPalette::Text), QColor(224, 224, 224));
    EXPECT_EQ(form->Text2->palette().color(QPalette::Text), QColor(71, 90, 124));
    EXPECT_EQ(form->Text4->palette().color(QPalette::Text), QColor(64, 64, 64));
    EXPECT_EQ(form->Label1->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    struct Caption { const char *name, *text; };
    // The & in each caption marks the mnemonic letter. The comparison is on the raw text,
    // ampersand included.
    for (auto c : {Caption{"Command1", "确定(&E)"}, Caption{"Command2", "显示所选字段内容"},
                   Caption{"Command6", "清空(&C)"}, Caption{"Command5", "执行(&S)"},
                   Caption{"firstpage", "第一页"}, Caption{"prevpage", "<<"}, Caption{"nextpage", ">>"},
                   Caption{"lastpage", "最末页"}, Caption{"Command4", "指定页"}})
        EXPECT_EQ(find<QPushButton>(c.name)->text(), QString::fromUtf8(c.text)) << c.name;
    EXPECT_EQ(find<QLabel>("Label6")->text(), QStringLiteral("连接参数："));
    EXPECT_EQ(find<QLabel>("Label3")->text(), QStringLiteral("每页显示数："));
    EXPECT_EQ(find<QLabel>("Label5")->text(), QStringLiteral("字段分隔符："));
    // The left column keeps its starting place (twips to pixels).
    EXPECT_EQ(form->Combo1->geometry(), ui::twipsRect(120, 840, 2000, 300));
    EXPECT_EQ(form->List1->geometry(), ui::twipsRect(120, 1560, 2000, 1920));
    EXPECT_EQ(form->Command2->geometry(), ui::twipsRect(120, 4440, 1995, 350));
}

// Every named action must exist (the ASSERT stops at the first missing one), carry its caption and
// have exactly the listed shortcut in its portable text form.
TEST_F(Form1Test, MenusCaptionsAndShortcuts) {
    struct M { const char *name, *caption, *key; };
    // An empty key string means no shortcut, because an empty QKeySequence prints as an empty
    // string.
    const M items[] = {
        {"dataaccess", "Ms Access数据库(&A)", "F3"}, {"datamssql", "Ms Sqlserver数据库(&S)", "F4"},
        {"dataodbc", "ODBC 数据源(&B)", "F5"}, {"datadb2", "DB2 数据库(&D)", "F6"},
        {"dataoracle", "Oracle 数据库(&O)", "F7"}, {"datamysql", "My SQL数据库(&M)", "F8"},
        {"fileexit", "断开连接(&X)", "Ctrl+Q"}, {"optiontable", "新建数据表(&T)", "Ctrl+Shift+F1"},
        {"optiondrop", "删除当前数据表(&D)", "Ctrl+Shift+F2"}, {"optiondcol", "删除选中的字段(&C)", "Ctrl+Shift+F3"},
        {"sqlselect", "查询数据表(&S)", "Ctrl+F1"}, {"sqltabdr", "删除表字段(&B)", "Ctrl+F8"},
        {"showlock", "只读锁定(&L)", "Ctrl+R"}, {"showbg", "背景颜色(&B)", "Ctrl+B"},
        {"showfont", "字体颜色(&F)", "Ctrl+F"}, {"showclear", "清空文本(&C)", "F2"},
        {"showopen", "导入文本(&O)", "Ctrl+O"}, {"showsave", "导出文本(&S)", "Ctrl+S"},
        {"otheraccess", "新建ACCESS数据库(&D)", "Shift+F1"}, {"othercom", "压缩ACCESS数据库(&C)", "Shift+F2"},
        {"otherscan", "扫描MSSQL服务器(&S)", "Shift+F3"}, {"othermd5", "用MD5加密字符串(&M)", "Shift+F4"},
        {"helpabout", "关于本软件(&A)", ""}, {"helphelp", "如何使用(&H)", "F1"},
        {"mysite", "Kelpwright站(&G)", "Ctrl+G"}, {"helpforum", "技术讨论(&F)", ""}, {"helptools", "留言本(&T)", ""}};
    for (const M &m : items) {
        auto *a = find<QAction>(m.name);
        ASSERT_TRUE(a) << m.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(m.caption)) << m.name;
        EXPECT_EQ(a->shortcut().toString(), QString::fromUtf8(m.key)) << m.name;
    }
    QStringList tops;
    // Reads the top-level menu titles in menu-bar order, so reordering the menus fails the
    // comparison.
    for (QAction *a : form->menuBar()->actions())
        tops << a->text();
    EXPECT_EQ(tops, (QStringList{"连接(&C)", "操作(&O)", "SQL语法(&S)", "文本显示区(&V)", "工具(&T)", "帮助(&H)"}));
}

// Each SQL menu action writes its template into Text3 even though no connection exists.
TEST_F(Form1Test, TemplatesReplaceTheSqlBoxWithoutAConnection) {
    struct T { const char *name, *text; };
    for (auto t : {T{"sqlselect", "select * from [表名] [where 条件]"},
                   T{"sqladd", "insert into [表名](字段一,字段二,……) values(字段一值,字段二值,……)"},
                   T{"sqlmodify", "update [表名] set 字段一=字段一的值,…… [where 条件]"},
                   T{"sqldel", "delete from [表名] [where 条件]"},
                   T{"sqlnew", "create table [新表名](ID int IDENTITY (1, 1) NOT NULL, 字段二 字段类型,……)"},
                   T{"sqldr", "drop table [表名]"},
                   T{"sqltabad", "alter table [表名] add column 字段名 字段类型"},
                   T{"sqltabdr", "alter table [表名] drop column 字段名"}}) {
        // Text3 is given other text before each trigger, so the check proves the template replaces
        // the box rather than being appended or skipped.
        form->Text3->setText("something else");
        find<QAction>(t.name)->trigger();
        EXPECT_EQ(form->Text3->text(), QString::fromUtf8(t.text)) << t.name;
    }
    // Through the keyboard shortcut as well.
    form->activateWindow();
    // Ctrl+F6 must give the drop table template. Text3 still holds the last loop's alter table
    // text, so a change shows the shortcut really fired.
    QTest::keyClick(form.get(), Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(form->Text3->text(), QStringLiteral("drop table [表名]"));
}

// Command1 is enabled whenever Combo2 is non-empty. Whitespace alone counts as text, so "   "
// enables it.
TEST_F(Form1Test, ConnectButtonFollowsTheConnectionBox) {
    QTest::keyClicks(form->Combo2, "a");
    EXPECT_TRUE(form->Command1->isEnabled());
    form->Combo2->setText("");
    EXPECT_FALSE(form->Command1->isEnabled());
    form->Combo2->setText("   ");
    EXPECT_TRUE(form->Command1->isEnabled());
    // Enter in an empty box does nothing.
    form->Combo2->setText("");
    // Return in an empty box must raise no message box.
    QTest::keyClick(form->Combo2, Qt::Key_Return);
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// applyLayout takes the client width and height plus an outer width, all in twips, and places the
// controls by the layout rule.
TEST_F(Form1Test, LayoutRuleOnResize) {
    form->applyLayout(wbtest::kStartClientWidth, wbtest::kStartClientHeight, 10620);
    auto px = ui::twipsToPixels;
    for (const auto &v : wbtest::kStartLayout) {
        const QRect g = find<QWidget>(v.control)->geometry();
        // The array is indexed by LayoutStep::Property, so the enum must keep the order x, y,
        // width, height for this lookup to match.
        const int at[] = {g.x(), g.y(), g.width(), g.height()}; // in LayoutStep::Property order
        // Each expected twips value is converted at 96 dpi, the conversion the widgets' pixel
        // geometry is compared against.
        EXPECT_EQ(at[v.property], px(v.twips, 96)) << v.control << " " << v.property;
    }

    // Too low for the SQL box: the first two steps apply, the rest keeps the last pass.
    form->applyLayout(12000, 5000, 12000);
    // 9700 is 12000 − 2300, the same width rule (W − 2300) that is checked after the real resize
    // below.
    EXPECT_EQ(form->Text2->width(), px(9700, 96));
    EXPECT_EQ(form->Text2->height(), px(3150, 96));
    EXPECT_EQ(form->Text3->height(), px(2650, 96));
    EXPECT_EQ(form->Text4->y(), px(8230, 96));
    EXPECT_EQ(form->Frame1->width(), px(10620, 96));

    // A real resize of the window runs the rule.
    form->resize(900, 700 + form->menuBar()->height());
    settle();
    // Converting the client width back to twips lets the expectations use the rule's own formulas.
    const int W = ui::pixelsToTwips(form->client->width());
    // The one-pixel tolerance absorbs rounding in the pixels-to-twips-to-pixels round trip.
    EXPECT_NEAR(form->Text2->width(), px(W - 2300, 96), 1);
    EXPECT_NEAR(form->Command4->x(), px(W - 750, 96), 1);
}

// resetdata runs twice to show that a second call changes nothing more. It restores the
// disconnected placeholders and disabled controls but keeps Text3's text and the lock setting.
TEST_F(Form1Test, ResetdataIsIdempotentAndLeavesTextsAlone) {
    form->Text3->setText("x");
    form->showlock->setChecked(false);
    form->resetdata();
    form->resetdata();
    EXPECT_EQ(form->Text3->text(), "x");
    EXPECT_FALSE(form->showlock->isChecked());
    EXPECT_EQ(form->Combo1->text(), QStringLiteral("你尚未连接数据库"));
    EXPECT_FALSE(form->Command2->isEnabled());
    EXPECT_FALSE(form->optiontable->isEnabled());
}

// Disconnecting with no connection still resets the window. It shows no message box, sets a
// not-connected status and page box 0, and leaves an empty field list and a blank SQL box. DbKind
// keeps its previous value.
TEST_F(Form1Test, DisconnectWhileNotConnected) {
    Module1().DbKind = "mysql";
    form->fileexit->trigger();
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(form->Text4->text(), QStringLiteral("当前状态：未连接"));
    EXPECT_EQ(form->Text1->text(), "0");
    EXPECT_EQ(form->List1->count(), 0);
    EXPECT_EQ(form->Combo1->text(), QStringLiteral("你尚未连接数据库"));
    EXPECT_EQ(form->Text3->text(), "");
    // This help text differs from the start-up one: it stops after the F8 line, and that line has
    // no colon. Both strings are therefore pinned separately.
    EXPECT_EQ(form->Text2->text(),
              QStringLiteral("\r\nF1:帮助\r\nF3:连接ACCESS数据库\r\nF4:连接MSSQL数据库\r\nF5:连接ODBC数据源\r\n"
                             "F6:连接DB2数据库\r\nF7:连接Oracle数据库\r\nF8 连接MY Sql数据库"));
    EXPECT_EQ(Module1().DbKind, "mysql");
    EXPECT_FALSE(form->Command1->isEnabled());
}

TEST_F(Form1Test, ProgramIconAndDesktopEntry) {
    // Hands the window icon and the "quillmere" entry name to a shared helper.
    testing_support::expectIconAndDesktopEntry(form->windowIcon(), "quillmere");
}

// The first layout after showing must equal a later one of the same size. Geometries of named
// children of "client" are recorded, the window grows by 40×30 and returns, and each geometry must
// come back exactly.
TEST_F(Form1Test, FirstLayoutEqualsALaterOneOfTheSameSize) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    settle();
    const QSize size = form->size();
    QMap<QString, QRect> first;
    for (QWidget *w : form->findChildren<QWidget *>())
        if (!w->objectName().isEmpty() && w->parentWidget() && w->parentWidget()->objectName() == "client")
            first.insert(w->objectName(), w->geometry());
    form->resize(size + QSize(40, 30));
    settle();
    form->resize(size);
    settle();
    // Each recorded name is looked up again after the two resizes and its geometry compared with
    // the first one.
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        EXPECT_EQ(find<QWidget>(it.key().toLatin1().constData())->geometry(), it.value()) << it.key().toStdString();
}
