#pragma once
// Records every colour request and answers from a script (nullopt = cancel; an empty script
// cancels). Installed for the lifetime of the object.
#include "ui/ColorDialog.h"
#include "support/InstalledDouble.h"

namespace testing_support {

class FakeColorDialog : public InstalledDouble<ui::ColorDialogService, ui::setColorDialogService> {
public:
    std::optional<quint32> choose(QWidget *, const ui::ColorRequest &r) override {
        requests.append(r);
        return nextAnswer<std::optional<quint32>>(script, std::nullopt);
    }

    QList<ui::ColorRequest> requests;
    QList<std::optional<quint32>> script;
};

} // namespace testing_support
