#pragma once
// The keys of a program's desktop entry (data/applications/<name>.desktop) in the repository.
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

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

// A program's window icon holds the usual sizes, and its desktop entry starts the program and
// names an icon the repository holds at each size.
inline void expectIconAndDesktopEntry(const QIcon &icon, const QString &program) {
    ASSERT_FALSE(icon.isNull());
    const auto entry = desktopEntry(program);
    EXPECT_EQ(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entry.value(QStringLiteral("Exec")), program);
    EXPECT_FALSE(entry.value(QStringLiteral("Name")).isEmpty());
    for (int size : {16, 32, 48, 256}) {
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
        EXPECT_EQ(QImage(iconFile(entry.value(QStringLiteral("Icon")), size)).size(), QSize(size, size))
            << size;
    }
}

} // namespace testing_support
