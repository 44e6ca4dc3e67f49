#include "Form9.h"
#include "Module3.h"
#include "ui/Twips.h"
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

namespace {
template <class W>
W *make(QWidget *parent, const char *name, const QString &text, int l, int t, int w, int h) {
    auto *c = new W(text, parent);
    c->setObjectName(QLatin1String(name));
    ui::placeTwips(c, l, t, w, h);
    return c;
}
QLineEdit *makeBox(QWidget *parent, const char *name, int l, int t, int w, int h, bool readOnly) {
    auto *c = make<QLineEdit>(parent, name, QString(), l, t, w, h);
    c->setReadOnly(readOnly); // still selectable and copyable
    return c;
}
// The captions were measured for a narrower font than this system's; a caption that would be
// cut off gets a smaller size, down to 7 points.
void fitCaption(QWidget *w, const QString &text, int availablePixels) {
    QFont f = w->font();
    while (f.pointSizeF() > 7 && QFontMetrics(f).horizontalAdvance(text) > availablePixels)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    if (f != w->font())
        w->setFont(f);
}
} // namespace

Form9::Form9() : SecondaryWindow(MainWindowLock::None, OnClose::Delete) {
    setObjectName("Form9");
    setWindowTitle("MD5加密字符串");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    ui::setFixedClientTwips(this, 4995, 1875);

    Label1 = make<QLabel>(this, "Label1", "要加密的字符：", 120, 135, 1335, 255);
    Text1 = makeBox(this, "Text1", 1440, 80, 3375, 270, false);
    // A pasted text is digested whole, however long.
    Text1->setMaxLength(std::numeric_limits<int>::max());
    Label2 = make<QLabel>(this, "Label2", "加密后[MD5_16]：", 120, 600, 1455, 255);
    Text2 = makeBox(this, "Text2", 1440, 550, 3375, 270, true);
    Label3 = make<QLabel>(this, "Label3", "加密后[MD5_32]：", 120, 1125, 1455, 255);
    Text3 = makeBox(this, "Text3", 1440, 1080, 3375, 270, true);
    Command1 = make<QPushButton>(this, "Command1", "用MD5加密", 3840, 1440, 975, 375);
    Command2 = make<QPushButton>(this, "Command2", "清空", 2880, 1440, 855, 375);

    // labels end where the text boxes begin; button texts need room for the frame
    const int labelRoom = ui::twipsToPixels(1440 - 120) - 2;
    for (QLabel *l : {Label1, Label2, Label3})
        fitCaption(l, l->text(), labelRoom);
    for (QPushButton *b : {Command1, Command2})
        fitCaption(b, b->text(), b->width() - 8);
    // a whole digest stays in view
    for (QLineEdit *box : {Text2, Text3})
        fitCaption(box, "D41D8CD98F00B204E9800998ECF8427E", box->width() - 10);

    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, Command1);
    setTabOrder(Command1, Command2);
    Text1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &Form9::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form9::Command2_Click);
}

void Form9::Command1_Click() {
    const QString digest = Module3::Md5Hex(Text1->text());
    Text3->setText(digest);
    Text2->setText(digest.mid(8, 16));
}

void Form9::Command2_Click() {
    Text1->clear();
    Text2->clear();
    Text3->clear();
}
