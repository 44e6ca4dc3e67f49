/*
 * Places and sizes widgets in twips and keeps the twips rectangle in the widget's "twips"
 * property. twipsGeometry then returns exactly the values given, not values worked back from
 * rounded pixels.
 */
#include "ui/Twips.h"
#include <QVariant>
#include <QWidget>

namespace ui {

namespace {
const char *const kTwipsProperty = "twips";
}

void placeTwips(QWidget *w, const QRect &r) {
    w->setProperty(kTwipsProperty, r);
    w->setGeometry(twipsRect(r.x(), r.y(), r.width(), r.height()));
}

QRect twipsGeometry(const QWidget *w) { return w->property(kTwipsProperty).toRect(); }

void setFixedClientTwips(QWidget *window, int width, int height) {
    window->setProperty(kTwipsProperty, QRect(0, 0, width, height));
    // Example: 4800 by 3600 twips become 320 by 240 pixels at 96 dpi.
    window->setFixedSize(twipsToPixels(width), twipsToPixels(height));
}

} // namespace ui
