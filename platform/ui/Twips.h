#pragma once
// Twips to pixels: 1440 twips to the logical inch, so 15 twips a pixel at 96 dpi.
#include <QRect>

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

} // namespace ui
