// The workbench's text-area tools and single-file database tools, through the real windows.
#include "DBEngine.h"
#include "FileTools.h"
#include "TextAreaTools.h"
#include "WorkbenchFixture.h"
#include "form2.h"
#include "support/FakeColorDialog.h"
#include "support/FakeFileDialog.h"
#include "support/FaultInjection.h"
#include "support/Files.h"
#include "support/Locales.h"
#include "support/SecondProcess.h"
#include "support/SingleFileFixture.h"
#include <QGroupBox>
#include <QTemporaryDir>

using namespace testing_support;

namespace {

// Drives the real main window with fake file and colour dialogs. LastFolder is set to
// "/start/folder" before each test, so a test can tell whether an action updated it.
class FileToolsTest : public wbtest::WorkbenchTest {
protected:
    void SetUp() override {
        WorkbenchTest::SetUp();
        files = std::make_unique<FakeFileDialog>();
        colours = std::make_unique<FakeColorDialog>();
        boxes->clear();
        Module1().LastFolder = QStringLiteral("/start/folder");
    }
    // Clears any rename fault so that it cannot affect the next test. The fakes are released
    // before the base class tears the window down.
    void TearDown() override {
        clearRenameFault();
        colours.reset();
        files.reset();
        WorkbenchTest::TearDown();
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // Expects exactly one box with the error title, the exclamation icon and some text. A failed
    // ASSERT here returns only from this helper, not from the calling test.
    void expectErrorBox() {
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->last().title, QStringLiteral("错误提示！"));
        EXPECT_EQ(boxes->last().icon, ui::Icon::Exclamation);
        EXPECT_FALSE(boxes->last().text.isEmpty());
    }
    // Triggers the compact action, lets queued events run, then looks up the open form2. Returns
    // null, with a recorded failure, when no dialog appeared.
    form2 *openCompact() {
        form->othercom->trigger();
        settle();
        form2 *f = ui::SecondaryWindow::existing<form2>();
        EXPECT_TRUE(f);
        return f;
    }

    // A separate temporary folder for each test under tempDir(), removed when the fixture is
    // destroyed.
    QTemporaryDir dir{tempDir() + "/ui-XXXXXX"};
    std::unique_ptr<FakeFileDialog> files;
    std::unique_ptr<FakeColorDialog> colours;
};

} // namespace

TEST_F(FileToolsTest, LockTogglesCheckMarkAndReadOnlyTogether) {
    // The lock starts checked with the area read-only, and each trigger flips both together.
    ASSERT_TRUE(form->showlock->isChecked());
    ASSERT_TRUE(form->Text2->isReadOnly());
    form->showlock->trigger();
    EXPECT_FALSE(form->showlock->isChecked());
    EXPECT_FALSE(form->Text2->isReadOnly());
    form->Text2->setText(QString());
    form->Text2->setFocus();
    QTest::keyClicks(form->Text2, "typed");
    EXPECT_EQ(form->Text2->text(), QStringLiteral("typed"));
    form->showlock->trigger();
    EXPECT_TRUE(form->showlock->isChecked());
    EXPECT_TRUE(form->Text2->isReadOnly());
    // Typing while locked changes nothing, so the text stays "typed".
    QTest::keyClicks(form->Text2, "more");
    EXPECT_EQ(form->Text2->text(), QStringLiteral("typed"));
}

TEST_F(FileToolsTest, ClearEmptiesOnlyTheText) {
    // Clearing empties the text but leaves the lock and the read-only state as they were.
    form->showclear->trigger();
    EXPECT_EQ(form->Text2->text(), QString());
    EXPECT_TRUE(form->Text2->isReadOnly());
    EXPECT_TRUE(form->showlock->isChecked());
}

