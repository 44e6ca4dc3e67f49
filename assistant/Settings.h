#pragma once
// Settings of the assistant, in one place.
#include <QString>

namespace settings {

// The maker's home page: opened from the help menu, shown in the about box.
inline QString HomePageUrl() { return QStringLiteral("https://kelpwright.example/"); }

// The application title: the main window's caption and the caption of every box.
inline QString ApplicationTitle() { return QStringLiteral("Corviston   制作：Kelpwright"); }

} // namespace settings
