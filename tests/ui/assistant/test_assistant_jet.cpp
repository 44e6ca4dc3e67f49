// A genuine Access (ACE) file in the assistant: connect by the Access dialog, list, open, scroll,
// search and select; every change refused with the message; the file's bytes never change.
#include "AssistantFixture.h"
#include "data/JetDriver.h"
#include "support/JetFixture.h"
#include <QApplication>
#include <QFileInfo>
#include <QTest>

using namespace assistant_test;
using namespace testing_support;
using Nav = ui::DBNavigator;

namespace {

class JetAssistantTest : public AssistantTest {
protected:
    void SetUp() override {
        AssistantTest::SetUp();
        path = jetFixture(kAceAssets);
        digest = sha256Of(path);
        folder = folderEntries(QFileInfo(path).absolutePath());
        connectSingleFile(path);
        ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.last().text.toStdString();
    }
    void TearDown() override {
        AssistantTest::TearDown();
        EXPECT_EQ(sha256Of(path), digest);
        EXPECT_EQ(folderEntries(QFileInfo(path).absolutePath()), folder);
    }
    // The one box shown since the last look says the file is read-only.
    void expectRefused(const char *what) {
        ASSERT_EQ(boxes.shown.size(), 1) << what;
        EXPECT_EQ(boxes.last().text.toStdString(), db::readOnlyMessage().toStdString()) << what;
        boxes.clear();
    }
    QString path;
    QByteArray digest;
    QStringList folder;
};

} // namespace

TEST_F(JetAssistantTest, ListsOpensScrollsAndSearches) {
    EXPECT_EQ(band(0), QStringLiteral("ACCESS"));
    QStringList listed;
    for (int i = 0; i < Form1->ListBox1->count(); ++i)
        listed << Form1->ListBox1->item(i)->text();
    EXPECT_EQ(listed, QStringList{QStringLiteral("Asset Items")});   // no MSys tables

    ASSERT_TRUE(openTable(QStringLiteral("Asset Items")));
    EXPECT_EQ(gridRows(), 65);
    EXPECT_EQ(Form1->DBGrid1->model()->columnCount(), 13);
    EXPECT_EQ(cell(0, 0), QStringLiteral("30050"));
    navigate(Nav::nbLast);
    EXPECT_EQ(Form1->DataSource1->currentRow(), 64);
    EXPECT_EQ(cell(64, 0), QStringLiteral("30118"));
    EXPECT_EQ(cell(64, 8), QStringLiteral("3425.5"));
    navigate(Nav::nbPrior);
    EXPECT_EQ(Form1->DataSource1->currentRow(), 63);
    grid()->scrollToRow(gridRows() - 1);
    EXPECT_EQ(grid()->topRow() + grid()->visibleRows(), 65);

    search(QStringLiteral("Description"), QStringLiteral("Directors"));
    EXPECT_EQ(gridRows(), 1);
    EXPECT_EQ(cell(0, 4), QStringLiteral("Directors Desk"));
    EXPECT_TRUE(boxes.shown.isEmpty());

    Form1->SQLS2->trigger();
    Form6->Memo1->setPlainText(QStringLiteral("select [Asset No], Cost from [Asset Items] where Cost > 3000 order by Cost desc"));
    Form6->Button1->click();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.last().text.toStdString();
    EXPECT_EQ(gridRows(), 7);
    EXPECT_EQ(cell(0, 1), QStringLiteral("6799"));
    EXPECT_EQ(cell(6, 1), QStringLiteral("3425.5"));
}

TEST_F(JetAssistantTest, EveryChangeIsRefusedWithTheMessage) {
    ASSERT_TRUE(openTable(QStringLiteral("Asset Items")));
    // The navigator's edit buttons: a click says why, before any question.
    for (Nav::Button b : {Nav::nbInsert, Nav::nbEdit, Nav::nbDelete}) {
        navigate(b);
        expectRefused("navigator");
    }
    EXPECT_EQ(Form1->DataSource1->state(), ui::DataSource::Browse);
    EXPECT_EQ(gridRows(), 65);

    // The grid's keys: Insert, Ctrl+Delete, F2 and typing into a cell.
    QApplication::setActiveWindow(Form1);
    grid()->setFocus();
    grid()->setCurrentCell(1, 1);
    QTest::keyClick(grid(), Qt::Key_Insert);
    expectRefused("Insert");
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    expectRefused("Ctrl+Delete");
    QTest::keyClick(grid(), Qt::Key_F2);
    expectRefused("F2");
    QTest::keyClicks(grid(), "x");
    expectRefused("typing");
    EXPECT_FALSE(grid()->setCellText(1, 1, QStringLiteral("changed")));
    EXPECT_EQ(cell(1, 1), QStringLiteral("Computer Hardware"));
    // Moving about stays silent.
    QTest::keyClick(grid(), Qt::Key_Down);
    QTest::keyClick(grid(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(grid(), Qt::Key_Down);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(gridRows(), 65);

    // The console refuses a change with the message, not the short error text.
    Form1->SQLS2->trigger();
    for (const char *sql : {"delete from [Asset Items]", "update [Asset Items] set Cost = 0",
                            "create table t (a int)", "insert into [Asset Items] select * from [Asset Items]"}) {
        Form6->Memo1->setPlainText(QString::fromUtf8(sql));
        Form6->Button1->click();
        expectRefused(sql);
    }
    Form6->hide();

    // Compacting the file is refused too.
    Form1->MDB3Click();
    Form7->Edit3->setText(path);
    Form7->SpeedButton8->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.last().text, db::jetCompactRefusal());
    EXPECT_EQ(readRows(assistant::fillJetConnectionFormat(path, {}), "select count(*), sum(Cost) from [Asset Items]"),
              QStringList{QStringLiteral("65|98164.5")});
}
