/*
 * Builds the new-table designer: a header (table name, field count, OK) above a group box of field
 * rows, each row made of nine controls held in parallel lists. Row 0 is made in the constructor.
 * Command1 parses the count with DesignerRowCount, then clones rows below the last one or deletes
 * rows from the end. Each added or removed row changes the window height, the group box height and
 * Command2's top by 350 twips. All geometry goes through the ui twips helpers.
 */
#include "Form7.h"
#include "Module1.h"
#include "Controls.h"
#include "ui/Twips.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

// Vertical distance in twips between consecutive field rows, and also the amount growBy adds or
// removes per row.
constexpr int kRowStep = 350;
// The field types offered in each row's type box, in list order.
const char *const kTypes[] = {"Int", "Varchar", "Memo", "Date/Time", "Logical"};

// Gives a control its object name and, for members of a row group, an "index" property; the
// default -1 marks a single control, which gets no property.
template <class W> W *named(W *w, const char *name, int index = -1) {
    w->setObjectName(QLatin1String(name));
    if (index >= 0)
        w->setProperty("index", index);
    return w;
}

// Changes only the top, in twips, keeping left, width and height.
void moveTop(QWidget *w, int top) {
    QRect r = ui::twipsGeometry(w);
    r.moveTop(top);
    ui::placeTwips(w, r);
}

// Changes only the height, keeping the top edge; a negative by shrinks the widget.
void growHeight(QWidget *w, int by) {
    QRect r = ui::twipsGeometry(w);
    r.setHeight(r.height() + by);
    ui::placeTwips(w, r);
}

// A new element of a group: the settings of element 0, Top 350 below element i - 1.
template <class W> W *cloneBelow(QList<W *> &group, QWidget *parent, int i, W *w) {
    // Element 0 is the template for name, font and enabled state. The new element starts hidden
    // and the caller shows it.
    w->setParent(parent);
    w->hide();
    w->setObjectName(group[0]->objectName());
    w->setProperty("index", i);
    w->setFont(group[0]->font());
    w->setEnabled(group[0]->isEnabled());
    QRect r = ui::twipsGeometry(group[0]);
    // Left, width and height come from element 0 and the top from element i - 1 plus 350. For
    // example, Text3[0] at top 240 puts row 1 at 590 and row 2 at 940.
    r.moveTop(ui::twipsGeometry(group[i - 1]).top() + kRowStep);
    ui::placeTwips(w, r);
    // i must equal the group's size before the append, so the new element lands at the index
    // stored in its property.
    group.append(w);
    return w;
}

} // namespace

std::optional<int> DesignerRowCount(const QString &typed) {
    bool ok = false;
    const double value = typed.trimmed().toDouble(&ok);
    // Text that is not a number, an infinity and NaN are all refused before any rounding.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // to a 16-bit whole number, halves to the even neighbour
    const double rounded = std::nearbyint(value);
    // This range check keeps the int conversion below defined for huge inputs such as 1e300.
    if (rounded < -32768 || rounded > 32767)
        return std::nullopt;
    const int n = int(rounded);
    // Zero, negatives and anything above 20 give no count, so clicking OK then changes nothing.
    if (n < 1 || n > 20)
        return std::nullopt;
    return n;
}

// Locks the main window while open and deletes itself on close. Controls get fixed twip places
// before the Load steps run.
Form7::Form7() : SecondaryWindow(MainWindowLock::WhileOpen, OnClose::Delete) {
    setObjectName("Form7");
    setWindowTitle("新建数据表");
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The starting client height has room for a single field row; growBy changes it from here.
    ui::setFixedClientTwips(this, 8820, 1845);

    Label2 = named(new QLabel("数据库类型：", this), "Label2");
    ui::placeTwips(Label2, 120, 120, 2415, 165);
    Label1 = named(new QLabel("数据表名：", this), "Label1");
    ui::placeTwips(Label1, 2640, 120, 900, 165);
    Text1 = named(new QLineEdit(this), "Text1");
    ui::placeTwips(Text1, 3550, 50, 1335, 300);
    Label3 = named(new QLabel("字段数：", this), "Label3");
    ui::placeTwips(Label3, 5040, 120, 750, 170);
    // The count box shows 2, but only row 0 exists until Command1 is clicked.
    Text2 = named(new QLineEdit("2", this), "Text2");
    ui::placeTwips(Text2, 5750, 50, 400, 300);
    Command1 = named(new QPushButton("确定(&E)", this), "Command1");
    ui::placeTwips(Command1, 6240, 50, 975, 300);
    Frame1 = named(new QGroupBox("字段信息", this), "Frame1");
    ui::placeTwips(Frame1, 50, 480, 8750, 975);

    // row 0 at its starting place
    Label4 << named(new QLabel("字段名：", Frame1), "Label4", 0);
    ui::placeTwips(Label4[0], 120, 300, 735, 170);
    Text3 << named(new QLineEdit(Frame1), "Text3", 0);
    ui::placeTwips(Text3[0], 840, 240, 1215, 300);
    Combo2 << named(new QComboBox(Frame1), "Combo2", 0);
    Combo2[0]->setEditable(true);
    ui::placeTwips(Combo2[0], 2160, 240, 1215, 300);
    Label5 << named(new QLabel("字段大小：", Frame1), "Label5", 0);
    ui::placeTwips(Label5[0], 3480, 300, 900, 165);
    Text4 << named(new QLineEdit(Frame1), "Text4", 0);
    ui::placeTwips(Text4[0], 4350, 240, 495, 300);
    Label6 << named(new QLabel("默认值：", Frame1), "Label6", 0);
    ui::placeTwips(Label6[0], 5000, 300, 720, 170);
    Text5 << named(new QLineEdit(Frame1), "Text5", 0);
    ui::placeTwips(Text5[0], 5700, 240, 735, 270);
    Check1 << named(new QCheckBox("允许空", Frame1), "Check1", 0);
    // Row 0 starts with nulls allowed; addRow checks each new row's box too.
    Check1[0]->setChecked(true);
    ui::placeTwips(Check1[0], 6600, 240, 855, 255);
    Check2 << named(new QCheckBox("自动编号", Frame1), "Check2", 0);
    ui::placeTwips(Check2[0], 7560, 240, 1050, 255);
    // Command2 is a single control below the rows, not a group; growBy moves it with each row
    // change.
    Command2 = named(new QPushButton("建立数据表(&M)", Frame1), "Command2");
    ui::placeTwips(Command2, 6960, 600, 1695, 300);

    // The labels' laid-out heights are less than a line of this system's font: grow them about
    // their middle, so that no glyph is cut ("mysql" would read "mvsal").
    for (QLabel *l : {Label2, Label1, Label3, Label4[0], Label5[0], Label6[0]})
        wb::fitLineHeight(l);

    // focus order, by the controls' tab positions
    QWidget *order[] = {Text1, Text2, Command1, Text3[0], Combo2[0], Text4[0], Command2,
                        Text5[0], Check1[0], Check2[0]};
    // Each call links one pair, so the tab chain follows the array; only row 0's controls are in
    // it.
    for (std::size_t k = 1; k < std::size(order); ++k)
        setTabOrder(order[k - 1], order[k]);
    Text1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &Form7::Command1_Click);
    closeOnEscape();

    // Load
    Label2->setText(Label2->text() + Module1().DbKind);
    FillTypeList();
}

