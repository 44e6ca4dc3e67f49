#pragma once
// The process's own memory figures from /proc/self/status, in kB.
#include <QByteArray>
#include <QFile>
#include <QtGlobal>

namespace testing_support {

// The figure of a line of /proc/self/status ("VmRSS:", "VmHWM:"); -1 when it cannot be read.
inline long statusKb(const char *key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
    return -1;
}

inline long residentKb() { return statusKb("VmRSS:"); }
inline long peakResidentKb() { return statusKb("VmHWM:"); }

} // namespace testing_support
