#pragma once
// The keys of a program's desktop entry (data/applications/<name>.desktop) in the repository.
#include <QFile>
#include <QHash>
#include <QString>

namespace testing_support {

inline QHash<QString, QString> desktopEntry(const QString &program) {
    QHash<QString, QString> keys;
    QFile f(QString::fromUtf8(QM_SOURCE_DIR "/data/applications/%1.desktop").arg(program));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inEntry = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QStringLiteral("[Desktop Entry]");
        else if (inEntry && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

// The icon file a desktop installs for the entry's Icon key, at the given size.
inline QString iconFile(const QString &icon, int size) {
    return QString::fromUtf8(QM_SOURCE_DIR "/data/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(icon);
}

} // namespace testing_support
