// Table pick, field list and the paged text view on a single-file database.
#include "WorkbenchFixture.h"
#include "Controls.h"
#include "ui/Twips.h"
#include <QFontInfo>

using namespace wbtest;

namespace {
// Every line break in the text area is CR LF, so expected texts are built with this constant.
const QString CRLF = QStringLiteral("\r\n");
}

class PagesTest : public WorkbenchTest {
protected:
    void connectUsers() {
        connectWith(jetString(makeSqliteDb("users.db", kUsersSql)));
    }
    void selectFields(const QStringList &names) {
        for (int i = 0; i < form->List1->count(); ++i)
            form->List1->item(i)->setSelected(names.contains(form->List1->item(i)->text()));
    }
    // The order is first, previous, next and last page, then Command4 (go to page) and the Text1
    // page box.
    std::array<bool, 6> pageControls() const {
        return {form->firstpage->isEnabled(), form->prevpage->isEnabled(), form->nextpage->isEnabled(),
                form->lastpage->isEnabled(), form->Command4->isEnabled(), form->Text1->isEnabled()};
    }
};

TEST_F(PagesTest, TablePickPagesChosenFieldsAndSqlBoxSelects) {
    connectUsers();
    // Right after a pick, and before any render, Text1 shows "0", CurrentPage is 1, and QuerySql
    // holds the unordered select of all fields.
    pickTable("users");
    EXPECT_EQ(form->Label1->text(), QStringLiteral("users表的字段"));
    ASSERT_EQ(form->List1->count(), 2);
    EXPECT_EQ(form->List1->item(0)->text(), "ID");
    EXPECT_EQ(form->List1->item(1)->text(), "Name");
    EXPECT_EQ(form->Text1->text(), "0");
    EXPECT_EQ(Module1().CurrentPage, 1);
    EXPECT_EQ(Module1().QuerySql, "select * from users");
    EXPECT_EQ(form->Text4->text(), QStringLiteral("字段总数：2    如果不选择直接查询则查询全部字段。如果单笔数据较大，可以将分页设小一点。"));

    // A page size of 2 over 3 users gives 2 pages. The order is by ID descending, so page 1 shows
    // IDs 3 and 2, and page 2 shows Bob (ID 1) as row 3】, because row numbers run on across pages.
    form->Combo3->setText("2");
    click(form->Command2);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->last().text.toStdString();
    EXPECT_EQ(form->Text2->text(), QStringLiteral("查询字段：") + CRLF + "  [0]ID  [1]Name" + CRLF + CRLF +
                                       QStringLiteral("1】  ■3  ■Tom") + CRLF + CRLF +
                                       QStringLiteral("2】  ■2  ■Ann") + CRLF + CRLF);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("记录条数：3 页码：1/2"));
    EXPECT_EQ(form->Text1->text(), "1");
    EXPECT_EQ(form->Text4->text(), QStringLiteral("select * from users order by 1 desc  操作成功！"));
    EXPECT_EQ(form->Text3->text(), "select * from users order by 1 desc");
    // On the first page only the backward buttons are disabled. On the last page, checked below,
    // the forward ones are.
    EXPECT_EQ(pageControls(), (std::array<bool, 6>{false, false, true, true, true, true}));
    EXPECT_EQ(Module1().QueryMode, QStringLiteral("自动查询"));

    click(form->nextpage);
    EXPECT_EQ(form->Text2->text(), QStringLiteral("查询字段：") + CRLF + "  [0]ID  [1]Name" + CRLF + CRLF +
                                       QStringLiteral("3】  ■1  ■Bob") + CRLF + CRLF);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("记录条数：3 页码：2/2"));
    EXPECT_EQ(pageControls(), (std::array<bool, 6>{true, true, false, false, true, true}));

    // Selected fields with "回车★": every line break is CR LF.
    click(form->firstpage);
    // With both fields selected, the header puts the separator after each name, while each row
    // puts it before each value. "回车" in the separator becomes CR LF.
    selectFields({"ID", "Name"});
    form->Combo4->setText(QStringLiteral("回车★"));
    click(form->Command2);
    EXPECT_EQ(form->Text2->text(),
              QStringLiteral("查询字段：\r\nID\r\n★Name\r\n★\r\n\r\n1】\r\n★3\r\n★Tom\r\n\r\n2】\r\n★2\r\n★Ann\r\n\r\n"));
    EXPECT_EQ(form->Text4->text(), QStringLiteral("select ID,Name from users order by 1 desc  操作成功！"));

    // The manual view of a select from the SQL box.
    form->Combo3->setText("10");
    form->Combo4->setText(QStringLiteral("  ■"));
    form->Text3->setText("select Name from users order by ID");
    click(form->Command5);
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(form->Text2->text(), QStringLiteral("查询字段：\r\n  [0]Name\r\n\r\n1】  ■Bob\r\n\r\n2】  ■Ann\r\n\r\n3】  ■Tom\r\n\r\n"));
    EXPECT_EQ(form->Label2->text(), QStringLiteral("搜索记录条数：3 页码：1/1"));
    EXPECT_EQ(form->Text4->text(), QStringLiteral("select Name from users order by ID  操作成功！当前模式：手工查询"));
    EXPECT_EQ(pageControls(), (std::array<bool, 6>{false, false, false, false, false, false}));
}

