#include "ui/Shell.h"
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace ui {

bool QtShellService::openUrl(QWidget *, const QString &url) {
    return QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
}

bool QtShellService::startProgram(const QString &program, const QStringList &arguments) {
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments);
}

namespace {
ShellService *g_service = nullptr;
}

ShellService &shellService() {
    static QtShellService qtService;
    return g_service ? *g_service : qtService;
}

void setShellService(ShellService *service) { g_service = service; }

bool openUrl(QWidget *parent, const QString &url) { return shellService().openUrl(parent, url); }

bool startProgram(const QString &program, const QStringList &arguments) {
    return shellService().startProgram(program, arguments);
}

} // namespace ui
