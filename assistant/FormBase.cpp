#include "FormBase.h"
#include "Unit1.h"
#include "base/DbError.h"
#include "ui/ErrorBox.h"
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace assistant {

QFont fontFamily(const QString &family, int pixels, bool bold) {
    QFont f;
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

QFont sansSerif(int pixels) { return fontFamily(QStringLiteral("MS Sans Serif"), pixels); }

namespace {
class KeyFilter : public QObject {
public:
    KeyFilter(QObject *parent, std::function<void(QChar &)> h) : QObject(parent), handler(std::move(h)) {}
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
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
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
            reason != Qt::ShortcutFocusReason)
            return false;
        // Let the box take the focus as usual, then undo the selection it made.
        auto *box = static_cast<QLineEdit *>(o);
        const int caret = box->cursorPosition();
        const bool hadSelection = box->hasSelectedText();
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

void makePasswordBox(QLineEdit *edit) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 35; }"));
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

SecondaryForm::SecondaryForm(const QString &caption, int clientWidth, int clientHeight, int left, int top)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(caption);
    setFont(sansSerif(11));
    setFixedSize(clientWidth, clientHeight);
    move(left, top);
}

void SecondaryForm::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    FormShow();
}

void SecondaryForm::hideEvent(QHideEvent *e) {
    QWidget::hideEvent(e);
    if (m_lock == MainWindowLock::WhileShown)
        FormHide();
}

void SecondaryForm::closeEvent(QCloseEvent *e) {
    QWidget::closeEvent(e);
    if (m_lock == MainWindowLock::UntilClosed)
        FormHide();
}

// The main window's lock: off while this window is open.
void SecondaryForm::FormShow() {
    if (Form1)
        Form1->setEnabled(false);
}

void SecondaryForm::FormHide() {
    if (Form1)
        Form1->setEnabled(true);
}

} // namespace assistant
