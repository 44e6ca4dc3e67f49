/*
 * Forwards the free functions openUrl and startProgram to whichever shell service the slot holds.
 * That is the Qt implementation, or a replacement installed through setShellService.
 */
#include "ui/Shell.h"
#include "ui/ServiceSlot.h"
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace ui {

bool QtShellService::openUrl(QWidget *, const QString &url) {
    // TolerantMode accepts loosely written addresses, such as ones with unescaped spaces; the
    // parent widget is not used.
    return QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
}

bool QtShellService::startProgram(const QString &program, const QStringList &arguments) {
    // An empty program name is refused before it reaches QProcess.
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments);
}

namespace {
ServiceSlot<ShellService, QtShellService> g_slot;
}

ShellService &shellService() { return g_slot.get(); }
void setShellService(ShellService *service) { g_slot.set(service); }

bool openUrl(QWidget *parent, const QString &url) { return shellService().openUrl(parent, url); }

bool startProgram(const QString &program, const QStringList &arguments) {
    return shellService().startProgram(program, arguments);
}

} // namespace ui
