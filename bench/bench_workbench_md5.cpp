// Md5Hex on a 100 MB text against md5sum on the same bytes. Goal: within 1.5 times md5sum.
#include "Module3.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
// This takes the best run, not the median the paging benchmark uses.
double bestOf(int runs, const auto &work) {
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // The target counts characters, not bytes.
    const qsizetype target = 100 * 1000 * 1000;

    // Mostly ASCII with some Chinese, as a text area would hold.
    const QString line = QString::fromUtf8("select * from 数据表 where 字段 like '%关键字%' order by 1 desc;\r\n");
    QString text;
    text.reserve(target);
    // The loop stops once the size times 1.1 reaches the target, at about 90.9 million characters.
    // The local 8-bit encoding then decides how many bytes the Chinese characters take.
    while (text.size() * 1.1 < target)
        text += line;
    const QByteArray bytes = text.toLocal8Bit();

    QTemporaryDir dir;
    const QString path = dir.filePath("text.bin");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    f.close();

    QString md5sumDigest;
    const double md5sumMs = bestOf(3, [&] {
        QProcess p;
        p.start("md5sum", {path});
        p.waitForFinished(-1);
        // The first 32 characters of md5sum's output are the hex digest; upper-casing them lets
        // the final comparison match an upper-case digest.
        md5sumDigest = QString::fromLatin1(p.readAllStandardOutput().left(32)).toUpper();
    });
    QString ours;
    const double oursMs = bestOf(3, [&] { ours = Module3::Md5Hex(text); });

    std::printf("bytes            %lld\n", static_cast<long long>(bytes.size()));
    std::printf("md5sum           %8.1f ms  %s\n", md5sumMs, qPrintable(md5sumDigest));
    std::printf("Md5Hex           %8.1f ms  %s\n", oursMs, qPrintable(ours));
    std::printf("ratio            %8.2f (goal <= 1.50)\n", oursMs / md5sumMs);
    if (ours != md5sumDigest) {
        std::printf("DIGESTS DIFFER\n");
        return 1;
    }
    // Exits with 0 within 1.5 times md5sum, 2 when slower, and 1 for a write failure or differing
    // digests.
    return oursMs <= 1.5 * md5sumMs ? 0 : 2;
}
