// The main window's menu entries that open the designer, the MD5 window and the about box, show
// the usage text, open the maker's pages and answer the server scan.
#include "Form3.h"
#include "Form7.h"
#include "Form9.h"
#include "HelpMenu.h"
#include "Settings.h"
#include "WorkbenchFixture.h"
#include "frmAbout.h"
#include "support/FakeShell.h"
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

using wbtest::WorkbenchTest;

namespace {

// Shortcuts reach the main window only while it is the active window, so each key press is
// preceded by activate, and key calls settle so that windows opened or closed by the shortcut are
// in place before the checks run.
class MenuWindows : public WorkbenchTest {
protected:
    void activate() {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m) {
        QTest::keyClick(form.get(), k, m);
        settle();
    }
};

} // namespace

// Ctrl+Shift+F1 opens the designer only after a connection exists, so the first press, made before
// connectWith, must leave no Form7 behind.
TEST_F(MenuWindows, DesignerOnlyWhenConnectedAndLocksTheMainWindow) {
    activate();
    key(Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ui::SecondaryWindow::existing<Form7>(), nullptr);

    connectWith(wbtest::jetString(wbtest::makeSqliteDb("designer.db", wbtest::kUsersSql)));
    // DbKind is set by hand after connecting, so the designer's Label2 can be checked against a
    // known type text.
    Module1().DbKind = "mssql";
    activate();
    key(Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
    QPointer<Form7> designer = ui::SecondaryWindow::existing<Form7>();
    ASSERT_TRUE(designer);
    EXPECT_TRUE(designer->isVisible());
    // The designer disables the main window while it is open, which is why the F4 press below must
    // not open Form3.
    EXPECT_FALSE(form->isEnabled());
    EXPECT_EQ(designer->Label2->text(), "数据库类型：mssql");

    // while the main window is disabled its shortcuts do nothing
    key(Qt::Key_F4, Qt::NoModifier);
    EXPECT_EQ(ui::SecondaryWindow::existing<Form3>(), nullptr);

    // Setting Text2 to 4 and clicking Command1 gives the designer enough Text3 boxes for index 3
    // to exist. Escape in that box must then close the whole designer and enable the main window
    // again.
    designer->Text2->setText("4");
    click(designer->Command1);
    QTest::keyClick(designer->Text3[3], Qt::Key_Escape);
    settle();
    EXPECT_TRUE(designer.isNull());
    EXPECT_TRUE(form->isEnabled());

    // a new opening starts afresh
    form->optiontable->trigger();
    designer = ui::SecondaryWindow::existing<Form7>();
    ASSERT_TRUE(designer);
    EXPECT_EQ(designer->rowCount(), 1);
    EXPECT_EQ(designer->Text2->text(), "2");
    EXPECT_FALSE(form->isEnabled());
    // Closing through close() instead of Escape must also delete the window and enable the main
    // window again.
    designer->close(); // the close box
    settle();
    EXPECT_TRUE(designer.isNull());
    EXPECT_TRUE(form->isEnabled());
}

// Shift+F4 opens the MD5 window without disabling the main window, unlike the designer.
TEST_F(MenuWindows, Md5WindowIsOneAndLeavesTheMainWindowEnabled) {
    activate();
    key(Qt::Key_F4, Qt::ShiftModifier);
    QPointer<Form9> md5 = ui::SecondaryWindow::existing<Form9>();
    ASSERT_TRUE(md5);
    EXPECT_TRUE(md5->isVisible());
    EXPECT_TRUE(form->isEnabled());
    md5->Text1->setText("abc");
    click(md5->Command1);
    // The expected value is the well-known MD5 digest of "abc", written in upper-case hex.
    EXPECT_EQ(md5->Text3->text(), "900150983CD24FB0D6963F7D28E17F72");

    // A second trigger while the window is open must return the same instance with its digest
    // intact, not build a new one.
    form->othermd5->trigger();
    EXPECT_EQ(ui::SecondaryWindow::existing<Form9>(), md5.data());
    EXPECT_EQ(md5->Text3->text(), "900150983CD24FB0D6963F7D28E17F72");

    // close deletes the window, so the QPointer turns null, and reopening gives empty boxes.
    md5->close();
    settle();
    EXPECT_TRUE(md5.isNull());
    form->othermd5->trigger();
    md5 = ui::SecondaryWindow::existing<Form9>();
    ASSERT_TRUE(md5);
    EXPECT_TRUE(md5->Text1->text().isEmpty());
    EXPECT_TRUE(md5->Text3->text().isEmpty());
}

// No activate is needed here, because the action is triggered directly and not through a key.
TEST_F(MenuWindows, AboutBoxIsOneAndLeavesTheMainWindowEnabled) {
    form->helpabout->trigger();
    QPointer<frmAbout> about = ui::SecondaryWindow::existing<frmAbout>();
    ASSERT_TRUE(about);
    EXPECT_EQ(about->windowTitle(), "关于 Quillmere");
    EXPECT_TRUE(form->isEnabled());
    form->helpabout->trigger();
    EXPECT_EQ(ui::SecondaryWindow::existing<frmAbout>(), about.data());
    click(about->cmdOK);
    settle();
    EXPECT_TRUE(about.isNull());
}

// A page is rendered first so that the page line is not empty and nextpage has a known state. This
// proves that F1 replaces only the text area, makes it read-only, and leaves the paging state
// alone.
TEST_F(MenuWindows, F1PutsTheUsageTextInTheTextArea) {
    connectWith(wbtest::jetString(wbtest::makeSqliteDb("usage.db", wbtest::kUsersSql)));
    pickTable("users");
    click(form->Command2);
    const QString pageLine = form->Label2->text();
    const bool next = form->nextpage->isEnabled();
    ASSERT_FALSE(pageLine.isEmpty());

    activate();
    key(Qt::Key_F1, Qt::NoModifier);
    EXPECT_EQ(form->Text2->text(), UsageText());
    EXPECT_TRUE(form->Text2->isReadOnly());
    EXPECT_EQ(form->Label2->text(), pageLine);
    EXPECT_EQ(form->nextpage->isEnabled(), next);
}

// FakeShell records each URL handed to the shell. Ctrl+G opens the home page, and helpforum and
// helptools both open the forum page, in that order, without any message box.
TEST_F(MenuWindows, WebLinksAndServerScan) {
    testing_support::FakeShell shell;
    activate();
    key(Qt::Key_G, Qt::ControlModifier);
    form->helpforum->trigger();
    form->helptools->trigger();
    EXPECT_EQ(shell.opened, QStringList({settings::HomePageUrl, settings::ForumPageUrl,
                                         settings::ForumPageUrl}));
    EXPECT_TRUE(boxes->shown.isEmpty());

    // Shift+F3, the server scan, must show exactly one box with the fixed text and title.
    key(Qt::Key_F3, Qt::ShiftModifier);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->last().text, "很抱歉，此功能暂无");
    EXPECT_EQ(boxes->last().title, "抱歉");
}
