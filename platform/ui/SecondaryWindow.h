#pragma once
// A program's secondary windows: shown modeless over the main window, which they may disable while
// they are open (the main-window lock). A window kept for the whole run is shown and hidden again;
// a window opened on demand exists at most once, is created when it is opened and deleted when it
// closes, so its boxes show their starting texts again at the next opening.
#include <QPointer>
#include <QWidget>

namespace ui {

class SecondaryWindow : public QWidget {
    Q_OBJECT
public:
    // When the window disables the main window and what enables it again. Destroying the window
    // always ends the lock.
    enum class MainWindowLock {
        None,          // the main window stays enabled
        WhileOpen,     // from creation until the window is hidden or closed
        WhileShown,    // from each showing until the window is hidden
        UntilClosed,   // from showing until the window is closed; hiding keeps the lock
    };
    enum class OnClose { Hide, Delete };

    SecondaryWindow(MainWindowLock lock, OnClose onClose);
    ~SecondaryWindow() override;

    MainWindowLock mainWindowLock() const { return m_lock; }

    // The window the lock disables; each program names its main window once.
    static void setMainWindow(QWidget *window);
    static QWidget *mainWindow();

    // Esc closes the window from whichever of its controls has the focus.
    void closeOnEscape() { m_closeOnEscape = true; }

    // Brings the window up: shows it modeless, restores it when minimised, raises and activates it.
    void open();

    // Windows opened on demand (OnClose::Delete). The one instance of W, or nullptr when it is not
    // open.
    template <class W> static W *existing() {
        W *w = slot<W>().data();
        return w && !w->m_closed ? w : nullptr;
    }
    // The one instance of W, created (its constructor is its Load) when it does not exist yet.
    template <class W> static W *instance() {
        QPointer<W> &p = slot<W>();
        if (!p || p->m_closed)   // a closed window awaiting deletion is gone already
            p = new W;
        return p.data();
    }
    // Opening from a menu: create when needed, then show and bring to the front.
    template <class W> static W *openWindow() {
        W *w = instance<W>();
        w->open();
        return w;
    }

protected:
    void setMainWindowLock(MainWindowLock lock) { m_lock = lock; }
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    template <class W> static QPointer<W> &slot() {
        static QPointer<W> p;
        return p;
    }
    void takeLock();
    void releaseLock();

    MainWindowLock m_lock;
    OnClose m_onClose;
    bool m_holdsLock = false;
    bool m_closed = false;
    bool m_closeOnEscape = false;
};

} // namespace ui
