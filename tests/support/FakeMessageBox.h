#pragma once
// Records every message box and answers from a script (Ok, or the default answer when the script
// is empty). Installed for the lifetime of the object.
#include "ui/MessageBox.h"
#include "support/InstalledDouble.h"

namespace testing_support {

class FakeMessageBox : public InstalledDouble<ui::MessageBoxService, ui::setMessageBoxService> {
public:
    ui::Answer show(QWidget *, const ui::MessageRequest &r) override {
        shown.append(r);
        return nextAnswer(script, r.buttons == ui::Buttons::Ok ? ui::Answer::Ok : r.defaultAnswer);
    }
    void clear() { shown.clear(); }
    const ui::MessageRequest &last() const { return shown.last(); }

    QList<ui::MessageRequest> shown;
    QList<ui::Answer> script;
};

} // namespace testing_support
