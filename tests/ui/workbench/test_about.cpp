/*
 * Tests the workbench's help functions and about box. It covers the usage text layout, web links
 * opened through a fake shell, the no-scan message, the about dialog's look and closing keys, and
 * how the system info button finds a program from registry values. TestRegistry installs itself as
 * the process registry for as long as it lives, so each test reads only values it wrote, and
 * openHandles() shows whether every opened key was closed. FakeShell and FakeMessageBox record
 * launches and boxes instead of performing them.
 */
#include "HelpMenu.h"
#include "Settings.h"
#include "frmAbout.h"
#include "support/FakeMessageBox.h"
#include "support/FakeShell.h"
#include "support/TestEnv.h"
#include "ui/Registry.h"
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace ui::reg;
using testing_support::FakeMessageBox;
using testing_support::FakeShell;

namespace {

// A registry of the test's own, in place of the machine's while it lives.
struct TestRegistry : ui::Registry {
    // The registry is registered exactly for the object's lifetime. In SysInfo, store is declared
    // before box, so it is built first and destroyed last.
    TestRegistry() { ui::setRegistry(this); }
    ~TestRegistry() { ui::setRegistry(nullptr); }
};

const QString kPathKey = kSysInfoPathKey;
const QString kFolderKey = kSysInfoFolderKey;

} // namespace

// UsageText has fifteen CRLF-separated lines. It starts with an empty line and has no trailing
// CRLF, the title is indented by 38 spaces and the date line by 36.
TEST(UsageText, FifteenLinesJoinedByCrLf) {
    const QString text = UsageText();
    EXPECT_TRUE(text.startsWith("\r\n"));
    EXPECT_FALSE(text.endsWith("\r\n"));
    const QStringList lines = text.split("\r\n");
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines[1], QString(38, ' ') + "使 用 说 明");
    EXPECT_TRUE(lines[4].startsWith("如不明白的话,点击 数据库连接 菜单"));
    EXPECT_EQ(lines[11], "本程序还提供ACCESS数据库的新建，压缩功能。");
    EXPECT_EQ(lines[14], QString(36, ' ') + "更新时间   2004 - 3 - 5");
    for (int empty : {0, 2, 10, 12, 13})
        EXPECT_TRUE(lines[empty].isEmpty()) << empty;
    // "\r\n\r\n" has no "\n\n", so this catches a blank line written with a bare LF.
    EXPECT_FALSE(text.contains('\n' + QString("\n")));
}

TEST(WebLinks, HomeAndForumPagesGoToTheShell) {
    FakeShell shell;
    // Each call opens exactly one URL, in call order, and repeated calls are not merged.
    OpenHomePage(nullptr);
    OpenForumPage(nullptr);
    OpenForumPage(nullptr);
    ASSERT_EQ(shell.opened.size(), 3);
    EXPECT_EQ(shell.opened[0], settings::HomePageUrl);
    EXPECT_EQ(shell.opened[1], settings::ForumPageUrl);
    EXPECT_EQ(shell.opened[2], settings::ForumPageUrl);
    const QUrl forum(settings::ForumPageUrl);
    EXPECT_TRUE(forum.isValid());
    // The forum address must carry the query items action=talk and bid=1.
    EXPECT_TRUE(settings::ForumPageUrl.endsWith("action=talk&bid=1"));
    EXPECT_EQ(QUrlQuery(forum).queryItemValue("action"), "talk");
    EXPECT_EQ(QUrlQuery(forum).queryItemValue("bid"), "1");
    EXPECT_TRUE(QUrl(settings::HomePageUrl).isValid());
}

TEST(WebLinks, ShellFailureShowsNothing) {
    FakeShell shell;
    shell.result = false;
    FakeMessageBox boxes;
    // With a failing shell, opening a page still shows no box.
    OpenHomePage(nullptr);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST(NoScan, SaysTheFunctionIsNotAvailable) {
    FakeMessageBox boxes;
    ShowNoScanMessage(nullptr);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.last().text, "很抱歉，此功能暂无");
    EXPECT_EQ(boxes.last().title, "抱歉");
    EXPECT_EQ(boxes.last().icon, ui::Icon::None);
    EXPECT_EQ(boxes.last().buttons, ui::Buttons::Ok);
}

