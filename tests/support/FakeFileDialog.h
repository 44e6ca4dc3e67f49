#pragma once
// Records every file dialog and answers from a script (cancelled when the script is empty).
// Installed for the lifetime of the object.
#include "ui/FileDialog.h"
#include <QList>

namespace testing_support {

class FakeFileDialog : public ui::FileDialogService {
public:
    FakeFileDialog() { ui::setFileDialogService(this); }
    ~FakeFileDialog() override { ui::setFileDialogService(nullptr); }

    ui::FileDialogResult run(QWidget *, const ui::FileDialogRequest &r) override {
        requests.append(r);
        if (script.isEmpty())
            return {};
        return script.takeFirst();
    }
    void accept(const QString &path) { script.append(ui::FileDialogResult{true, path}); }
    void cancel() { script.append(ui::FileDialogResult{}); }
    const ui::FileDialogRequest &last() const { return requests.last(); }

    QList<ui::FileDialogRequest> requests;
    QList<ui::FileDialogResult> script;
};

} // namespace testing_support
