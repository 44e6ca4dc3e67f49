#pragma once
// A one-line box that shows "#" for every character typed.
class QLineEdit;

namespace ui {

void makePasswordBox(QLineEdit *box);

} // namespace ui
