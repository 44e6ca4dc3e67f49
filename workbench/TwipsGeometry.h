#pragma once
// Controls placed in twips. The twips rectangle is kept on the widget so that positions computed
// from present values (rows added 350 twips at a time) add up without pixel rounding drift.
#include "ui/Twips.h"
#include <QRect>
#include <QVariant>
#include <QWidget>

namespace twips {

inline QRect geometry(const QWidget *w) { return w->property("twips").toRect(); }

inline void setGeometry(QWidget *w, const QRect &r) {
    w->setProperty("twips", r);
    w->setGeometry(ui::twipsRect(r.x(), r.y(), r.width(), r.height()));
}
inline void setGeometry(QWidget *w, int left, int top, int width, int height) {
    setGeometry(w, QRect(left, top, width, height));
}

// A window whose client area is fixed to the given twips size.
inline void setFixedClientSize(QWidget *window, int width, int height) {
    window->setProperty("twips", QRect(0, 0, width, height));
    window->setFixedSize(ui::twipsToPixels(width), ui::twipsToPixels(height));
}

} // namespace twips
