#include "Controls.h"
#include <QApplication>
#include <QHelpEvent>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

namespace wb {

namespace {

// The smallest font a text may shrink to and still be read.
constexpr int kMinPixelSize = 8;

int pixelSizeOf(const QFont &f) { return QFontInfo(f).pixelSize(); }

// The largest font, from f down to kMinPixelSize, in which text fits room; kMinPixelSize when
// none does.
QFont fittingFont(QFont f, const QString &text, int room) {
    for (int px = pixelSizeOf(f); px >= kMinPixelSize; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(text) <= room)
            return f;
    }
    return f;
}

// "记录条数：1000000 页码：3/100000" -> "1000000 3/100000"
QString numbersOnly(const QString &text) {
    QString out;
    for (QChar c : text) {
        if (c.isDigit() || c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-'))
            out += c;
        else if (!out.isEmpty() && !out.endsWith(QLatin1Char(' ')))
            out += QLatin1Char(' ');
    }
    return out.trimmed();
}

} // namespace

QString FitLabel::fitted(QFont *font) const {
    const QString whole = text();
    const int room = contentsRect().width() - 2 * margin();
    *font = this->font();
    if (QFontMetrics(*font).horizontalAdvance(whole) <= room)
        return whole;
    *font = fittingFont(this->font(), whole, room);
    if (QFontMetrics(*font).horizontalAdvance(whole) <= room)
        return whole;
    const QString numbers = numbersOnly(whole);
    *font = fittingFont(this->font(), numbers, room);
    return numbers;
}

QString FitLabel::shownText() const {
    QFont f;
    return fitted(&f);
}

QFont FitLabel::shownFont() const {
    QFont f;
    fitted(&f);
    return f;
}

void FitLabel::paintEvent(QPaintEvent *e) {
    QFont f;
    const QString shown = fitted(&f);
    if (shown == text() && f == font()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.setFont(f);
    style()->drawItemText(&p, contentsRect().adjusted(margin(), margin(), -margin(), -margin()),
                          int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

bool FitLabel::event(QEvent *e) {
    if (e->type() == QEvent::ToolTip) {
        QFont f;
        if (fitted(&f) != text() || f != font()) {
            QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), text(), this);
            return true;
        }
    }
    return QLabel::event(e);
}

void keepTextReadable(QLineEdit *box) {
    const QFont normal = box->font();
    auto refit = [box, normal] {
        QStyleOptionFrame opt;
        opt.initFrom(box);
        const QRect inner = box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box);
        const QMargins m = box->textMargins();
        // QLineEdit keeps a further 2 pixels of its own on either side.
        const int room = inner.width() - m.left() - m.right() - 4;
        const QString t = box->text();
        const QFont f = fittingFont(normal, t, room);
        box->setFont(QFontMetrics(normal).horizontalAdvance(t) <= room ? normal : f);
        const bool whole = QFontMetrics(box->font()).horizontalAdvance(t) <= room;
        box->setToolTip(whole && box->font() == normal ? QString() : t);
        // A number the program put there shows its leading digits, not its trailing ones; what
        // the user types keeps the caret where the typing is.
        if (!whole && !box->isModified())
            box->setCursorPosition(0);
    };
    QObject::connect(box, &QLineEdit::textChanged, box, refit);
    refit();
}

void fitLineHeight(QLabel *label) {
    const int need = label->fontMetrics().height();
    const QRect g = label->geometry();
    if (g.height() < need)
        label->setGeometry(g.x(), g.y() - (need - g.height()) / 2, g.width(), need);
}

QColor bgrColour(quint32 value) {
    if (value & 0x80000000u) {
        // The system colours the windows use, with the values of the classic desktop scheme.
        switch (value & 0xFF) {
        case 5: return QColor(255, 255, 255);   // window background
        case 8: return QColor(0, 0, 0);         // window text
        case 15: return QColor(212, 208, 200);  // button face
        case 19: return QColor(212, 208, 200);  // inactive title bar text
        default: return QApplication::palette().color(QPalette::Window);
        }
    }
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QString trimSpaces(const QString &s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

void setColours(QWidget *w, const QColor &back, const QColor &text) {
    QPalette p = w->palette();
    if (back.isValid()) {
        for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button})
            p.setColor(role, back);
        w->setAutoFillBackground(true);
    }
    if (text.isValid()) {
        for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            p.setColor(role, text);
    }
    w->setPalette(p);
}

TextBox::TextBox(QWidget *parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QString TextBox::text() const {
    // toPlainText() would turn no-break spaces into spaces; keep the characters as they are.
    QString t = document()->toRawText();
    QString out;
    out.reserve(t.size() + t.size() / 16);
    for (QChar c : t) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QLatin1Char('\n'))
            out += QLatin1String("\r\n");
        else
            out += c;
    }
    return out;
}

void TextBox::setText(const QString &text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(t);
}

Frame::Frame(QWidget *parent) : QGroupBox(parent) {}

void Frame::paintEvent(QPaintEvent *) {
    QStylePainter paint(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    if (m_captionColour.isValid()) {
        // Styles differ in which they honour; the contents keep the window's own colours.
        option.textColor = m_captionColour;
        option.palette.setColor(QPalette::WindowText, m_captionColour);
    }
    paint.drawComplexControl(QStyle::CC_GroupBox, option);
}

ComboBox::ComboBox(QWidget *parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(16);
}

void ComboBox::addListItem(const QString &item) {
    const QString keep = currentText();
    const bool blocked = signalsBlocked();
    blockSignals(true);
    addItem(item);
    // No current item: the text is what was typed or set, never an item's by accident.
    setCurrentIndex(-1);
    setEditText(keep);
    blockSignals(blocked);
}

void ComboBox::clearList() {
    const QString keep = currentText();
    const bool blocked = signalsBlocked();
    blockSignals(true);
    clear();
    setEditText(keep);
    blockSignals(blocked);
}

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { release(); }
void WaitCursor::release() {
    if (m_active) {
        QApplication::restoreOverrideCursor();
        m_active = false;
    }
}

} // namespace wb
