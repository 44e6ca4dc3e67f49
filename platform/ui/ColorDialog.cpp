/*
 * Shows Qt's modal colour dialog, converting colours to and from 0x00BBGGRR, and keeps the service
 * in a replaceable slot.
 */
#include "ui/ColorDialog.h"
#include "ui/ServiceSlot.h"
#include <QColorDialog>

namespace ui {

std::optional<quint32> QtColorDialogService::choose(QWidget *parent, const ColorRequest &r) {
    // The custom colours are process-wide in Qt; set them for this call only.
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        // A request with fewer colours than Qt's custom slots fills the rest with black (0).
        const quint32 c = i < r.customColors.size() ? r.customColors.at(i) : 0;
        QColorDialog::setCustomColor(i, QColor(bgrRed(c), bgrGreen(c), bgrBlue(c)));
    }
    const QColor initial(bgrRed(r.initial), bgrGreen(r.initial), bgrBlue(r.initial));
    const QColor chosen = QColorDialog::getColor(initial, parent, r.title);
    // An invalid colour means the dialog was cancelled.
    if (!chosen.isValid())
        return std::nullopt;
    // For example, pure red (255, 0, 0) is returned as 0x000000FF.
    return bgrFromRgb(chosen.red(), chosen.green(), chosen.blue());
}

namespace {
ServiceSlot<ColorDialogService, QtColorDialogService> g_slot;
}

ColorDialogService &colorDialogService() { return g_slot.get(); }
void setColorDialogService(ColorDialogService *service) { g_slot.set(service); }

std::optional<quint32> chooseColor(QWidget *parent) {
    ColorRequest r;
    r.initial = 0;
    r.customColors = QList<quint32>(16, 0);
    return colorDialogService().choose(parent, r);
}

} // namespace ui
