#pragma once
// Shell service: open a web address with the user's browser, start a program. Tests replace it
// with a double.
#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

class ShellService {
public:
    virtual ~ShellService() = default;
    // True when the address was handed to a browser.
    virtual bool openUrl(QWidget *parent, const QString &url) = 0;
    // Starts the program file with these arguments, detached, without waiting for it. No shell
    // reads the path or the arguments. True when the program started.
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;
};

// The real one: QDesktopServices and QProcess.
class QtShellService : public ShellService {
public:
    bool openUrl(QWidget *parent, const QString &url) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;
};

// The service in use; the Qt one unless replaced. Passing nullptr restores the Qt one.
ShellService &shellService();
void setShellService(ShellService *service);

bool openUrl(QWidget *parent, const QString &url);
bool startProgram(const QString &program, const QStringList &arguments = {});

} // namespace ui
