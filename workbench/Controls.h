#pragma once
// Small pieces the workbench's windows share: colours written 0x00BBGGRR, multi-line text boxes
// whose text reads back with CR LF, boxes that mask with "#", captioned frames with a coloured
// caption, combo boxes whose text survives list changes, and the wait cursor.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

namespace wb {

// 0x00BBGGRR; 0x80000000 + n is the platform's system colour n.
QColor bgrColour(quint32 value);

// Removes leading and trailing spaces (U+0020 only; tabs and line breaks stay).
QString trimSpaces(const QString &s);

// Sets a widget's background and text colours (either may be invalid to keep the default).
void setColours(QWidget *w, const QColor &back, const QColor &text);

// A multi-line text box. Its text is set and read with CR LF line breaks, as the user sees lines.
class TextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);
};

// A frame whose caption is drawn in its own colour while its contents keep theirs.
class Frame : public QGroupBox {
    Q_OBJECT
public:
    explicit Frame(QWidget *parent = nullptr);
    void setCaptionColour(const QColor &c) { m_captionColour = c; update(); }
    QColor captionColour() const { return m_captionColour; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_captionColour;
};

// A label of fixed size that keeps its text readable when it grows too wide: a smaller font first,
// then only the numbers (and the signs between them), in the label's own place. Its tooltip
// gives the whole text whenever the label does not show it as it is.
class FitLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    // What the label draws, and in which font.
    QString shownText() const;
    QFont shownFont() const;

protected:
    void paintEvent(QPaintEvent *e) override;
    bool event(QEvent *e) override;

private:
    QString fitted(QFont *font) const;
};

// A one-line box of fixed size whose text may grow wider than the box (a page number): the font
// shrinks to fit, and the tooltip gives the whole text when it still does not.
void keepTextReadable(QLineEdit *box);

// Makes a label too low for a line of its font tall enough for one, keeping its left, width and
// middle, so that no glyph is cut at the bottom.
void fitLineHeight(QLabel *label);

// A drop-down combo box whose typed text is its own: filling or clearing its list leaves the
// text as it was (Qt would otherwise show the first item).
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget *parent = nullptr);
    QString text() const { return currentText(); }
    void setText(const QString &t) { setEditText(t); }
    void addListItem(const QString &item);
    void clearList();
};

// Wait cursor for the duration of a database call.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    void release();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_active = true;
};

} // namespace wb
