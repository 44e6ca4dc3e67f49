/*
 * Runs database work on a fresh QThread while the window thread waits inside a local QEventLoop,
 * so painting goes on. For that time an application-wide event filter swallows input and refuses
 * to close windows, the wait cursor is shown and a process-wide flag marks the window thread as
 * busy. Anything the work throws is caught on the worker as an exception_ptr and rethrown on the
 * caller's thread after the worker is deleted. runBusyLending brackets the same call with the
 * connection's in-use-elsewhere flag.
 */
#include "ui/Busy.h"
#include "base/OnThread.h"
#include "data/Connection.h"
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <exception>

namespace ui {

namespace {

// Written only on the window thread around the worker's life; a nested runBusy sees it set and
// runs its work inline instead of starting a second loop and filter.
std::atomic<bool> g_busy{false};

// Drops user input for as long as it lives; a window asked to close stays open.
class InputDropper : public QObject {
public:
    InputDropper() { qApp->installEventFilter(this); }
    ~InputDropper() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        case QEvent::Close:
            // Only top-level windows are held open; a close sent to a child widget passes through.
            if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
                e->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }
};

bool onGuiThread() { return qApp && QThread::currentThread() == qApp->thread(); }

} // namespace

bool busy() { return g_busy.load(); }

void runBusy(const std::function<void()> &work) {
    // Off the window thread there is no loop to keep painting, and while busy a second worker
    // would run beside the first.
    if (!onGuiThread() || g_busy.load()) {
        work();
        return;
    }
    std::exception_ptr error;
    QEventLoop loop;
    QThread *worker = QThread::create([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
    });
    // Queued so the quit is delivered by this thread's event loop, which is the one running
    // loop.exec().
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    {
        InputDropper dropper;
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        g_busy = true;
        worker->start();
        // Leaves when the worker's finish reaches this thread.
        if (!worker->isFinished())
            loop.exec();
        // The finished signal can arrive before the thread has fully ended; waiting makes the
        // delete below safe.
        worker->wait();
        g_busy = false;
        QApplication::restoreOverrideCursor();
    }
    delete worker;
    if (error)
        std::rethrow_exception(error);
}

void runBusyLending(db::Connection *conn, const std::function<void()> &work) {
    if (!conn) {
        runBusy(work);
        return;
    }
    struct Lent {
        db::Connection *c;
        // The destructor clears the flag even when runBusy rethrows the work's exception.
        explicit Lent(db::Connection *conn) : c(conn) { c->setInUseElsewhere(true); }
        ~Lent() { c->setInUseElsewhere(false); }
    } lent(conn);
    runBusy(work);
}

void onWindowThread(const std::function<void()> &f) { base::runOnThreadOf(qApp, f); }

} // namespace ui
