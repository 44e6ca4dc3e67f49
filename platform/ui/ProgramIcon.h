#pragma once
// A program's icon from the PNGs its resources carry (":/icons/hicolor/<n>x<n>/apps/<name>.png",
// the same files a desktop installs).
#include <QIcon>
#include <QString>

namespace ui {

QIcon programIcon(const QString &name);

} // namespace ui