TEST_F(FileToolsTest, ColoursComeFromTheDialogOpeningOnBlack) {
    const QColor bg = form->Text2->palette().color(QPalette::Base);
    const QColor fg = form->Text2->palette().color(QPalette::Text);
    // Each dialog open takes the next scripted answer in order, and nullopt means cancel. The low
    // byte is red, so 0x0000FF becomes QColor(255,0,0) and 0xFF0000 becomes QColor(0,0,255).
    colours->script = {std::nullopt, 0x0000FFu /* red */, std::nullopt, 0xFF0000u /* blue */};
    form->showbg->trigger();   // cancel
    EXPECT_EQ(form->Text2->palette().color(QPalette::Base), bg);
    form->showbg->trigger();
    EXPECT_EQ(form->Text2->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(form->Text2->palette().color(QPalette::Text), fg);
    form->showfont->trigger();   // cancel
    EXPECT_EQ(form->Text2->palette().color(QPalette::Text), fg);
    // showfont sets the text colour and showbg sets the background; each leaves the other colour
    // as it was.
    form->showfont->trigger();
    EXPECT_EQ(form->Text2->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(form->Text2->palette().color(QPalette::Base), QColor(255, 0, 0));
    ASSERT_EQ(colours->requests.size(), 4);
    for (const auto &r : colours->requests) {
        EXPECT_EQ(r.initial, 0u);   // black, whatever the area shows
        // Every request passes sixteen custom colours, all zero.
        EXPECT_EQ(r.customColors, QList<quint32>(16, 0));
    }
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_F(FileToolsTest, AccessDialogModes) {
    // One dialog class serves two modes. Opened for compacting it shows Command3 and hides
    // Command2, while the dataaccess action shows the reverse.
    form2 *f = openCompact();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Ms Access数据库 压缩参数"));
    EXPECT_EQ(f->frame()->title(), QStringLiteral("Ms Access数据库 压缩"));
    EXPECT_FALSE(f->Command2->isVisible());
    EXPECT_TRUE(f->Command3->isVisible());
    EXPECT_TRUE(f->Command1->isVisible());
    // The main window is disabled while the dialog is open and is enabled again only after the
    // close has been processed.
    EXPECT_FALSE(form->isEnabled());
    f->close();
    settle();
    EXPECT_TRUE(form->isEnabled());
    form->dataaccess->trigger();
    settle();
    f = ui::SecondaryWindow::existing<form2>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Ms Access数据库 连接参数"));
    EXPECT_TRUE(f->Command2->isVisible());
    EXPECT_FALSE(f->Command3->isVisible());
}

TEST_F(FileToolsTest, CompactInPlace) {
    const QString file = path("shop.mdb");
    makeSparseDatabase(file, QStringLiteral("pw"));
    const QStringList rows = itemRows(file, QStringLiteral("pw"));
    const qint64 before = QFileInfo(file).size();
    form2 *f = openCompact();
    ASSERT_TRUE(f);
    f->Text1->setText(file);
    f->Text2->setText(QStringLiteral("pw"));
    click(f->Command3);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->last().text, QStringLiteral("操作成功"));
    EXPECT_EQ(boxes->last().title, QStringLiteral("提示信息"));
    const qint64 after = QFileInfo(file).size();
    // The file is replaced in place by its compacted copy, which must come out at under a quarter
    // of the old size.
    EXPECT_LT(after, before / 4);
    // The status line is built by compactStatusText from the new size measured on disk.
    EXPECT_EQ(form->Text4->text(), compactStatusText(file, after));
    EXPECT_EQ(itemRows(file, QStringLiteral("pw")), rows);
    EXPECT_FALSE(openError(file, QStringLiteral("other")).isEmpty());
    // No .bak or temporary file is left next to the compacted file.
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"shop.mdb"});
    EXPECT_TRUE(f->isVisible());   // the dialog stays for the next file
}

