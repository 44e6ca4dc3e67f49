#pragma once
// Records every message box and answers from a script (Ok, or the default answer when the script
// is empty). Installed for the lifetime of the object.
#include "ui/MessageBox.h"
#include <QList>

namespace testing_support {

class FakeMessageBox : public ui::MessageBoxService {
public:
    FakeMessageBox() { ui::setMessageBoxService(this); }
    ~FakeMessageBox() override { ui::setMessageBoxService(nullptr); }

    ui::Answer show(QWidget *, const ui::MessageRequest &r) override {
        shown.append(r);
        if (!script.isEmpty())
            return script.takeFirst();
        return r.buttons == ui::Buttons::Ok ? ui::Answer::Ok : r.defaultAnswer;
    }
    void clear() { shown.clear(); }
    const ui::MessageRequest &last() const { return shown.last(); }

    QList<ui::MessageRequest> shown;
    QList<ui::Answer> script;
};

} // namespace testing_support
