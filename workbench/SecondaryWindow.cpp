/*
 * A top-level window that deletes itself when closed. Built with LocksMainWindow, it disables
 * Form1 until it is closed or hidden by the program. releaseLock re-enables Form1 only once,
 * guarded by m_holdsLock.
 */
#include "SecondaryWindow.h"
#include "Form1.h"
#include <QCloseEvent>
#include <QHideEvent>

SecondaryWindow::SecondaryWindow(Lock lock) : QWidget(nullptr), m_lock(lock) {
    setAttribute(Qt::WA_DeleteOnClose);
    if (m_lock == LocksMainWindow) {
        // Without a Form1 instance, no lock is taken and release does nothing.
        if (Form1 *main = Form1::instance()) {
            main->setEnabled(false);
            m_holdsLock = true;
        }
    }
}

SecondaryWindow::~SecondaryWindow() { releaseLock(); }

void SecondaryWindow::open() {
    show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void SecondaryWindow::hideEvent(QHideEvent *event) {
    // Minimising is not hiding: the lock holds until the window is really put away.
    if (!event->spontaneous())
        releaseLock();
    QWidget::hideEvent(event);
}

void SecondaryWindow::closeEvent(QCloseEvent *event) {
    // The base handler runs first; the lock is released only if the close stays accepted.
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        m_closed = true;
        releaseLock();
    }
}

void SecondaryWindow::releaseLock() {
    if (!m_holdsLock)
        return;
    m_holdsLock = false;
    if (Form1 *main = Form1::instance())
        main->setEnabled(true);
}
