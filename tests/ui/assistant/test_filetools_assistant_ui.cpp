// The new and compact tabs of the assistant's Access dialog, through the real windows.
#include "ADO.h"
#include "AssistantFixture.h"
#include "support/FaultInjection.h"
#include "support/PrivateTempFolder.h"
#include "support/SingleFileFixture.h"

using namespace testing_support;

namespace {

// Joins the assistant fixture with a private temp folder that supplies path() and
// expectNoLeftovers. TearDown clears any rename fault before the base TearDown, so a fault armed
// in one test cannot reach the next.
class AccessTabsTest : public assistant_test::AssistantTest, protected PrivateTempFolder {
protected:
    void TearDown() override {
        clearRenameFault();
        AssistantTest::TearDown();
    }
};

} // namespace

// SpeedButton5 creates the file named in Edit2 with the MaskEdit2 password. It shows one box with
// the application title and no icon, and leaves the dialog open.
TEST_F(AccessTabsTest, NewTabCreatesTheFileAndSaysSo) {
    Form1->MDB4Click();
    ASSERT_TRUE(Form7->isVisible());
    EXPECT_EQ(Form7->PageControl1->currentIndex(), 1);
    Form7->Edit2->setText(path("new.mdb"));
    Form7->MaskEdit2->setText(QStringLiteral("pw"));
    Form7->SpeedButton5->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.last().text, path("new.mdb") + QStringLiteral("建立成功！"));
    EXPECT_EQ(boxes.last().title, settings::ApplicationTitle());
    EXPECT_EQ(boxes.last().icon, ui::Icon::None);
    // openError returns an empty string when the file opens, so the right password works and any
    // other fails.
    EXPECT_EQ(openError(path("new.mdb"), QStringLiteral("pw")), QString());
    EXPECT_FALSE(openError(path("new.mdb"), QStringLiteral("other")).isEmpty());
    EXPECT_TRUE(Form7->isVisible());   // the dialog stays open over the disabled main window
    EXPECT_FALSE(Form1->isEnabled());

    // Again on the same path: nothing is shown and the file is as it was.
    const QByteArray bytes = fileBytes(path("new.mdb"));
    // A second create on an existing path is refused silently, even with a different (empty)
    // password, and the file's bytes stay the same.
    boxes.clear();
    Form7->MaskEdit2->setText(QString());
    Form7->SpeedButton5->click();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(fileBytes(path("new.mdb")), bytes);
    // Only the named files may remain in the folder, so no temporary copy is left behind.
    expectNoLeftovers({"new.mdb"});
}

// SpeedButton8 compacts the Edit3 file in place with the MaskEdit3 password. The result must be
// under a quarter of the old size, with the same rows under the same password.
TEST_F(AccessTabsTest, CompactTabCompactsInPlaceKeepingThePassword) {
    makeSparseDatabase(path("shop.mdb"), QStringLiteral("pw"));
    const qint64 before = QFileInfo(path("shop.mdb")).size();
    const QStringList rows = itemRows(path("shop.mdb"), QStringLiteral("pw"));
    Form1->MDB3Click();
    EXPECT_EQ(Form7->PageControl1->currentIndex(), 2);
    Form7->Edit3->setText(path("shop.mdb"));
    Form7->MaskEdit3->setText(QStringLiteral("pw"));
    Form7->SpeedButton8->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.last().text, path("shop.mdb") + QStringLiteral("压缩成功！"));
    EXPECT_LT(QFileInfo(path("shop.mdb")).size(), before / 4);
    EXPECT_EQ(itemRows(path("shop.mdb"), QStringLiteral("pw")), rows);
    EXPECT_TRUE(Form7->isVisible());
    expectNoLeftovers({"shop.mdb"});
}

TEST_F(AccessTabsTest, FailedCompactShowsNothingAndKeepsTheFile) {
    makeSparseDatabase(path("shop.mdb"), QStringLiteral("pw"), 200, 10);
    const QByteArray original = fileBytes(path("shop.mdb"));
    Form1->MDB3Click();
    struct Case { QString path, password; };
    // A wrong password and a missing file both fail with no box. The last round arms a refused
    // rename, so compaction reaches its final step and still shows nothing.
    for (const Case &c : {Case{path("shop.mdb"), "wrong"}, Case{path("missing.mdb"), "pw"}}) {
        Form7->Edit3->setText(c.path);
        Form7->MaskEdit3->setText(c.password);
        Form7->SpeedButton8->click();
    }
    failRenamesTo(path("shop.mdb"));
    Form7->Edit3->setText(path("shop.mdb"));
    Form7->MaskEdit3->setText(QStringLiteral("pw"));
    Form7->SpeedButton8->click();
    EXPECT_GT(refusedRenames(), 0);
    EXPECT_TRUE(boxes.shown.isEmpty());
    // Across all three failures the original bytes survive unchanged.
    EXPECT_EQ(fileBytes(path("shop.mdb")), original);
    expectNoLeftovers({"shop.mdb"});
}

// Compacts the very file the grid has open, then edits cell (0,1) and moves to row 2 so the edit
// is posted. itemRows reads the change through a separate connection.
TEST_F(AccessTabsTest, CompactingTheConnectedFileKeepsTheGridEditable) {
    const QString file = path("shop.mdb");
    makeSparseDatabase(file, QStringLiteral("pw"));
    const qint64 before = QFileInfo(file).size();
    connectSingleFile(file, QStringLiteral("pw"));
    ASSERT_TRUE(openTable("items"));
    ASSERT_EQ(cell(0, 1), QStringLiteral("名称1"));

    Form1->MDB3Click();
    Form7->Edit3->setText(file);
    Form7->MaskEdit3->setText(QStringLiteral("pw"));
    Form7->SpeedButton8->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.last().text, file + QStringLiteral("压缩成功！"));
    EXPECT_LT(QFileInfo(file).size(), before / 4);
    Form7->close();

    // The grid works on the compacted file: an edit is posted and read back by another connection.
    ASSERT_EQ(Form1->DataSource1->DataSet(), Form1->ADOTable1);
    ASSERT_TRUE(Form1->ADOTable1->Active());
    ASSERT_TRUE(grid()->setCellText(0, 1, QStringLiteral("压缩后")));
    grid()->setCurrentCell(2, 1);
    // The box count staying at 1, the compact message only, means posting raised no error box.
    EXPECT_EQ(boxes.shown.size(), 1) << boxes.last().text.toStdString();
    EXPECT_EQ(itemRows(file, QStringLiteral("pw")).first(), QStringLiteral("1:压缩后"));
    expectNoLeftovers({"shop.mdb"});
}
