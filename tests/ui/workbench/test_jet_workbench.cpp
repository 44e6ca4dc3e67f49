// Genuine Jet and ACE files in the workbench: connect by typed string and by the Access dialog,
// list, pick, page to the last page, select in the SQL box; changes and compaction refused with
// the message; the file's bytes never change and nothing appears beside it.
#include "WorkbenchFixture.h"
#include "data/Connection.h"
#include "data/JetDriver.h"
#include "data/Recordset.h"
#include "form2.h"
#include "support/Files.h"
#include "support/JetFixture.h"
#include <QFileInfo>

using namespace wbtest;
using namespace testing_support;

namespace {

// For each fixture file a test uses, records its SHA-256 digest and its folder listing, then
// checks both after teardown. Any write to the database, or any file left beside it, fails the
// test.
class JetWorkbenchTest : public WorkbenchTest {
protected:
    // Call use() before the workbench touches the file, because the snapshot taken here is the
    // baseline for the teardown comparison.
    QString use(const QString &fixture) {
        const QString path = jetFixture(fixture);
        files.append({path, sha256Of(path), folderEntries(QFileInfo(path).absolutePath())});
        return path;
    }
    void TearDown() override {
        // The base teardown runs first, so the checks see the files as they are once the workbench
        // is torn down.
        WorkbenchTest::TearDown();
        for (const auto &f : files) {
            EXPECT_EQ(sha256Of(f.path), f.digest) << f.path.toStdString();
            EXPECT_EQ(folderEntries(QFileInfo(f.path).absolutePath()), f.folder) << f.path.toStdString();
        }
    }
    // Table names in Combo1's list order.
    QStringList tables() const {
        QStringList out;
        for (int i = 0; i < form->Combo1->count(); ++i)
            out << form->Combo1->itemText(i);
        return out;
    }
    struct Watched {
        QString path;
        QByteArray digest;
        QStringList folder;
    };
    QList<Watched> files;
};

} // namespace

TEST_F(JetWorkbenchTest, TypedStringListPickPageAndSelect) {
    connectWith(jetString(use(kJetDates)));
    // Only the one user table appears; system tables are left out of the list.
    EXPECT_EQ(tables(), QStringList{QStringLiteral("DateTest")});   // no MSys tables
    pickTable(QStringLiteral("DateTest"));
    ASSERT_EQ(form->List1->count(), 6);
    EXPECT_EQ(form->List1->item(1)->text(), QStringLiteral("DateTimeCol"));

    // A page size of 2 over 6 records gives 3 pages, hence "1/3" in Label2 after Command2.
    form->Combo3->setText(QStringLiteral("2"));
    click(form->Command2);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->last().text.toStdString();
    EXPECT_EQ(form->Label2->text(), QStringLiteral("记录条数：6 页码：1/3"));
    // Each row starts with its number and "】", and its fields are joined by Combo4's default
    // separator "  ■".
    EXPECT_TRUE(form->Text2->text().contains(QStringLiteral("1】  ■6  ■2021-12-02 00:00:00")))
        << form->Text2->text().toStdString();

    click(form->lastpage);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("记录条数：6 页码：3/3"));
    // Years 9999 and before 1900 are shown as they are stored.
    EXPECT_TRUE(form->Text2->text().contains(QStringLiteral("5】  ■2  ■9999-01-01 00:00:00")))
        << form->Text2->text().toStdString();
    form->Text1->setText(QStringLiteral("2"));
    // Command4 jumps to the page typed in Text1, here page 2 of 3.
    click(form->Command4);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("记录条数：6 页码：2/3"));
    EXPECT_TRUE(form->Text2->text().contains(QStringLiteral("1898-01-01 00:00:00")));

    form->Text3->setText(QStringLiteral("select IDCol, DateTimeCol from DateTest where IDCol in (3, 4) order by IDCol"));
    click(form->Command5);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->last().text.toStdString();
    // Typed SQL run through Command5 sets QueryMode to the manual-query value.
    EXPECT_EQ(Module1().QueryMode, QStringLiteral("手工查询"));
    EXPECT_TRUE(form->Text2->text().contains(QStringLiteral("■3  ■1898-01-01 00:00:00")));
    EXPECT_TRUE(form->Text2->text().contains(QStringLiteral("■4  ■0632-01-01 00:00:00")));
}

// The dataaccess action opens form2, and existing<form2>() returns that open dialog. Its Command2
// connects the path typed in Text1.
TEST_F(JetWorkbenchTest, AccessDialogConnectsAnAceFile) {
    const QString path = use(kAceAssets);
    form->dataaccess->trigger();
    settle();
    form2 *f = ui::SecondaryWindow::existing<form2>();
    ASSERT_TRUE(f);
    f->Text1->setText(path);
    click(f->Command2);
    settle();
    // A successful connect shows exactly one box, titled 提示. It is cleared so later checks start
    // with no boxes.
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->last().title, QStringLiteral("提示")) << boxes->last().text.toStdString();
    boxes->clear();
    EXPECT_EQ(Module1().DbKind, QStringLiteral("access"));
    EXPECT_EQ(tables(), QStringList{QStringLiteral("Asset Items")});
    pickTable(QStringLiteral("Asset Items"));
    EXPECT_EQ(form->List1->count(), 13);
    click(form->Command2);
    // 65 records at the default page size of 10 give 7 pages, the last holding 5 rows.
    EXPECT_EQ(form->Label2->text(), QStringLiteral("记录条数：65 页码：1/7"));
    click(form->lastpage);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("记录条数：65 页码：7/7"));
    EXPECT_TRUE(form->Text2->text().contains(QStringLiteral("65】  ■30050")));
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_F(JetWorkbenchTest, ChangesAndCompactionAreRefusedBeforeAnyQuestion) {
    const QString path = use(kAceAssets);
    connectWith(jetString(path));
    // Each change statement must be refused with the read-only message as the only box. A queued
    // Yes would answer any confirmation, so a question asked first would also show up here.
    for (const char *sql : {"delete from [Asset Items]", "update [Asset Items] set Cost = 0", "create table t (a int)",
                            "drop table [Asset Items]"}) {
        boxes->clear();
        boxes->script = {ui::Answer::Yes};   // were a question asked, it would be answered yes
        form->Text3->setText(QString::fromUtf8(sql));
        click(form->Command5);
        ASSERT_EQ(boxes->shown.size(), 1) << sql;
        EXPECT_EQ(boxes->last().title, QStringLiteral("错误提示！")) << sql;
        EXPECT_EQ(boxes->last().text, db::readOnlyMessage()) << sql;
    }
    // A select that smuggles a change in behind it is refused as a whole (as more than one
    // statement, before the read-only check is reached); nothing asks a question.
    boxes->clear();
    form->Text3->setText(QStringLiteral("select 1; delete from [Asset Items]"));
    click(form->Command5);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->last().title, QStringLiteral("错误提示！"));

    boxes->clear();
    // othercom opens the same dialog, and its Command3 asks for compaction, which is refused with
    // jetCompactRefusal.
    form->othercom->trigger();
    settle();
    form2 *f = ui::SecondaryWindow::existing<form2>();
    ASSERT_TRUE(f);
    f->Text1->setText(path);
    click(f->Command3);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->last().text, db::jetCompactRefusal());
    f->close();
    settle();

    // A fresh connection confirms that all 65 rows remain after every refusal.
    db::Connection c;
    c.Open(jetString(path));
    auto rs = c.Execute(QStringLiteral("select count(*) from [Asset Items]"));
    EXPECT_EQ(rs->text(0), QStringLiteral("65"));
}
