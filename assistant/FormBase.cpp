/*
 * Shared helpers for the assistant's windows: fonts with CJK fallbacks, small event filters that
 * attach Enter, mouse-press and keyboard-entry behaviour to a widget, an exception barrier for
 * event handlers, and the fixed frame the secondary windows get. Each filter is parented to the
 * widget it watches, so it is deleted with that widget. The Enter and click filters return false,
 * so the widget still handles the event after the handler runs.
 */
#include "FormBase.h"
#include "base/DbError.h"
#include "ui/ErrorBox.h"
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace assistant {

QFont fontFamily(const QString &family, int pixels, bool bold) {
    QFont f;
    // Families are tried in order, so the requested family wins when it is installed and the two
    // fallbacks cover glyphs it lacks.
    f.setFamilies({family, QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QFont songti(int pixels) {
    QFont f;
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"),
                   QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(pixels);
    return f;
}

// The windows' default face, built through fontFamily so it gets the same CJK fallbacks.
QFont sansSerif(int pixels) { return fontFamily(QStringLiteral("MS Sans Serif"), pixels); }

namespace {
class KeyFilter : public QObject {
public:
    KeyFilter(QObject *parent, std::function<void(QChar &)> h) : QObject(parent), handler(std::move(h)) {}
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // Return and keypad Enter both reach the handler as '\r', so handlers test for
                // that one character.
                QChar ch('\r');
                handler(ch);
            }
        }
        return false;
    }
    std::function<void(QChar &)> handler;
};

class ClickFilter : public QObject {
public:
    ClickFilter(QObject *parent, std::function<void()> h) : QObject(parent), handler(std::move(h)) {}
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::MouseButtonPress) {
            auto *w = qobject_cast<QWidget *>(o);
            // A press on a disabled widget does not call the handler.
            if (w && w->isEnabled())
                handler();
        }
        return false;
    }
    std::function<void()> handler;
};
class EntryFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() != QEvent::FocusIn)
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
        // Only keyboard-driven entry is changed; a mouse click or focus set by code keeps Qt's
        // usual behaviour.
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
            reason != Qt::ShortcutFocusReason)
            return false;
        // Let the box take the focus as usual, then undo the selection it made.
        auto *box = static_cast<QLineEdit *>(o);
        const int caret = box->cursorPosition();
        const bool hadSelection = box->hasSelectedText();
        // Delivering the event directly lets the line edit run its own focus-in code, which
        // selects the text, before the caret is put back. Returning true keeps Qt from delivering
        // the event a second time.
        static_cast<QObject *>(box)->event(e);
        if (!hadSelection)
            box->setCursorPosition(caret);
        return true;
    }
};
} // namespace

void noSelectOnEntry(QLineEdit *edit) { edit->installEventFilter(new EntryFilter(edit)); }

void onKeyPress(QWidget *w, std::function<void(QChar &)> handler) {
    w->installEventFilter(new KeyFilter(w, std::move(handler)));
}

void onClick(QWidget *w, std::function<void()> handler) {
    w->installEventFilter(new ClickFilter(w, std::move(handler)));
}

void runHandler(QWidget *parent, const std::function<void()> &handler) {
    try {
        handler();
    } catch (const db::DbError &e) {
        ui::showErrorBox(parent, e.description());
    } catch (const std::exception &e) {
        ui::showErrorBox(parent, QString::fromLocal8Bit(e.what()));
    }
}

void setUpDialogFrame(QWidget *window, const QString &caption, int clientWidth, int clientHeight,
                      int left, int top) {
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    // Keeps this window out of the check that quits the application when the last window marked
    // quit-on-close is closed.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->setWindowTitle(caption);
    window->setFont(sansSerif(11));
    window->setFixedSize(clientWidth, clientHeight);
    window->move(left, top);
}

} // namespace assistant
