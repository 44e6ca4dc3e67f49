#pragma once
// Records every file dialog and answers from a script (cancelled when the script is empty).
// Installed for the lifetime of the object.
#include "ui/FileDialog.h"
#include "support/InstalledDouble.h"

namespace testing_support {

class FakeFileDialog : public InstalledDouble<ui::FileDialogService, ui::setFileDialogService> {
public:
    ui::FileDialogResult run(QWidget *, const ui::FileDialogRequest &r) override {
        requests.append(r);
        return nextAnswer(script, ui::FileDialogResult{});
    }
    void accept(const QString &path) { script.append(ui::FileDialogResult{true, path}); }
    void cancel() { script.append(ui::FileDialogResult{}); }
    const ui::FileDialogRequest &last() const { return requests.last(); }

    QList<ui::FileDialogRequest> requests;
    QList<ui::FileDialogResult> script;
};

} // namespace testing_support
