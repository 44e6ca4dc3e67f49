// The workbench's text-area tools and single-file database tools, through the real windows.
#include "DBEngine.h"
#include "FileTools.h"
#include "TextAreaTools.h"
#include "WorkbenchFixture.h"
#include "form2.h"
#include "support/FakeColorDialog.h"
#include "support/FaultInjection.h"
#include "support/SingleFileFixture.h"
#include <QGroupBox>
#include <QTemporaryDir>

using namespace testing_support;

namespace {

class FileToolsTest : public wbtest::WorkbenchTest {
protected:
    void SetUp() override {
        WorkbenchTest::SetUp();
        colours = std::make_unique<FakeColorDialog>();
        boxes->clear();
        Module1().LastFolder = QStringLiteral("/start/folder");
    }
    void TearDown() override {
        clearRenameFault();
        colours.reset();
        WorkbenchTest::TearDown();
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    void expectErrorBox() {
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->last().title, QStringLiteral("错误提示！"));
        EXPECT_EQ(boxes->last().icon, ui::Icon::Exclamation);
        EXPECT_FALSE(boxes->last().text.isEmpty());
    }
    form2 *openCompact() {
        form->othercom->trigger();
        settle();
        form2 *f = SecondaryWindow::existing<form2>();
        EXPECT_TRUE(f);
        return f;
    }

    QTemporaryDir dir{tempDir() + "/ui-XXXXXX"};
    std::unique_ptr<FakeColorDialog> colours;
};

} // namespace

TEST_F(FileToolsTest, LockTogglesCheckMarkAndReadOnlyTogether) {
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
    QTest::keyClicks(form->Text2, "more");
    EXPECT_EQ(form->Text2->text(), QStringLiteral("typed"));
}

TEST_F(FileToolsTest, ClearEmptiesOnlyTheText) {
    form->showclear->trigger();
    EXPECT_EQ(form->Text2->text(), QString());
    EXPECT_TRUE(form->Text2->isReadOnly());
    EXPECT_TRUE(form->showlock->isChecked());
}

TEST_F(FileToolsTest, ColoursComeFromTheDialogOpeningOnBlack) {
    const QColor bg = form->Text2->palette().color(QPalette::Base);
    const QColor fg = form->Text2->palette().color(QPalette::Text);
    colours->script = {std::nullopt, 0x0000FFu /* red */, std::nullopt, 0xFF0000u /* blue */};
    form->showbg->trigger();   // cancel
    EXPECT_EQ(form->Text2->palette().color(QPalette::Base), bg);
    form->showbg->trigger();
    EXPECT_EQ(form->Text2->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(form->Text2->palette().color(QPalette::Text), fg);
    form->showfont->trigger();   // cancel
    EXPECT_EQ(form->Text2->palette().color(QPalette::Text), fg);
    form->showfont->trigger();
    EXPECT_EQ(form->Text2->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(form->Text2->palette().color(QPalette::Base), QColor(255, 0, 0));
    ASSERT_EQ(colours->requests.size(), 4);
    for (const auto &r : colours->requests) {
        EXPECT_EQ(r.initial, 0u);   // black, whatever the area shows
        EXPECT_EQ(r.customColors, QList<quint32>(16, 0));
    }
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_F(FileToolsTest, AccessDialogModes) {
    form2 *f = openCompact();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Ms Access数据库 压缩参数"));
    EXPECT_EQ(f->frame()->title(), QStringLiteral("Ms Access数据库 压缩"));
    EXPECT_FALSE(f->Command2->isVisible());
    EXPECT_TRUE(f->Command3->isVisible());
    EXPECT_TRUE(f->Command1->isVisible());
    EXPECT_FALSE(form->isEnabled());
    f->close();
    settle();
    EXPECT_TRUE(form->isEnabled());
    form->dataaccess->trigger();
    settle();
    f = SecondaryWindow::existing<form2>();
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
    EXPECT_LT(after, before / 4);
    EXPECT_EQ(form->Text4->text(), compactStatusText(file, after));
    EXPECT_EQ(itemRows(file, QStringLiteral("pw")), rows);
    EXPECT_FALSE(openError(file, QStringLiteral("other")).isEmpty());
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
    EXPECT_EQ(fileBytes(file + ".bak"), QByteArray("an older backup"));
    QFile::remove(file + ".bak");

    // The final rename fails: the user's file keeps its bytes and no copy is left.
    failRenamesTo(file);
    boxes->clear();
    f->Text1->setText(file);
    f->Text2->setText(QStringLiteral("pw"));
    click(f->Command3);
    EXPECT_GT(refusedRenames(), 0);
    expectErrorBox();

    EXPECT_EQ(fileBytes(file), original);
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"shop.mdb"});
    EXPECT_EQ(form->Text4->text(), status);
}

TEST(CompactStatus, SizeInKilobytesWithoutNeedlessDigits) {
    struct Case { qint64 bytes; const char *kb; };
    for (auto c : {Case{148992, "145.5"}, Case{1048576, "1024"}, Case{100000, "97.65625"}, Case{0, "0"},
                   Case{1, "0.0009765625"}})
        EXPECT_EQ(compactStatusText(QStringLiteral("/d/shop.mdb"), c.bytes),
                  QStringLiteral("压缩/d/shop.mdb完成！压缩后大小为") + c.kb + QStringLiteral("KB"));
}