// An empty table renders only the header, with 0 records, page 0/0, the page box at "0" and
// CurrentPage at 0.
TEST_F(PagesTest, EmptyResultNullsAndSeparators) {
    connectWith(jetString(makeSqliteDb("n.db", "create table e (a int, b text);"
                                               "create table n (a int, b text); insert into n values (1, null);")));
    pickTable("e");
    click(form->Command2);
    EXPECT_EQ(form->Text2->text(), QStringLiteral("查询字段：\r\n  [0]a  [1]b\r\n\r\n"));
    EXPECT_EQ(form->Label2->text(), QStringLiteral("记录条数：0 页码：0/0"));
    EXPECT_EQ(form->Text1->text(), "0");
    EXPECT_EQ(Module1().CurrentPage, 0);

    pickTable("n");
    struct Sep { QString combo, row; };
    // A NULL renders as an empty value. An empty separator gives two spaces between values, "回车"
    // gives CR LF before each value, and " ●" is used exactly as typed.
    for (const Sep &s : {Sep{"", "1】  1  \r\n\r\n"}, Sep{QStringLiteral("回车"), "1】\r\n1\r\n\r\n\r\n"},
                         Sep{QStringLiteral(" ●"), QStringLiteral("1】 ●1 ●\r\n\r\n")}}) {
        form->Combo4->setText(s.combo);
        click(form->Command2);
        EXPECT_TRUE(form->Text2->text().endsWith(s.row)) << form->Text2->text().toStdString();
    }
}