// Adding the first item to an empty editable combo box makes it current and replaces the edit
// text, so the prompt is set again after the items.
void Form7::FillTypeList() {
    Combo2[0]->setEditText("字段类型");
    for (const char *t : kTypes)
        Combo2[0]->addItem(QLatin1String(t));
    Combo2[0]->setEditText("字段类型"); // a prompt, not an item
}

// An invalid count leaves the rows as they are. For example, with 3 rows shown, typing 5 adds rows
// 3 and 4, while with 5 shown, typing 2 calls removeRow(2) three times.
void Form7::Command1_Click() {
    const std::optional<int> count = DesignerRowCount(Text2->text());
    if (!count)
        return;
    const int n = *count;
    const int c = rowCount();
    for (int i = c; i < n; ++i)
        addRow(i);
    for (int i = n; i < c; ++i)
        removeRow(n); // the rows above slide down the lists; remove them in ascending order
}

// Appends row i, where i must equal rowCount(). The groups are appended in the same order
// removeRow deletes them, and the window grows last.
void Form7::addRow(int i) {
    QLabel *label4 = cloneBelow(Label4, Frame1, i, new QLabel(Label4[0]->text()));
    wb::fitLineHeight(label4);
    label4->show();
    QLineEdit *text3 = cloneBelow(Text3, Frame1, i, new QLineEdit);
    text3->show();
    // The new type box repeats FillTypeList's prompt, items, prompt sequence for the same reason.
    QComboBox *combo = cloneBelow(Combo2, Frame1, i, new QComboBox);
    combo->setEditable(true);
    combo->setEditText("字段类型");
    for (const char *t : kTypes)
        combo->addItem(QLatin1String(t));
    combo->setEditText("字段类型");
    combo->show();
    wb::fitLineHeight(cloneBelow(Label5, Frame1, i, new QLabel(Label5[0]->text())));
    Label5[i]->show();
    cloneBelow(Text4, Frame1, i, new QLineEdit)->show();
    wb::fitLineHeight(cloneBelow(Label6, Frame1, i, new QLabel(Label6[0]->text())));
    Label6[i]->show();
    cloneBelow(Text5, Frame1, i, new QLineEdit)->show();
    QCheckBox *check1 = cloneBelow(Check1, Frame1, i, new QCheckBox(Check1[0]->text()));
    // New rows allow nulls by default, like row 0.
    check1->setChecked(true);
    check1->show();
    cloneBelow(Check2, Frame1, i, new QCheckBox(Check2[0]->text()))->show();
    growBy(kRowStep);
}

// Removing element i from every group keeps all counts equal and shifts later elements down one
// index. Deleting a widget also takes it off Frame1. Remaining controls keep their places.
void Form7::removeRow(int i) {
    // element i of each group, in the order the groups were created
    delete Label4.takeAt(i);
    delete Text3.takeAt(i);
    delete Combo2.takeAt(i);
    delete Label5.takeAt(i);
    delete Text4.takeAt(i);
    delete Label6.takeAt(i);
    delete Text5.takeAt(i);
    delete Check1.takeAt(i);
    delete Check2.takeAt(i);
    growBy(-kRowStep);
}

// Sets a new fixed client size one step taller or shorter, then resizes Frame1 and moves Command2.
// With one row, Frame1 is 975 twips tall and Command2's top is 600; a second row makes these about
// 1325 and 950.
void Form7::growBy(int by) {
    const QRect w = ui::twipsGeometry(this);
    ui::setFixedClientTwips(this, w.width(), w.height() + by);
    growHeight(Frame1, by);
    moveTop(Command2, ui::twipsGeometry(Command2).top() + by);
}
