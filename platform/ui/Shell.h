#pragma once
// Shell service: open a web address with the user's browser. Tests replace it with a double.
#include <QString>

class QWidget;

namespace ui {

class ShellService {
public:
    virtual ~ShellService() = default;
    // True when the address was handed to a browser.
    virtual bool openUrl(QWidget *parent, const QString &url) = 0;
};

// The real one: QDesktopServices.
class QtShellService : public ShellService {
public:
    bool openUrl(QWidget *parent, const QString &url) override;
};

// The service in use; the Qt one unless replaced. Passing nullptr restores the Qt one.
ShellService &shellService();
void setShellService(ShellService *service);

bool openUrl(QWidget *parent, const QString &url);

} // namespace ui