TEST_F(FileToolsTest, CompactFailuresLeaveTheFileAsItWas) {
    const QString file = path("shop.mdb");
    makeSparseDatabase(file, QStringLiteral("pw"), 200, 10);
    const QByteArray original = fileBytes(file);
    form2 *f = openCompact();
    ASSERT_TRUE(f);
    const QString status = form->Text4->text();

    struct Case { QString path, password; bool bakExists; };
    // Failures: wrong password, missing file, empty path, and an existing .bak that must not be
    // overwritten. Only the last case creates the .bak.
    for (const Case &c : {Case{file, "wrong", false}, Case{path("missing.mdb"), "pw", false},
                          Case{QString(), "", false}, Case{file, "pw", true}}) {
        if (c.bakExists) {
            QFile bak(file + ".bak");
            ASSERT_TRUE(bak.open(QIODevice::WriteOnly));
            bak.write("an older backup");
        }
        boxes->clear();
        f->Text1->setText(c.path);
        f->Text2->setText(c.password);
        click(f->Command3);
        expectErrorBox();
    }
    // The older backup survives the refused compact with its bytes unchanged.
    EXPECT_EQ(fileBytes(file + ".bak"), QByteArray("an older backup"));
    QFile::remove(file + ".bak");

    // The final rename fails: the user's file keeps its bytes and no copy is left.
    failRenamesTo(file);
    boxes->clear();
    f->Text1->setText(file);
    f->Text2->setText(QStringLiteral("pw"));
    click(f->Command3);
    // A count above zero shows that the compact got as far as its final rename before failing.
    EXPECT_GT(refusedRenames(), 0);
    expectErrorBox();

    EXPECT_EQ(fileBytes(file), original);
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"shop.mdb"});
    // A failed compact leaves the status line as it was before the attempt.
    EXPECT_EQ(form->Text4->text(), status);
}

TEST_F(FileToolsTest, CompactOfAFileAnotherProgramWritesIsRefusedWithTheReason) {
    const QString file = path("shop.mdb");
    makeSparseDatabase(file, {}, 3000, 30);
    SecondProcess writer({"writer", file});
    // Waits until the writer prints the expected line. If it never does, its output is printed to
    // explain the failure.
    ASSERT_FALSE(writer.waitForLine("ok 1000005").isEmpty()) << writer.lines().join('\n').toStdString();
    form2 *f = openCompact();
    ASSERT_TRUE(f);
    const QString status = form->Text4->text();
    f->Text1->setText(file);
    f->Text2->setText(QString());
    click(f->Command3);
    expectErrorBox();
    // The error has to say that the file is in use by another program, and it must name the file.
    EXPECT_TRUE(boxes->last().text.contains(QStringLiteral("正被其他程序使用"))) << boxes->last().text.toStdString();
    EXPECT_TRUE(boxes->last().text.contains(file)) << boxes->last().text.toStdString();
    EXPECT_EQ(form->Text4->text(), status);

    stopWriterAndCheckItsCommits(writer, file, 10);
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"shop.mdb"});
}

