/*
 * Runs work on an object's thread through a blocking queued call and carries any exception back to
 * the caller.
 */
#include "base/OnThread.h"
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <exception>

namespace base {

void runOnThreadOf(QObject *target, const std::function<void()> &f) {
    // Runs inline in these cases, because a blocking queued call to the caller's own thread would
    // deadlock.
    if (!QCoreApplication::instance() || !target || QThread::currentThread() == target->thread()) {
        f();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        target,
        [&] {
            try {
                f();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

} // namespace base
