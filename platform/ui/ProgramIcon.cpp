/*
 * Builds an icon from whichever resource PNGs exist at the sizes 16 to 256; missing sizes are
 * skipped, so the icon may be empty.
 */
#include "ProgramIcon.h"
#include <QFile>

namespace ui {

QIcon programIcon(const QString &name) {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString file = QStringLiteral(":/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(name);
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    return icon;
}

} // namespace ui
