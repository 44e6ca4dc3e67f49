/*
 * Covers the new-table designer window Form7, built anew for each test with DbKind preset so its
 * caption can be checked. A test types a row count into Text2 and clicks Command1. expectRows then
 * checks that each per-row control group has that many members, placed 350 twips apart inside
 * Frame1, and that the frame, the create button and the window have grown to match. Positions are
 * read back in twips through ui::twipsGeometry, so the expected numbers are design units rather
 * than screen pixels. DesignerRowCount is also tested on its own to show which typed strings yield
 * a count.
 */
#include "Form7.h"
#include "Module1.h"
#include "ui/Twips.h"
#include <cstdlib>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class Designer : public ::testing::Test {
protected:
    // DbKind is set before Form7 is constructed because Label2's caption is checked right after
    // construction; tests that need another kind delete the form and build a new one.
    void SetUp() override {
        Module1().DbKind = "access";
        form = new Form7;
        form->show();
    }
    // form is a QPointer, so data() is null once the window has deleted itself, as after Esc, and
    // the delete then does nothing.
    void TearDown() override { delete form.data(); }

    // The click on Command1 is what applies the count; setting the text alone leaves the rows as
    // they are.
    void apply(const QString &count) {
        form->Text2->setText(count);
        QTest::mouseClick(form->Command1, Qt::LeftButton);
    }
    int top(QWidget *w) const { return ui::twipsGeometry(w).top(); }
    int height(QWidget *w) const { return ui::twipsGeometry(w).height(); }

    // Every group holds r elements, placed 350 twips apart below element 0, and the frame,
    // the create button and the window have grown by 350 for each row after the first.
    void expectRows(int r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(form->rowCount(), r);
        // Nine per-row control groups are copied into lists of QWidget pointers, so one loop can
        // check all of them.
        const QList<QList<QWidget *>> groups = {
            {form->Label4.begin(), form->Label4.end()}, {form->Text3.begin(), form->Text3.end()},
            {form->Combo2.begin(), form->Combo2.end()}, {form->Label5.begin(), form->Label5.end()},
            {form->Text4.begin(), form->Text4.end()},   {form->Label6.begin(), form->Label6.end()},
            {form->Text5.begin(), form->Text5.end()},   {form->Check1.begin(), form->Check1.end()},
            {form->Check2.begin(), form->Check2.end()}};
        for (const auto &g : groups) {
            ASSERT_EQ(g.size(), r);
            for (int i = 0; i < r; ++i) {
                // Every element is compared with element 0 of its own group, so the first row sets
                // the left edge, the size and the base for the 350-twip step.
                const QRect e = ui::twipsGeometry(g[i]), e0 = ui::twipsGeometry(g[0]);
                EXPECT_EQ(e.left(), e0.left()) << g[0]->objectName().toStdString() << i;
                EXPECT_EQ(e.top(), e0.top() + 350 * i) << g[0]->objectName().toStdString() << i;
                EXPECT_EQ(e.size(), e0.size());
                EXPECT_EQ(g[i]->parentWidget(), form->Frame1);
                EXPECT_EQ(g[i]->objectName(), g[0]->objectName());
                // Each row's widgets share the group's objectName and carry an "index" property
                // equal to their 0-based row.
                EXPECT_EQ(g[i]->property("index").toInt(), i);
                EXPECT_TRUE(g[i]->isVisible());
            }
        }
        // Worked example for r = 2: frame height 975 + 350 = 1325, button top 600 + 350 = 950, and
        // window height 1845 + 350 = 2195.
        EXPECT_EQ(height(form->Frame1), 975 + 350 * (r - 1));
        EXPECT_EQ(top(form->Command2), 600 + 350 * (r - 1));
        EXPECT_EQ(height(form), 1845 + 350 * (r - 1));
        // The pixel height is checked as well, so the twips geometry and the real widget size have
        // to agree.
        EXPECT_EQ(form->height(), ui::twipsToPixels(1845 + 350 * (r - 1)));
    }

    // A guarded pointer lets TearDown and the Esc test tell when the window has already destroyed
    // itself.
    QPointer<Form7> form;
};

} // namespace

