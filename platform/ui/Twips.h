#pragma once
// Twips to pixels: 1440 twips to the logical inch, so 15 twips a pixel at 96 dpi; and widgets
// placed in twips.
#include <QRect>

class QWidget;

namespace ui {

inline constexpr int kTwipsPerInch = 1440;

inline int twipsToPixels(int twips, int dpi = 96) {
    // round half away from zero, so -n twips lands on the mirror pixel of n
    const long long num = static_cast<long long>(twips) * dpi;
    return static_cast<int>(num >= 0 ? (num + kTwipsPerInch / 2) / kTwipsPerInch
                                     : -((-num + kTwipsPerInch / 2) / kTwipsPerInch));
}
inline int pixelsToTwips(int pixels, int dpi = 96) {
    return static_cast<int>(static_cast<long long>(pixels) * kTwipsPerInch / dpi);
}
inline QRect twipsRect(int left, int top, int width, int height, int dpi = 96) {
    return QRect(twipsToPixels(left, dpi), twipsToPixels(top, dpi), twipsToPixels(width, dpi),
                 twipsToPixels(height, dpi));
}

// Places a widget by twips, relative to its parent. The twips rectangle is kept on the widget, so
// that positions computed from present values (rows added 350 twips at a time) add up without
// pixel rounding drift.
void placeTwips(QWidget *w, const QRect &twips);
inline void placeTwips(QWidget *w, int left, int top, int width, int height) {
    placeTwips(w, QRect(left, top, width, height));
}
// The twips rectangle a widget was placed at (for a window: its client size).
QRect twipsGeometry(const QWidget *w);
// A window whose client area is fixed to the given twips size.
void setFixedClientTwips(QWidget *window, int width, int height);

} // namespace ui
