#pragma once
// Where the screenshots go: $QM_SHOTS, else "shots" under the current folder.
#include <QDir>
#include <QString>

namespace shots {

inline QString dir() {
    const QString d = QDir(qEnvironmentVariable("QM_SHOTS", QStringLiteral("shots"))).absolutePath();
    QDir().mkpath(d);
    return d;
}

} // namespace shots
