/*
 * Puts a finished file at a path so that the path never holds a partial file: the bytes go into a
 * file in the target's own folder, are flushed to disk, and only then are renamed onto the target.
 * The folder is flushed after the rename so that the new name also survives a crash. copyIntoPlace
 * streams the source into a QTemporaryFile and either replaces the target in one rename or refuses
 * any existing target through renameNoReplace. replaceByRename does the same for a file the caller
 * has already written. Each function returns false and sets *error, when given, on failure.
 */
#include "file/AtomicFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileops {

namespace {

QString sysError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

QByteArray native(const QString &path) { return QFile::encodeName(path); }

// Flushes the folder entry that a rename made. Errors are ignored because the file is already in
// place by then.
void syncFolderOf(const QString &path) {
    const QByteArray dir = native(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);   // best effort: the rename is already made
        ::close(fd);
    }
}

// rename() that refuses an existing target, atomically where the file system allows it.
int renameNoReplace(const QByteArray &from, const QByteArray &to) {
#ifdef RENAME_NOREPLACE
    // RENAME_NOREPLACE makes the rename fail with EEXIST when the target exists. EINVAL or ENOSYS
    // mean the file system or kernel lacks the flag, so the code falls back to a hard link. Any
    // other errno is passed back to the caller.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
#endif
    // A hard link also refuses an existing name.
    if (::link(from.constData(), to.constData()) != 0)
        return -1;
    ::unlink(from.constData());
    // After link() both names refer to the same file, and the unlink leaves only the target name.
    // Its result is not checked.
    return 0;
}

} // namespace

// An fsync on a read-only descriptor still flushes the file's data. errno is saved first because
// close() may overwrite it.
bool syncFile(const QString &path, QString *error) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), sysError(err));
        return false;
    }
    ::close(fd);
    return true;
}

// src is flushed before the rename, so the target never names content that is not yet on disk. The
// chmod copies all 07777 bits, including set-id and sticky, from the existing target. When there
// is no target, src keeps its own mode.
bool replaceByRename(const QString &src, const QString &target, QString *error) {
    if (!syncFile(src, error))
        return false;
    struct stat st {};
    if (::stat(native(target).constData(), &st) == 0)
        ::chmod(native(src).constData(), st.st_mode & 07777);
    if (::rename(native(src).constData(), native(target).constData()) != 0) {
        const int err = errno;
        if (error)
            *error = QStringLiteral("无法用 %1 替换 %2：%3")
                         .arg(QDir::toNativeSeparators(src), QDir::toNativeSeparators(target), sysError(err));
        return false;
    }
    syncFolderOf(target);
    return true;
}

bool copyIntoPlace(const QString &src, const QString &target, bool replace, QString *error) {
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QString shown = QDir::toNativeSeparators(target);
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法读取文件 %1：%2").arg(QDir::toNativeSeparators(src), in.errorString()));
    // This early check only gives a plain message. renameNoReplace below still refuses a target
    // that appears later.
    if (!replace && QFileInfo::exists(target))
        return fail(QStringLiteral("文件 %1 已经存在").arg(shown));

    const QFileInfo info(target);
    // The file is made in the target's folder so the final rename stays on one file system.
    // Auto-removal cleans it up on every early return.
    QTemporaryFile tmp(info.absolutePath() + QStringLiteral("/~SMXXXXXX.tmp"));
    if (!tmp.open())
        return fail(QStringLiteral("无法在 %1 建立文件：%2")
                        .arg(QDir::toNativeSeparators(info.absolutePath()), tmp.errorString()));
    char buf[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buf, sizeof buf);
        if (n < 0)
            return fail(QStringLiteral("无法读取文件 %1：%2").arg(QDir::toNativeSeparators(src), in.errorString()));
        if (n == 0)
            break;
        if (tmp.write(buf, n) != n)
            return fail(QStringLiteral("无法写入文件 %1：%2").arg(shown, tmp.errorString()));
    }
    // flush() moves Qt's buffered bytes to the descriptor before fsync flushes them to disk.
    if (!tmp.flush() || ::fsync(tmp.handle()) != 0)
        return fail(QStringLiteral("无法写入文件 %1：%2").arg(shown, tmp.errorString()));

    // The temporary file is private (0600); give the result ordinary permissions.
    struct stat st {};
    const QByteArray from = native(tmp.fileName());
    if (replace && ::stat(native(target).constData(), &st) == 0) {
        ::fchmod(tmp.handle(), st.st_mode & 07777);
    } else {
        // umask can only be read by setting it, so it is set and then restored. With umask 022 the
        // file gets 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(tmp.handle(), 0666 & ~mask);
    }
    tmp.close();

    const int rc = replace ? ::rename(from.constData(), native(target).constData())
                           : renameNoReplace(from, native(target));
    if (rc != 0) {
        const int err = errno;
        // EEXIST can come from either renameat2 or link inside renameNoReplace.
        if (!replace && err == EEXIST)
            return fail(QStringLiteral("文件 %1 已经存在").arg(shown));
        return fail(QStringLiteral("无法写入文件 %1：%2").arg(shown, sysError(err)));
    }
    tmp.setAutoRemove(false);   // its name now belongs to the target
    syncFolderOf(target);
    return true;
}

} // namespace fileops