TEST(AboutBox, TitleVersionAndButtons) {
    TestRegistry store;
    frmAbout box;
    EXPECT_EQ(box.windowTitle(), "关于 Quillmere");
    EXPECT_EQ(box.lblTitle->text(), "Quillmere");
    EXPECT_EQ(box.lblVersion->text(), "版本 4.0.0");
    EXPECT_TRUE(box.lblDescription->text().startsWith(
        "本版将数据库连接方式改成了ADO，加入了分页查询功能"));
    EXPECT_TRUE(box.lblDescription->text().contains("ACCESS,MSSQL,DB2,Oracle.    对于ACCESS"));
    EXPECT_TRUE(box.lblDescription->text().contains("来用。  更多功能尚在设想中，欢迎提出你的宝贵意见。 "));
    EXPECT_EQ(box.cmdSysInfo->text(), "系统信息(&S)...");
    EXPECT_EQ(box.cmdOK->text(), "确定");
    EXPECT_EQ(box.picIcon->pixmap().size(), QSize(45, 45));
    // 382 x 308 px is 5730 x 4620 twips at 15 twips per pixel, and equal minimum and maximum sizes
    // keep the dialog from resizing.
    EXPECT_EQ(box.size(), QSize(382, 308)); // 5730 x 4620 twips
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
}

TEST(AboutBox, OkEnterAndEscClose) {
    // Round 0 clicks OK, round 1 presses Return and round 2 presses Escape. With WA_DeleteOnClose
    // the close queues a delete, which the wait and the DeferredDelete dispatch carry out, so the
    // QPointer must become null.
    for (int way = 0; way < 3; ++way) {
        auto *box = new frmAbout;
        box->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<frmAbout> alive = box;
        box->show();
        if (way == 0)
            QTest::mouseClick(box->cmdOK, Qt::LeftButton);
        else
            QTest::keyClick(box, way == 1 ? Qt::Key_Return : Qt::Key_Escape);
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull()) << way;
    }
}

// Members are built in declaration order: registry, shell and box fakes first, then the about box.
class SysInfo : public ::testing::Test {
protected:
    TestRegistry store;
    FakeShell shell;
    FakeMessageBox boxes;
    frmAbout box;

    void expectUnavailable() {
        // Either nothing was launched or the launch was reported as failed. Exactly one box with
        // the unavailable text follows, and every registry handle is closed.
        EXPECT_TRUE(shell.started.isEmpty() || !shell.startResult);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.last().text, "此时系统信息不可用");
        EXPECT_EQ(boxes.last().title, "Quillmere");
        EXPECT_EQ(boxes.last().icon, ui::Icon::None);
        EXPECT_EQ(store.openHandles(), 0); // every key closed again
    }
};

