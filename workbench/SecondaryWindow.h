#pragma once
// The workbench's secondary windows. Each exists at most once: it is created when first opened,
// shown modeless with no owner, destroyed when it closes and created anew at the next opening,
// so its boxes show their starting texts again. A window that takes the main-window lock disables
// Form1 from its creation until it is hidden, closed or destroyed.
#include <QPointer>
#include <QWidget>

class SecondaryWindow : public QWidget {
    Q_OBJECT
public:
    enum Lock { NoLock, LocksMainWindow };
    explicit SecondaryWindow(Lock lock);
    ~SecondaryWindow() override;

    bool locksMainWindow() const { return m_lock == LocksMainWindow; }

    // Brings the window up: shows it modeless, raises and activates it.
    void open();

    // The one instance of W, or nullptr when it is not open.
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
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    template <class W> static QPointer<W> &slot() {
        static QPointer<W> p;
        return p;
    }
    void releaseLock();

    Lock m_lock;
    bool m_holdsLock = false;
    bool m_closed = false;
};