TEST_F(FileToolsTest, ImportShowsTheFileAndRemembersItsFolder) {
    const QString file = path("笔记.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("第一行\r\n第二行：中文").toUtf8());
    }
    // Queues the answer for the next file dialog the window opens.
    files->accept(file);
    form->showopen->trigger();
    ASSERT_EQ(files->requests.size(), 1);
    const auto &r = files->last();
    EXPECT_EQ(r.mode, ui::FileDialogMode::Open);
    EXPECT_EQ(r.title, QStringLiteral("请选择要打开的文本文件"));
    // The dialog opens at the remembered folder, which the fixture set to "/start/folder".
    EXPECT_EQ(r.directory, QStringLiteral("/start/folder"));
    EXPECT_TRUE(r.mustExist);
    ASSERT_EQ(r.filters.size(), 2);
    EXPECT_EQ(r.filters[0], (QPair<QString, QString>{QStringLiteral("文本文件 (*.txt)"), "*.txt"}));
    EXPECT_EQ(r.filters[1], (QPair<QString, QString>{QStringLiteral("所有文件 (*.*)"), "*.*"}));

    EXPECT_EQ(form->Text2->text(), QStringLiteral("第一行\r\n第二行：中文"));
    EXPECT_TRUE(form->Text2->isReadOnly());   // the lock is left as it was
    EXPECT_EQ(form->Label1->text(), QStringLiteral("当前打开的文件:") + file);
    // A successful import remembers the folder derived from the file's path by FolderToRemember.
    EXPECT_EQ(Module1().LastFolder, FolderToRemember(file));
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_F(FileToolsTest, ImportFailureOrCancelChangesNothing) {
    const QString before = form->Text2->text(), label = form->Label1->text();
    {
        QFile big(path("big.txt"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(kMaxTextFileBytes + 1));
    }
    files->cancel();
    // Cancelling the dialog shows no box and changes nothing.
    form->showopen->trigger();
    EXPECT_TRUE(boxes->shown.isEmpty());
    files->accept(path("big.txt"));
    form->showopen->trigger();
    // A file one byte over kMaxTextFileBytes is refused with the error box. Text, label and
    // remembered folder all keep their earlier values.
    expectErrorBox();
    EXPECT_EQ(form->Text2->text(), before);
    EXPECT_EQ(form->Label1->text(), label);
    EXPECT_EQ(Module1().LastFolder, QStringLiteral("/start/folder"));
}

TEST_F(FileToolsTest, ExportWritesTheTextAndCrLf) {
    form->showclear->trigger();
    files->accept(path("empty.txt"));
    form->showsave->trigger();
    // An empty area exports as a lone CR LF.
    EXPECT_EQ(fileBytes(path("empty.txt")), QByteArray("\r\n"));
    EXPECT_EQ(form->Text4->text(), path("empty.txt") + QStringLiteral("保存成功!"));
    EXPECT_EQ(Module1().LastFolder, FolderToRemember(path("empty.txt")));
    const auto &r = files->last();
    EXPECT_EQ(r.mode, ui::FileDialogMode::Save);
    EXPECT_EQ(r.title, QStringLiteral("文本框内容另存为"));
    // The save dialog does not ask before replacing an existing file.
    EXPECT_FALSE(r.confirmOverwrite);

    // Round trip: the text comes back with one more line break.
    form->Text2->setText(QStringLiteral("数据库\r\n工具"));
    // Save, then open the same path. The text returns with the CR LF that export appended.
    files->accept(path("round.txt"));
    form->showsave->trigger();
    files->accept(path("round.txt"));
    form->showopen->trigger();
    EXPECT_EQ(form->Text2->text(), QStringLiteral("数据库\r\n工具\r\n"));
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_F(FileToolsTest, TextInTheUsersEncoding) {
    testing_support::ScopedCtype gbk("zh_CN.GBK", "zh_CN", "GBK");
    ASSERT_TRUE(gbk.ok()) << gbk.message().constData();
    const QByteArray gbkText = QByteArray::fromHex("cafdbeddbfe20d0ab9a4bedf");   // 数据库 CR LF 工具
    writeFileBytes(path("gbk.txt"), gbkText);
    files->accept(path("gbk.txt"));
    form->showopen->trigger();
    EXPECT_EQ(form->Text2->text(), QStringLiteral("数据库\r\n工具"));
    files->accept(path("out.txt"));
    form->showsave->trigger();
    // Export writes in the locale's encoding, so the GBK bytes come back with CR LF appended.
    EXPECT_EQ(fileBytes(path("out.txt")), gbkText + "\r\n");
    EXPECT_TRUE(boxes->shown.isEmpty());

    // A file that is no text of this encoding: the error box, and nothing imported.
    const QString label = form->Label1->text();
    // Bytes that are not valid GBK text, so the import must fail.
    writeFileBytes(path("bad.txt"), QByteArray("\xff\xfe\x00a", 4));
    files->accept(path("bad.txt"));
    form->showopen->trigger();
    expectErrorBox();
    EXPECT_EQ(form->Text2->text(), QStringLiteral("数据库\r\n工具"));
    EXPECT_EQ(form->Label1->text(), label);
    // The failed import leaves LastFolder at what the export above set.
    EXPECT_EQ(Module1().LastFolder, FolderToRemember(path("out.txt")));
}

TEST_F(FileToolsTest, ExportFailureShowsTheErrorAndKeepsTheStatus) {
    const QString status = form->Text4->text();
    // A 300-character file name is longer than common file systems allow, so creating it fails.
    files->accept(path(QString(300, QLatin1Char('a')) + ".txt"));   // a name too long to create
    form->showsave->trigger();
    expectErrorBox();
    EXPECT_EQ(form->Text4->text(), status);
    EXPECT_EQ(Module1().LastFolder, QStringLiteral("/start/folder"));
}

TEST_F(FileToolsTest, SaveDialogInsistsOnAnExistingFolder) {
    // Two queued answers: a path in a folder that does not exist, then cancel. The warning appears
    // between the two dialog opens.
    files->accept(path("no/such/folder/a.txt"));
    files->cancel();
    form->showsave->trigger();
    ASSERT_EQ(files->requests.size(), 2);   // shown again after the warning
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->last().title, QStringLiteral("文本框内容另存为"));
    // Rejecting the path must not create any of its folders.
    EXPECT_FALSE(QFileInfo::exists(path("no")));
}

TEST_F(FileToolsTest, NewDatabaseFile) {
    const QString file = path("shop.mdb");
    files->cancel();
    // Cancelling the dialog creates no file and shows no box.
    form->otheraccess->trigger();
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file));

    files->accept(file);
    form->otheraccess->trigger();
    const auto &r = files->last();
    EXPECT_EQ(r.mode, ui::FileDialogMode::Save);
    EXPECT_EQ(r.title, QStringLiteral("选择ACCESS数据库存放处"));
    EXPECT_EQ(r.filters[0].first, QStringLiteral("ACCESS数据库文件 (*.mdb)"));
    EXPECT_EQ(r.directory, QStringLiteral("/start/folder"));
    EXPECT_EQ(form->Text4->text(), QStringLiteral("新数据库建立成功，保存在") + file);
    ASSERT_EQ(boxes->shown.size(), 1);
    // The box text uses an ASCII comma where the status line uses a full-width one, so the two
    // strings are compared separately.
    EXPECT_EQ(boxes->last().text, QStringLiteral("新数据库建立成功,保存在") + file);
    EXPECT_EQ(boxes->last().title, QStringLiteral("提示"));
    EXPECT_EQ(boxes->last().icon, ui::Icon::None);
    EXPECT_EQ(Module1().LastFolder, FolderToRemember(file));
    // The new database opens with an empty password.
    EXPECT_EQ(openError(file, QString()), QString());

    // The same name again: the engine refuses, the file stays as it is.
    const QByteArray bytes = fileBytes(file);
    boxes->clear();
    // Resets LastFolder and the status line so the checks below can show that a refused create
    // leaves both alone.
    Module1().LastFolder = QStringLiteral("/start/folder");
    form->Text4->setText(QStringLiteral("before"));
    files->accept(file);
    form->otheraccess->trigger();
    expectErrorBox();
    EXPECT_EQ(fileBytes(file), bytes);
    EXPECT_EQ(form->Text4->text(), QStringLiteral("before"));
    EXPECT_EQ(Module1().LastFolder, QStringLiteral("/start/folder"));
}