TEST_F(Designer, WindowAtOpening) {
    EXPECT_EQ(form->windowTitle(), "新建数据表");
    EXPECT_EQ(form->Label2->text(), "数据库类型：access");
    EXPECT_EQ(form->Label1->text(), "数据表名：");
    EXPECT_EQ(form->Label3->text(), "字段数：");
    EXPECT_EQ(form->Text2->text(), "2");
    EXPECT_TRUE(form->Text1->text().isEmpty());
    EXPECT_EQ(form->Command1->text(), "确定(&E)");
    EXPECT_EQ(form->Command2->text(), "建立数据表(&M)");
    EXPECT_EQ(form->Frame1->title(), "字段信息");
    // The opening size of 8820 x 1845 twips is the one-row layout that every expectRows figure
    // grows from.
    EXPECT_EQ(ui::twipsGeometry(form), QRect(0, 0, 8820, 1845));
    EXPECT_EQ(form->minimumSize(), form->maximumSize()); // not resizable
    EXPECT_TRUE(form->Check1[0]->isChecked());
    EXPECT_FALSE(form->Check2[0]->isChecked());
    EXPECT_EQ(form->Label4[0]->text(), "字段名：");
    EXPECT_EQ(form->Label5[0]->text(), "字段大小：");
    EXPECT_EQ(form->Label6[0]->text(), "默认值：");
    EXPECT_EQ(form->findChild<QLineEdit *>("Text2"), form->Text2);
    expectRows(1);
}

TEST_F(Designer, TypeBoxShowsPromptAndFiveTypes) {
    QComboBox *box = form->Combo2[0];
    EXPECT_EQ(box->currentText(), "字段类型");
    ASSERT_EQ(box->count(), 5);
    const QStringList want = {"Int", "Varchar", "Memo", "Date/Time", "Logical"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(box->itemText(i), want[i]);
    EXPECT_TRUE(box->isEditable()); // any type may be typed
}

// The form is rebuilt without show() because only caption text is checked; with an empty kind the
// label keeps just its prefix.
TEST_F(Designer, EmptyKindLeavesTheCaption) {
    delete form.data();
    Module1().DbKind.clear();
    form = new Form7;
    EXPECT_EQ(form->Label2->text(), "数据库类型：");
}

TEST_F(Designer, CountTwoAddsRowOne) {
    apply("2");
    expectRows(2);
    // Row 1 boxes sit at 590 and row 1 labels at 650, so with the 350 step row 0 boxes are at 240
    // and row 0 labels at 300.
    EXPECT_EQ(top(form->Text3[1]), 590);  // boxes
    EXPECT_EQ(top(form->Label4[1]), 650); // labels
    EXPECT_EQ(height(form->Frame1), 1325);
    EXPECT_EQ(top(form->Command2), 950);
    EXPECT_EQ(form->Text2->text(), "2");
}

TEST_F(Designer, CountTwentyAndCountsThatChangeNothing) {
    apply("20");
    expectRows(20);
    // Row 19's box top is 240 + 19 * 350 = 6890, the frame is 975 + 6650 = 7625, and the button
    // top is 600 + 6650 = 7250.
    EXPECT_EQ(top(form->Text3[19]), 6890);
    EXPECT_EQ(height(form->Frame1), 7625);
    EXPECT_EQ(top(form->Command2), 7250);
    EXPECT_EQ(height(form), 1845 + 6650);

    // These values fall outside 1 to 20, lie just past the signed 16-bit range, are not numbers,
    // or round to 0; the final "20" repeats the count already shown. After each one there are
    // still 20 rows and the box keeps the typed text.
    for (const char *bad : {"21", "0", "-3", "", "abc", "32768", "-32769", "1e9", "0.2", "inf",
                            "nan", "20"}) {
        apply(bad);
        expectRows(20);
        EXPECT_EQ(form->Text2->text(), bad); // kept as typed
    }
}

// Counts are rounded. 1.7 gives 2. 0.2 rounds to 0, so the two rows stay. Spaces around " 3 " are
// ignored.
TEST_F(Designer, FractionsRound) {
    apply("1.7");
    expectRows(2);
    apply("0.2");
    expectRows(2);
    apply(" 3 ");
    expectRows(3);
}

TEST_F(Designer, ShrinkingDropsRowsAndGrowingBringsFreshOnes) {
    apply("5");
    expectRows(5);
    for (int i = 0; i < 5; ++i) {
        form->Text3[i]->setText(QString("f%1").arg(i));
        form->Combo2[i]->setEditText("Memo");
        form->Check1[i]->setChecked(false);
    }
    // A guarded pointer to row 3's box shows that shrinking destroys the dropped rows rather than
    // hiding them.
    QPointer<QLineEdit> gone = form->Text3[3];
    apply("2");
    expectRows(2);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(form->Text3[1]->text(), "f1");
    EXPECT_EQ(height(form->Frame1), 1325);

    apply("5");
    expectRows(5);
    EXPECT_EQ(form->Text3[1]->text(), "f1");
    // Rows 2 to 4 come back with default contents: an empty name, the prompt text over the five
    // types, Check1 on and Check2 off. The edits made earlier to those rows are gone.
    for (int i = 2; i < 5; ++i) {
        EXPECT_TRUE(form->Text3[i]->text().isEmpty());
        EXPECT_EQ(form->Combo2[i]->currentText(), "字段类型");
        EXPECT_EQ(form->Combo2[i]->count(), 5);
        EXPECT_EQ(form->Combo2[i]->itemText(3), "Date/Time");
        EXPECT_TRUE(form->Check1[i]->isChecked());
        EXPECT_FALSE(form->Check2[i]->isChecked());
    }
}

TEST_F(Designer, RowCountFromTypedText) {
    // value_or(0) turns a missing count into 0. In these cases 1.5 and 2.5 both give 2, as
    // round-half-to-even would, while 20.6 rounds to 21 and is out of range.
    struct Case { const char *typed; int rows; }; // 0: no count
    for (auto c : {Case{"2", 2}, Case{"20", 20}, Case{"21", 0}, Case{"0", 0}, Case{"-3", 0},
                   Case{"", 0}, Case{"abc", 0}, Case{"1.7", 2}, Case{"0.2", 0}, Case{"1.5", 2},
                   Case{"2.5", 2}, Case{"20.4", 20}, Case{"20.6", 0}, Case{"99999", 0}})
        EXPECT_EQ(DesignerRowCount(c.typed).value_or(0), c.rows) << c.typed;
}

TEST_F(Designer, EnterInCountBoxDoesNotApplyButAltEDoes) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->Text2->setFocus();
    form->Text2->setText("3");
    // The spy counts Command1's clicked signals, so it can show that Enter in the count box
    // pressed nothing.
    QSignalSpy applied(form->Command1, &QPushButton::clicked);
    QTest::keyClick(form->Text2, Qt::Key_Return);
    EXPECT_EQ(form->rowCount(), 1);
    QTest::keyClick(form->Text2, Qt::Key_E, Qt::AltModifier);
    // a mnemonic presses the button with its short animation; a press started by Enter would
    // have come first, so once Alt+E's press is through there has been exactly one
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->rowCount() == 3; }, 2000));
    EXPECT_EQ(applied.count(), 1);
}

