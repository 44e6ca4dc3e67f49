#pragma once
// Records every address handed to the shell and every program started. Installed for the lifetime
// of the object.
#include "ui/Shell.h"
#include "support/InstalledDouble.h"
#include <QPair>
#include <QStringList>

namespace testing_support {

class FakeShell : public InstalledDouble<ui::ShellService, ui::setShellService> {
public:
    bool openUrl(QWidget *, const QString &url) override {
        opened.append(url);
        return result;
    }
    bool startProgram(const QString &program, const QStringList &arguments) override {
        started.append({program, arguments});
        return startResult;
    }
    QStringList opened;
    bool result = true;
    QList<QPair<QString, QStringList>> started;
    bool startResult = true;
};

} // namespace testing_support