// A PATH value is launched as it stands, with no arguments and no box.
TEST_F(SysInfo, PathValueStartsThatProgram) {
    store.setText(HKEY_LOCAL_MACHINE, kPathKey, "PATH", "/usr/bin/hardinfo");
    QTest::mouseClick(box.cmdSysInfo, Qt::LeftButton);
    ASSERT_EQ(shell.started.size(), 1);
    EXPECT_EQ(shell.started[0].first, "/usr/bin/hardinfo");
    EXPECT_TRUE(shell.started[0].second.isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(store.openHandles(), 0);
}

// A folder value is used only when the tool's file exists in it, so an empty file is created there
// first.
TEST_F(SysInfo, FolderValueWithTheToolInIt) {
    const QString dir = testing_support::tempDir() + "/msinfo";
    QDir().mkpath(dir);
    QFile tool(dir + "/MSINFO32.EXE");
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.close();
    store.setText(HKEY_LOCAL_MACHINE, kFolderKey, "MSINFO", dir);
    box.StartSysInfo();
    ASSERT_EQ(shell.started.size(), 1);
    EXPECT_EQ(shell.started[0].first, dir + "/MSINFO32.EXE");
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(SysInfo, FolderValueWithoutTheTool) {
    // The folder named here is never created, so the tool is not found.
    store.setText(HKEY_LOCAL_MACHINE, kFolderKey, "MSINFO", testing_support::tempDir() + "/none");
    box.StartSysInfo();
    expectUnavailable();
}

TEST_F(SysInfo, NothingInTheRegistry) {
    box.StartSysInfo();
    expectUnavailable();
}

TEST_F(SysInfo, ProgramThatDoesNotStart) {
    store.setText(HKEY_LOCAL_MACHINE, kPathKey, "PATH", "/nonexistent/tool");
    // The path is found but the launch fails, which must also end in the unavailable box.
    shell.startResult = false;
    box.StartSysInfo();
    expectUnavailable();
}

// An empty text value, a 1500-byte value and a number each end in the same box. Between cases
// boxes.clear() resets the count that expectUnavailable checks.
TEST_F(SysInfo, ZeroByteValueTooLongValueAndNonTextValue) {
    store.setValue(HKEY_LOCAL_MACHINE, kPathKey, "PATH", REG_SZ, QByteArray());
    box.StartSysInfo();
    expectUnavailable();

    boxes.clear();
    store.setValue(HKEY_LOCAL_MACHINE, kPathKey, "PATH", REG_SZ, QByteArray(1500, 'a'));
    box.StartSysInfo();
    expectUnavailable();

    // a number is no path: the empty text does not start
    boxes.clear();
    shell.startResult = false;
    store.setNumber(HKEY_LOCAL_MACHINE, kPathKey, "PATH", 7);
    box.StartSysInfo();
    expectUnavailable();
}

// value starts as "kept" each round to show whether it is written. Text values lose one trailing
// NUL, numbers become "&h" and eight zero-padded upper-case hex digits (0x1A gives &h0000001A),
// and binary returns true but leaves value alone. 1024 bytes pass, while 1025 bytes or a missing
// name return false with value emptied.
TEST(GetKeyValue, ByType) {
    TestRegistry store;
    const QString key = "SOFTWARE\\Kelpwright";
    store.setValue(HKEY_LOCAL_MACHINE, key, "WithNul", REG_SZ, QByteArray("/opt/tools\0", 11));
    store.setValue(HKEY_LOCAL_MACHINE, key, "NoNul", REG_SZ, QByteArray("/opt/tools", 10));
    store.setText(HKEY_LOCAL_MACHINE, key, "Chinese", "/opt/工具");
    store.setNumber(HKEY_LOCAL_MACHINE, key, "Number", 0x4D3C2B1A);
    store.setNumber(HKEY_LOCAL_MACHINE, key, "Small", 0x0000001A);
    store.setValue(HKEY_LOCAL_MACHINE, key, "Binary", REG_BINARY, QByteArray("\x01\x02", 2));
    store.setValue(HKEY_LOCAL_MACHINE, key, "Exactly1024", REG_SZ, QByteArray(1024, 'b'));
    store.setValue(HKEY_LOCAL_MACHINE, key, "Over1024", REG_SZ, QByteArray(1025, 'b'));
    store.setValue(HKEY_LOCAL_MACHINE, key, "Empty", REG_SZ, QByteArray());

    struct Case { const char *name; bool result; QString value; };
    const QString before = "kept";
    for (const Case &c : {Case{"WithNul", true, "/opt/tools"}, Case{"NoNul", true, "/opt/tools"},
                          Case{"Chinese", true, "/opt/工具"}, Case{"Number", true, "&h4D3C2B1A"},
                          Case{"Small", true, "&h0000001A"}, Case{"Binary", true, before},
                          Case{"Exactly1024", true, QString(1024, 'b')},
                          Case{"Over1024", false, ""}, Case{"Missing", false, ""}}) {
        QString value = before;
        EXPECT_EQ(frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, key, c.name, value), c.result) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
    QString value = before;
    // A missing key also returns false and empties value, as does a key asked for under another
    // root.
    EXPECT_FALSE(frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, key + "\\Nope", "WithNul", value));
    EXPECT_TRUE(value.isEmpty());
    EXPECT_FALSE(frmAbout::GetKeyValue(HKEY_CURRENT_USER, key, "WithNul", value));

    // An empty text value throws std::runtime_error rather than returning, and the handle count
    // must still reach zero afterwards.
    EXPECT_THROW(frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, key, "Empty", value), std::runtime_error);
    EXPECT_EQ(store.openHandles(), 0); // closed on every path, the error included
}