TEST_F(PagesTest, PageNumbersTypedAndClamped) {
    QString sql = "create table t (id integer primary key, v text);";
    sql += "with recursive c(i) as (select 1 union all select i+1 from c where i < 25) "
           "insert into t select i, 'v' || i from c;";
    connectWith(jetString(makeSqliteDb("p.db", sql)));
    pickTable("t");
    click(form->Command2);   // 25 rows, 10 a page: 3 pages
    EXPECT_EQ(form->Label2->text(), QStringLiteral("记录条数：25 页码：1/3"));
    struct Case { const char *typed; const char *line; const char *firstRow; };
    // "2.9" goes to page 2, not 3. 0 and negative numbers clamp to page 1, and 99 clamps to the
    // last page, 3. Page p starts at row 10(p-1)+1, so page 3 starts at 21】.
    for (auto c : {Case{"2.9", "记录条数：25 页码：2/3", "11】"}, Case{"0", "记录条数：25 页码：1/3", "1】"},
                   Case{"-3", "记录条数：25 页码：1/3", "1】"}, Case{"99", "记录条数：25 页码：3/3", "21】"}}) {
        form->Text1->setText(c.typed);
        click(form->Command4);
        EXPECT_EQ(form->Label2->text(), QString::fromUtf8(c.line)) << c.typed;
        // The first row follows the header's blank line, so matching CRLF CRLF in front of the row
        // number pins it to the start of the page.
        EXPECT_TRUE(form->Text2->text().contains(CRLF + CRLF + QString::fromUtf8(c.firstRow))) << c.typed;
    }
    // Enter in the page box acts as the button.
    form->Text1->setText("2");
    QTest::keyClick(form->Text1, Qt::Key_Return);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("记录条数：25 页码：2/3"));
    // On a middle page, such as 2 of 3, every page control is enabled.
    EXPECT_EQ(pageControls(), (std::array<bool, 6>{true, true, true, true, true, true}));

    // Text in the page box: error box, page unchanged, nothing rendered.
    const QString before = form->Text2->text();
    form->Text1->setText("abc");
    click(form->Command4);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->last().title, QStringLiteral("错误提示！"));
    EXPECT_TRUE(boxes->last().text.contains("abc"));
    // CurrentPage stays at the page shown before the bad input.
    EXPECT_EQ(Module1().CurrentPage, 2);
    EXPECT_EQ(form->Text2->text(), before);

    // A page size of 0 or "abc": error box, text area and page line unchanged.
    for (const char *size : {"0", "abc"}) {
        boxes->clear();
        form->Combo3->setText(size);
        click(form->Command2);
        ASSERT_EQ(boxes->shown.size(), 1) << size;
        EXPECT_EQ(boxes->last().title, QStringLiteral("错误提示！"));
        EXPECT_EQ(form->Text2->text(), before) << size;
        EXPECT_EQ(form->Label2->text(), QStringLiteral("记录条数：25 页码：2/3")) << size;
    }
}

// With one row a page, page 32768 is one past the largest signed 16-bit value. In descending
// order, row n holds id 1000001 - n, so row 32768 holds 967233.
TEST_F(PagesTest, RowNumbersBeyondSixteenBits) {
    const QString sql = "create table big (id integer primary key, v text);"
                        "with recursive c(i) as (select 1 union all select i+1 from c where i < 1000000) "
                        "insert into big select i, 'r' || i from c;";
    connectWith(jetString(makeSqliteDb("big.db", sql)));
    pickTable("big");
    form->Combo3->setText("1");
    click(form->Command2);
    form->Text1->setText("32768");
    click(form->Command4);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->last().text.toStdString();
    EXPECT_TRUE(form->Text2->text().endsWith(QStringLiteral("32768】  ■967233  ■r967233\r\n\r\n")))
        << form->Text2->text().toStdString();

    // lastpage, clicked without Command2, already uses the new size of 100: 1000000/100 gives
    // 10000 pages, and the last row, 1000000】, holds id 1.
    form->Combo3->setText("100");
    click(form->lastpage);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("记录条数：1000000 页码：10000/10000"));
    EXPECT_TRUE(form->Text2->text().endsWith(QStringLiteral("1000000】  ■1  ■r1\r\n\r\n")));
}

// The generated SQL brackets only names that need it, so Qty stays bare. Real values print without
// trailing zeros, and "order by 1 desc" puts 2.5 before 1.25.
TEST_F(PagesTest, ThreeHundredFieldsAndNamesThatNeedQuoting) {
    QStringList cols;
    for (int i = 0; i < 300; ++i)
        cols << QStringLiteral("c%1 int").arg(i);
    connectWith(jetString(makeSqliteDb("q.db", "create table wide (" + cols.join(',') + ");"
                                               "create table [Order Details] ([Unit Price] real, Qty int);"
                                               "insert into [Order Details] values (2.5, 3), (1.25, 7);"
                                               "create table [订单 明细] ([编号 一] int); insert into [订单 明细] values (9);")));
    pickTable("wide");
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(form->List1->count(), 300);
    EXPECT_EQ(Module1().FieldCount, 300);

    pickTable("Order Details");
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->last().text.toStdString();
    EXPECT_EQ(Module1().TableName, "Order Details");
    selectFields({"Unit Price", "Qty"});
    click(form->Command2);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->last().text.toStdString();
    EXPECT_EQ(form->Text3->text(), "select [Unit Price],Qty from [Order Details] order by 1 desc");
    EXPECT_EQ(form->Text2->text(), QStringLiteral("查询字段：\r\nUnit Price  ■Qty  ■\r\n\r\n1】  ■2.5  ■3\r\n\r\n2】  ■1.25  ■7\r\n\r\n"));

    // A Chinese table and field name with a space must render too. With no fields selected, the
    // header shows the [0] form.
    pickTable(QStringLiteral("订单 明细"));
    click(form->Command2);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->last().text.toStdString();
    EXPECT_TRUE(form->Text2->text().contains(QStringLiteral("[0]编号 一")));
    EXPECT_TRUE(form->Text2->text().endsWith(QStringLiteral("1】  ■9\r\n\r\n")));
}