TEST_F(FileToolsTest, BrowseFillsThePathBox) {
    form2 *f = openCompact();
    ASSERT_TRUE(f);
    files->cancel();
    click(f->Command1);
    // Cancelling leaves the path box at its starting text "db.mdb" and does not change LastFolder.
    EXPECT_EQ(f->Text1->text(), QStringLiteral("db.mdb"));
    EXPECT_EQ(Module1().LastFolder, QStringLiteral("/start/folder"));
    // A name with two dots, so the remembered folder is cut at the first dot, as FolderToRemember
    // does.
    const QString file = path("my.data.mdb");
    QFile(file).open(QIODevice::WriteOnly);
    files->accept(file);
    click(f->Command1);
    EXPECT_EQ(f->Text1->text(), file);
    EXPECT_EQ(Module1().LastFolder, FolderToRemember(file));
    EXPECT_EQ(files->last().title, QStringLiteral("请选择要使用的ACCESS文件路径"));
    EXPECT_EQ(files->last().mode, ui::FileDialogMode::Open);
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST(CompactStatus, SizeInKilobytesWithoutNeedlessDigits) {
    struct Case { qint64 bytes; const char *kb; };
    // The size in KB is bytes divided by 1024, written without trailing zeros. For example,
    // 148992/1024 = 145.5, 100000/1024 = 97.65625 and 1/1024 = 0.0009765625, while 1048576 gives
    // exactly 1024.
    for (auto c : {Case{148992, "145.5"}, Case{1048576, "1024"}, Case{100000, "97.65625"}, Case{0, "0"},
                   Case{1, "0.0009765625"}})
        EXPECT_EQ(compactStatusText(QStringLiteral("/d/shop.mdb"), c.bytes),
                  QStringLiteral("压缩/d/shop.mdb完成！压缩后大小为") + c.kb + QStringLiteral("KB"));
}
