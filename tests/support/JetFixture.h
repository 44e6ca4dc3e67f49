#pragma once
// The genuine Jet/ACE files of tests/fixtures/jet, copied into a fresh folder for each use, and a
// digest to prove a file was never written.
#include "support/Files.h"
#include "support/Printers.h"
#include "support/TestEnv.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>

#include <QStringList>

namespace testing_support {

inline QString jetFixtureSource(const QString &name) {
    return QStringLiteral(QM_FIXTURES_DIR "/jet/") + name;
}

// A copy of the fixture name in a folder of its own; returns the copy's path.
inline QString jetFixture(const QString &name) {
    static int n = 0;
    const QString dir = tempDir() + QStringLiteral("/jet-%1").arg(++n);
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name;
    QFile::copy(jetFixtureSource(name), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return path;
}

inline QByteArray sha256Of(const QString &path) {
    return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256).toHex();
}

inline const QString kJetDates = QStringLiteral("DateTestDatabase.mdb");
inline const QString kAceAssets = QStringLiteral("ASampleDatabase.accdb");

} // namespace testing_support