// At one row a page, the manual query keeps its mode through a table pick. nextpage still shows
// the manual prefix, and Text4 shows the pick's unordered statement. Only Command2 switches back
// to automatic mode.
TEST_F(PagesTest, ManualModeSurvivesATablePick) {
    connectUsers();
    form->Combo3->setText("1");
    form->Text3->setText("select * from users");
    click(form->Command5);
    pickTable("users");
    click(form->nextpage);   // still manual: the pick's statement, all columns, no ordering
    EXPECT_EQ(form->Label2->text(), QStringLiteral("搜索记录条数：3 页码：2/3"));
    EXPECT_EQ(form->Text4->text(), QStringLiteral("select * from users  操作成功！当前模式：手工查询"));
    click(form->Command2);
    EXPECT_EQ(Module1().QueryMode, QStringLiteral("自动查询"));
}

// A million rows at 10 a page give 100000 pages, the longest page line and page box value that the
// test checks.
TEST_F(PagesTest, PageLineAndPageBoxStayReadableAtAMillionRows) {
    const QString sql = "create table big (id integer primary key);"
                        "with recursive c(i) as (select 1 union all select i+1 from c where i < 1000000) "
                        "insert into big select i from c;";
    connectWith(jetString(makeSqliteDb("million.db", sql)));
    pickTable("big");
    form->Combo3->setText("10");
    click(form->Command2);
    click(form->lastpage);
    ASSERT_TRUE(boxes->shown.isEmpty()) << boxes->last().text.toStdString();
    const QString line = QStringLiteral("记录条数：1000000 页码：100000/100000");
    ASSERT_EQ(form->Label2->text(), line);
    ASSERT_EQ(form->Text1->text(), "100000");

    // At the starting size the page line and the page box keep their places and sizes.
    form->applyLayout(10620, 8580, 10620 + 60);
    EXPECT_EQ(form->Label2->geometry(), ui::twipsRect(3795, 7680, 10620 + 60 - 7000, 255));
    EXPECT_EQ(form->Text1->geometry(), ui::twipsRect(9420, 7680, 375, 300));

    // Every number is drawn whole inside the label, and its tooltip has the whole line.
    auto *label = qobject_cast<wb::FitLabel *>(form->Label2);
    ASSERT_TRUE(label);
    const QString shown = label->shownText();
    for (const char *number : {"1000000", "100000/100000"})
        EXPECT_TRUE(shown.contains(QLatin1String(number))) << shown.toStdString();
    EXPECT_LE(QFontMetrics(label->shownFont()).horizontalAdvance(shown), label->contentsRect().width());
    EXPECT_GE(QFontInfo(label->shownFont()).pixelSize(), 8);

    // The page box: a smaller font, or the whole number in its tooltip.
    const int room = form->Text1->width() - 8;
    const bool fits = QFontMetrics(form->Text1->font()).horizontalAdvance("100000") <= room;
    EXPECT_TRUE(fits || form->Text1->toolTip() == "100000");

    // A short line is drawn as it is, with no tooltip.
    click(form->firstpage);
    form->Combo3->setText("500000");
    click(form->Command2);
    EXPECT_EQ(label->shownText(), form->Label2->text());
    EXPECT_EQ(label->shownFont(), form->Label2->font());
    EXPECT_EQ(form->Text1->toolTip(), QString());
}
