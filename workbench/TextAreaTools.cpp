/*
 * Reads and writes the text area's files with the locale encoding helpers and the whole-file
 * writer, and turns every refusal into a db::DbError whose text names the path in native form. It
 * also trims dialog paths down to the folder that is remembered.
 */
#include "TextAreaTools.h"
#include "Module1.h"
#include "base/DbError.h"
#include "file/FilePlacement.h"
#include "file/LocaleText.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

} // namespace

QString ReadTextFile(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists())
        throw db::DbError(QStringLiteral("文件 %1 不存在。").arg(shown(path)));
    if (!info.isFile())
        throw db::DbError(QStringLiteral("%1 不是一个普通文件，无法导入。").arg(shown(path)));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("无法打开文件 %1：%2").arg(shown(path), f.errorString()));
    // Checked before reading, so an oversized file is refused without loading it; with the 16 MiB
    // limit the message shows 16777216 / 1048576 = 16 MB.
    if (f.size() > kMaxTextFileBytes)
        throw db::DbError(QStringLiteral("文件 %1 太大，文本显示区最多容纳 %2 MB。")
                              .arg(shown(path)).arg(kMaxTextFileBytes / (1024 * 1024)));
    // Read one byte beyond the limit, in case the file grew since its size was taken.
    const QByteArray bytes = f.read(kMaxTextFileBytes + 1);
    if (f.error() != QFileDevice::NoError)
        throw db::DbError(QStringLiteral("无法读取文件 %1：%2").arg(shown(path), f.errorString()));
    // Catches a file that grew between the size check and the read: getting back 16777217 bytes
    // means the file now holds more than the limit.
    if (bytes.size() > kMaxTextFileBytes)
        throw db::DbError(QStringLiteral("文件 %1 太大，文本显示区最多容纳 %2 MB。")
                              .arg(shown(path)).arg(kMaxTextFileBytes / (1024 * 1024)));
    QString text, error;
    if (!fileops::decodeText(bytes, fileops::localeCharset(), &text, &error))
        throw db::DbError(QStringLiteral("文件 %1 无法导入：%2").arg(shown(path), error));
    return text;
}

void WriteTextFile(const QString &path, const QString &text) {
    QByteArray bytes;
    QString error;
    if (!fileops::encodeText(text, fileops::localeCharset(), &bytes, &error))
        throw db::DbError(QStringLiteral("文本无法导出到 %1：%2").arg(shown(path), error));
    // The CR LF is appended after encoding, as two raw bytes.
    bytes += QByteArrayLiteral("\r\n");
    if (!fileplace::writeWholeFile(path, bytes, &error))
        throw db::DbError(error);
}

QString FolderToRemember(const QString &path) {
    // The first dot anywhere in the path counts, so "C:/data/db.mdb" gives "C:/data/db" and
    // "C:/my.dir/x.mdb" gives "C:/my".
    const int dot = path.indexOf(QLatin1Char('.'));
    return dot < 0 ? path : path.left(dot);
}

void RememberFolder(const QString &path) { Module1().LastFolder = FolderToRemember(path); }
