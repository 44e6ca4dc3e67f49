/*
 * Builds the about box: a logo drawn in code, a title label, a sunken vertical rule and a
 * read-only text of eight lines. The text box has no frame or scroll bars, so it reads as a plain
 * label.
 */
#include "Unit5.h"
#include "Settings.h"
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace assistant;

TForm5 *Form5 = nullptr;

namespace {
// The program's logo: a small drawn picture in place of a picture file.
QPixmap logo(int w, int h) {
    QPixmap pm(w, h);
    pm.fill(QColor(29, 79, 124));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(241, 244, 236));
    // For the 46×44 logo, the top ellipse spans x 8–38, y 6–16. The body covers y 11–31, over the
    // top ellipse's lower half, and the bottom ellipse at y 26–36 rounds off the foot.
    p.drawEllipse(QRectF(8, 6, w - 16, 10));
    p.drawRect(QRectF(8, 11, w - 16, h - 24));
    p.setBrush(QColor(29, 79, 124));
    // A dark ellipse inside the top one (y 9–15 at this size) leaves a light rim.
    p.drawEllipse(QRectF(8, 6 + 3, w - 16, 6));
    p.setBrush(QColor(241, 244, 236));
    p.drawEllipse(QRectF(8, h - 18, w - 16, 10));
    return pm;
}
} // namespace

TForm5::TForm5() : SecondaryWindow(MainWindowLock::WhileShown, OnClose::Hide) {
    setUpDialogFrame(this, QStringLiteral("关于本程序和Kelpwright"), 320, 164, 447, 102);
    setObjectName(QStringLiteral("Form5"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(6, 8, 46, 44);
    Image1->setPixmap(logo(46, 44));
    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // A little taller than laid out for "宋体": this system's CJK fonts run taller.
    Memo1->setGeometry(71, 40, 249, 122);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFont(songti(12));
    Memo1->setReadOnly(true);
    // Disabled and unfocusable, the text box takes no clicks or keys.
    Memo1->setEnabled(false);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The text of a disabled control: the platform's grey.
    Memo1->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; color: %1; }")
                             .arg(palette().color(QPalette::Disabled, QPalette::WindowText).name()));
    Memo1->setPlainText(QStringList{
        QStringLiteral("程序制作：Kelpwright [") + settings::HomePageUrl() + QStringLiteral("]"),
        QString(),
        QStringLiteral("功能：各种数据库的连接,管理,Access数据库"),
        QStringLiteral("建立/压缩"),
        QString(),
        QStringLiteral("用法：用前先确认数据库连接成功!!"),
        QString(),
        QStringLiteral("欢迎大伙有时间到Kelpwright站聊聊"),
    }.join(QLatin1Char('\n')));
    // No document margin and a fixed 13 px line for every block: the eight lines take 104 px of
    // the 122 px box, so nothing needs scrolling.
    Memo1->document()->setDocumentMargin(0);
    QTextCursor all(Memo1->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat tight;
    tight.setLineHeight(13, QTextBlockFormat::FixedHeight);
    all.mergeBlockFormat(tight);
    Label1 = new QLabel(QStringLiteral("Corviston"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(72, 7, 140, 26);
    Label1->setFont(fontFamily(QStringLiteral("SimHei"), 20));
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // A 2 px rule at x 60, between the logo (x 6–52) and the texts (from x 71).
    Panel2->setGeometry(60, 8, 2, 149);
    Panel2->setFrameShape(QFrame::VLine);
    Panel2->setFrameShadow(QFrame::Sunken);
}
