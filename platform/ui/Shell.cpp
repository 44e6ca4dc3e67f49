#include "ui/Shell.h"
#include <QDesktopServices>
#include <QUrl>

namespace ui {

bool QtShellService::openUrl(QWidget *, const QString &url) {
    return QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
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

} // namespace ui