// Command2 is expected to change nothing: the form keeps one row and stays open.
TEST_F(Designer, CreateButtonDoesNothing) {
    QTest::mouseClick(form->Command2, Qt::LeftButton);
    expectRows(1);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(Designer, EscInAnyBoxCloses) {
    apply("3");
    QTest::keyClick(form->Text5[2], Qt::Key_Escape);
    // form may already be null because the window deletes itself on close; the && keeps isVisible
    // from being called then.
    EXPECT_FALSE(form && form->isVisible());
}

TEST_F(Designer, EveryCaptionIsDrawnWholeInItsPlace) {
    delete form.data();
    Module1().DbKind = "mysql";   // letters that reach below the line
    form = new Form7;
    form->show();
    apply("3");
    const QList<QLabel *> labels = form->findChildren<QLabel *>();
    // Three fixed labels plus three labels per row (Label4, Label5, Label6) over three rows makes
    // 12.
    ASSERT_EQ(labels.size(), 3 + 3 * 3);
    for (QLabel *l : labels) {
        SCOPED_TRACE(l->text().toStdString());
        // The twips rectangle is turned back into pixels so the label's real geometry can be
        // compared with its design position.
        const QRect design = ui::twipsRect(ui::twipsGeometry(l).x(), ui::twipsGeometry(l).y(),
                                           ui::twipsGeometry(l).width(), ui::twipsGeometry(l).height());
        EXPECT_EQ(l->x(), design.x());
        EXPECT_EQ(l->width(), design.width());
        // The vertical centre may differ from the design centre by at most one pixel, while the
        // height may grow past the design height to fit the font.
        EXPECT_LE(std::abs(l->geometry().center().y() - design.center().y()), 1);
        EXPECT_GE(l->height(), l->fontMetrics().height());
        // The whole caption must fit within the label's width without being cut off.
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width());
    }
    EXPECT_EQ(form->Label2->text(), QStringLiteral("数据库类型：mysql"));
}
