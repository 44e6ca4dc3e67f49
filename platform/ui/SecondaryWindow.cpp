/*
 * Implements modeless secondary windows that disable a shared main window while they hold the
 * lock. takeLock and releaseLock track m_holdsLock, so the main window is disabled and enabled
 * once per holding, whichever of the constructor, show, hide, close or destructor reaches it. The
 * lock kind decides which of these events take the lock and which release it.
 */
#include "ui/SecondaryWindow.h"
#include <QCloseEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QShowEvent>

namespace ui {

namespace {
// QPointer becomes null when the main window is destroyed, so lock calls then skip it.
QPointer<QWidget> g_mainWindow;
}

void SecondaryWindow::setMainWindow(QWidget *window) { g_mainWindow = window; }
QWidget *SecondaryWindow::mainWindow() { return g_mainWindow.data(); }

SecondaryWindow::SecondaryWindow(MainWindowLock lock, OnClose onClose)
    : QWidget(nullptr), m_lock(lock), m_onClose(onClose) {
    if (m_onClose == OnClose::Delete)
        setAttribute(Qt::WA_DeleteOnClose);
    if (m_lock == MainWindowLock::WhileOpen)
        takeLock();
}

SecondaryWindow::~SecondaryWindow() { releaseLock(); }

void SecondaryWindow::keyPressEvent(QKeyEvent *event) {
    // Esc comes here when the control with the focus has no use for it.
    if (m_closeOnEscape && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SecondaryWindow::open() {
    show();
    // show leaves a minimised window minimised, so it is restored before being raised.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void SecondaryWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_lock == MainWindowLock::WhileShown || m_lock == MainWindowLock::UntilClosed)
        takeLock();
}

void SecondaryWindow::hideEvent(QHideEvent *event) {
    // Minimising is not hiding: the lock holds until the window is really put away.
    if (!event->spontaneous() &&
        (m_lock == MainWindowLock::WhileOpen || m_lock == MainWindowLock::WhileShown))
        releaseLock();
    QWidget::hideEvent(event);
}

void SecondaryWindow::closeEvent(QCloseEvent *event) {
    // The base handler runs first; a close refused there keeps the window and its lock.
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    if (m_onClose == OnClose::Delete)
        m_closed = true;
    releaseLock();
}

void SecondaryWindow::takeLock() {
    if (m_holdsLock)
        return;
    // With no main window named, nothing is disabled and m_holdsLock stays false, so a later
    // release does nothing.
    if (QWidget *main = mainWindow()) {
        main->setEnabled(false);
        m_holdsLock = true;
    }
}

void SecondaryWindow::releaseLock() {
    if (!m_holdsLock)
        return;
    m_holdsLock = false;
    if (QWidget *main = mainWindow())
        main->setEnabled(true);
}

} // namespace ui
