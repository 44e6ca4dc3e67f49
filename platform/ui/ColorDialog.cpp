#include "ui/ColorDialog.h"
#include <QColorDialog>

namespace ui {

std::optional<quint32> QtColorDialogService::choose(QWidget *parent, const ColorRequest &r) {
    // The custom colours are process-wide in Qt; set them for this call only.
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        const quint32 c = i < r.customColors.size() ? r.customColors.at(i) : 0;
        QColorDialog::setCustomColor(i, QColor(bgrRed(c), bgrGreen(c), bgrBlue(c)));
    }
    const QColor initial(bgrRed(r.initial), bgrGreen(r.initial), bgrBlue(r.initial));
    const QColor chosen = QColorDialog::getColor(initial, parent, r.title);
    if (!chosen.isValid())
        return std::nullopt;
    return bgrFromRgb(chosen.red(), chosen.green(), chosen.blue());
}

namespace {
ColorDialogService *g_service = nullptr;
}

ColorDialogService &colorDialogService() {
    static QtColorDialogService qtService;
    return g_service ? *g_service : qtService;
}

void setColorDialogService(ColorDialogService *service) { g_service = service; }

std::optional<quint32> chooseColor(QWidget *parent) {
    ColorRequest r;
    r.initial = 0;
    r.customColors = QList<quint32>(16, 0);
    return colorDialogService().choose(parent, r);
}

} // namespace ui
