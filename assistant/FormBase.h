#pragma once
// What the assistant's windows share: fonts, the Enter-key hook, and the secondary window frame
// (fixed dialog frame, close box only, stays on top, fixed start position, and the lock it puts on
// the main window while it is open).
#include <QFont>
#include <QWidget>
#include <functional>

class QLineEdit;

namespace assistant {

QFont songti(int pixels);        // "宋体" with the CJK fonts this system has
QFont sansSerif(int pixels);     // the windows' font: "MS Sans Serif", 11 pixels
QFont fontFamily(const QString &family, int pixels, bool bold = false);

// Calls handler(ch) for Enter (ch = '\r') before the widget gets the key; the key goes on.
void onKeyPress(QWidget *w, std::function<void(QChar &)> handler);
// Calls handler when the widget is pressed with the mouse.
void onClick(QWidget *w, std::function<void()> handler);
// Password box showing "#" for every character.
void makePasswordBox(QLineEdit *edit);
// The box keeps its caret and selects nothing when the keyboard enters it (Qt selects all).
void noSelectOnEntry(QLineEdit *edit);

// Runs an event handler: an error it does not catch goes to the default error box and the
// program goes on.
void runHandler(QWidget *parent, const std::function<void()> &handler);

class SecondaryForm : public QWidget {
    Q_OBJECT
public:
    SecondaryForm(const QString &caption, int clientWidth, int clientHeight, int left, int top);

    // How long the window keeps the main window disabled: while it is shown, or from showing
    // until it is closed (hiding it keeps the lock).
    enum class MainWindowLock { WhileShown, UntilClosed };
    MainWindowLock mainWindowLock() const { return m_lock; }

protected:
    void setMainWindowLock(MainWindowLock lock) { m_lock = lock; }
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    virtual void FormShow();
    virtual void FormHide();

private:
    MainWindowLock m_lock = MainWindowLock::WhileShown;
};

} // namespace assistant
