#pragma once
// Records every colour request and answers from a script (nullopt = cancel; an empty script
// cancels). Installed for the lifetime of the object.
#include "ui/ColorDialog.h"
#include <QList>

namespace testing_support {

class FakeColorDialog : public ui::ColorDialogService {
public:
    FakeColorDialog() { ui::setColorDialogService(this); }
    ~FakeColorDialog() override { ui::setColorDialogService(nullptr); }

    std::optional<quint32> choose(QWidget *, const ui::ColorRequest &r) override {
        requests.append(r);
        return script.isEmpty() ? std::nullopt : script.takeFirst();
    }

    QList<ui::ColorRequest> requests;
    QList<std::optional<quint32>> script;
};

} // namespace testing_support
