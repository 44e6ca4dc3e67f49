#pragma once
// Records every address handed to the shell. Installed for the lifetime of the object.
#include "ui/Shell.h"
#include <QStringList>

namespace testing_support {

class FakeShell : public ui::ShellService {
public:
    FakeShell() { ui::setShellService(this); }
    ~FakeShell() override { ui::setShellService(nullptr); }
    bool openUrl(QWidget *, const QString &url) override {
        opened.append(url);
        return result;
    }
    QStringList opened;
    bool result = true;
};

} // namespace testing_support
