#pragma once
// Colour choice service. Windows call chooseColor(); tests replace the service with a double that
// records each request and answers from a script.
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

class QWidget;

namespace ui {

// Colours travel as 0x00BBGGRR values, the form the windows keep them in.
inline quint32 bgrFromRgb(int r, int g, int b) {
    return quint32(r & 0xFF) | (quint32(g & 0xFF) << 8) | (quint32(b & 0xFF) << 16);
}
inline int bgrRed(quint32 bgr) { return int(bgr & 0xFF); }
inline int bgrGreen(quint32 bgr) { return int((bgr >> 8) & 0xFF); }
inline int bgrBlue(quint32 bgr) { return int((bgr >> 16) & 0xFF); }

struct ColorRequest {
    quint32 initial = 0;                    // colour the dialog opens on
    QList<quint32> customColors;            // the 16 custom colours offered
    QString title;                          // empty: the platform's own title
};

class ColorDialogService {
public:
    virtual ~ColorDialogService() = default;
    // The chosen colour, or nullopt when the user cancelled.
    virtual std::optional<quint32> choose(QWidget *parent, const ColorRequest &request) = 0;
};

// The real one: a modal QColorDialog.
class QtColorDialogService : public ColorDialogService {
public:
    std::optional<quint32> choose(QWidget *parent, const ColorRequest &request) override;
};

ColorDialogService &colorDialogService();
void setColorDialogService(ColorDialogService *service);   // nullptr restores the Qt one

// Opens on black with 16 black custom colours: nothing of an earlier choice is offered again.
std::optional<quint32> chooseColor(QWidget *parent);

} // namespace ui
