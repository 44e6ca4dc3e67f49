/*
 * Puts whole files in place without ever exposing a partial one. The content is written under a
 * temporary name in the target's folder that carries this process id, flushed, given the old
 * file's owner and mode (or a new file's mode), then renamed over the target or hard-linked to a
 * name that must stay free, and the folder is flushed. A registry of release hooks, guarded by one
 * mutex, lets holders in this process close the file while a HeldFilesReleased lives.
 * processesUsing scans /proc for other holders. writeWholeFile chooses between writing a device
 * directly, writing in place when the folder refuses new files, and the temporary-file route.
 */
#include "file/FilePlacement.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileplace {

namespace {

QByteArray native(const QString &path) { return QFile::encodeName(path); }
QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

bool fail(QString *error, const QString &text) {
    if (error)
        *error = text;
    return false;
}

// Flushes the folder entry made by the rename. Failure is ignored.
void syncFolderOf(const QString &path) {
    const QByteArray dir = native(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);   // best effort: the rename is already made
        ::close(fd);
    }
}

// Database engines keep these beside a file while it is written.
const char *const kJournalSuffixes[] = {"", "-journal", "-wal", "-shm"};

// The empty suffix removes the file itself. For "x.tmp" it also removes "x.tmp-journal",
// "x.tmp-wal" and "x.tmp-shm"; missing ones are ignored.
void removeWithJournals(const QString &path) {
    for (const char *s : kJournalSuffixes)
        ::unlink(native(path + QLatin1String(s)).constData());
}

// Writable in the sense of the user's intent: a file without any write permission is read-only
// even for the administrator, as a save in an editor treats it.
bool userMayWrite(const QByteArray &path, const struct stat &st) {
    // Both tests must pass. A root process passes access() but still fails the mode test when no
    // write bit is set.
    return (st.st_mode & 0222) != 0 && ::access(path.constData(), W_OK) == 0;
}

// The umask is read by setting it and restoring it. With umask 027 the result is 0640.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Guards both the hook map and nextHookId.
QMutex hooksMutex;
QMap<int, ReleaseHook> &hooks() {
    static QMap<int, ReleaseHook> h;
    return h;
}
// Ids only grow from 1, so a removed id is never handed out again.
int nextHookId = 1;

} // namespace

QString systemErrorText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// ---- Holders ---------------------------------------------------------------------------------

int addReleaseHook(ReleaseHook hook) {
    QMutexLocker lock(&hooksMutex);
    const int id = nextHookId++;
    hooks().insert(id, std::move(hook));
    return id;
}

void removeReleaseHook(int id) {
    QMutexLocker lock(&hooksMutex);
    hooks().remove(id);
}

// Hooks are given the resolved path so they all compare the same form. The list is copied under
// the lock and called outside it, so a hook may add or remove hooks without blocking on the mutex.
// Only non-empty reacquire functions are kept.
HeldFilesReleased::HeldFilesReleased(const QString &path) {
    const QString canonical = resolveTarget(path);
    QList<ReleaseHook> all;
    {
        QMutexLocker lock(&hooksMutex);
        all = hooks().values();
    }
    try {
        for (const ReleaseHook &h : all)
            if (Reacquire r = h(canonical))
                m_reacquire.append(std::move(r));
    } catch (...) {
        for (const Reacquire &r : m_reacquire)
            r();
        throw;
    }
}

HeldFilesReleased::~HeldFilesReleased() {
    // Each reacquire runs even if an earlier one threw, because the destructor must not throw.
    for (const Reacquire &r : m_reacquire) {
        try {
            r();
        } catch (...) {
            // The holder opens the file again at its next use.
        }
    }
}

// ---- Other processes -------------------------------------------------------------------------

QList<qint64> processesUsing(const QString &path, int ownAllowed) {
    // The match is by device and inode, so descriptors opened through any name or link of the file
    // count. stat() on /proc/<pid>/fd/<n> follows the link to the open file.
    QList<qint64> result;
    struct stat target {};
    if (::stat(native(path).constData(), &target) != 0)
        return result;
    const pid_t self = ::getpid();
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return result;
    while (const dirent *e = ::readdir(proc)) {
        char *end = nullptr;
        // Only all-digit names are processes. "self" parses to 0, and "12x" leaves *end non-empty.
        const long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end)
            continue;
        char fdDir[64];
        std::snprintf(fdDir, sizeof fdDir, "/proc/%ld/fd", pid);
        DIR *fds = ::opendir(fdDir);
        if (!fds)
            continue;   // gone, or another user's process we may not look into
        int count = 0;
        while (const dirent *f = ::readdir(fds)) {
            if (f->d_name[0] == '.')
                continue;
            // The buffer holds the folder text, one entry name and the separator.
            char link[sizeof fdDir + sizeof f->d_name + 1];
            std::snprintf(link, sizeof link, "%s/%s", fdDir, f->d_name);
            struct stat st {};
            if (::stat(link, &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino)
                ++count;
        }
        ::closedir(fds);
        // For example, with ownAllowed = 1 this process is listed only when it holds two or more
        // descriptors on the file. Any other process is listed with one.
        if (count > (pid == self ? ownAllowed : 0))
            result.append(pid);
    }
    ::closedir(proc);
    return result;
}

// ---- Names -----------------------------------------------------------------------------------

QString resolveTarget(const QString &path) {
    // canonicalFilePath() is empty when the link's end does not exist, so the chain is followed by
    // hand.
    QFileInfo fi(path);
    if (fi.isSymLink()) {
        const QString canonical = fi.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
        // A dangling link: follow it by hand so that a new file appears where it points.
        QString at = fi.absoluteFilePath();
        // The 40-hop limit ends a loop of links. The last link's target is returned even if it is
        // itself a link.
        for (int hops = 0; hops < 40 && QFileInfo(at).isSymLink(); ++hops)
            at = QFileInfo(at).symLinkTarget();
        return at;
    }
    // The absolute path is returned without resolving links in its folder parts.
    return fi.absoluteFilePath();
}

// The leading dot hides the file. The random 64-bit value in base 36 has at most 13 digits, which
// isTemporaryNameOf accepts. For /d/a.db in process 4321 the result looks like
// "/d/.a.db.~qm4321-<random>.tmp". lstat() is used so that even a dangling link makes a name count
// as taken.
QString temporaryNameFor(const QString &target) {
    const QFileInfo fi(target);
    for (;;) {
        const QString name = fi.absolutePath() + QStringLiteral("/.") + fi.fileName()
                             + QStringLiteral(".~qm%1-%2.tmp")
                                   .arg(qint64(::getpid()))
                                   .arg(QRandomGenerator::global()->generate64(), 0, 36);
        struct stat st {};
        if (::lstat(native(name).constData(), &st) != 0)
            return name;
    }
}

// The prefix is checked first and the rest must match in full. The optional suffix also matches
// the journal files an engine makes beside a temporary file. The pid is returned only when a
// pointer is given.
bool isTemporaryNameOf(const QString &fileName, const QString &target, qint64 *pid) {
    const QString prefix = QStringLiteral(".") + QFileInfo(target).fileName() + QStringLiteral(".~qm");
    if (!fileName.startsWith(prefix))
        return false;
    static const QRegularExpression rest(
        QStringLiteral("^([0-9]{1,10})-[0-9a-z]{1,13}\\.tmp(-journal|-wal|-shm)?$"));
    const auto m = rest.match(QStringView(fileName).mid(prefix.size()));
    if (!m.hasMatch())
        return false;
    if (pid)
        *pid = m.captured(1).toLongLong();
    return true;
}

void removeStaleLeftovers(const QString &target) {
    const QFileInfo fi(target);
    const QString prefix = QStringLiteral(".") + fi.fileName() + QStringLiteral(".~qm");
    // Hidden is needed because every such name starts with a dot.
    const QStringList names = QDir(fi.absolutePath())
                                  .entryList({prefix + QLatin1Char('*')},
                                             QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        qint64 pid = 0;
        // Names of this process, or with an impossible pid, are never touched.
        if (!isTemporaryNameOf(name, target, &pid) || pid == ::getpid() || pid <= 0)
            continue;
        // A process that still runs (or that we may not signal) may still be writing it.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        const QByteArray path = native(fi.absolutePath() + QLatin1Char('/') + name);
        struct stat st {};
        // lstat() is used so a link with that name is never followed. Only regular files owned by
        // the effective user are removed.
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(path.constData());
    }
}

// ---- Checks ----------------------------------------------------------------------------------

namespace {

// Adding an entry to a folder needs both write and search permission on it.
bool folderTakesNewFiles(const QString &target, QString *error) {
    const QString folder = QFileInfo(target).absolutePath();
    struct stat st {};
    if (::stat(native(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fail(error, QStringLiteral("文件夹 %1 不存在。").arg(shown(folder)));
    if (::access(native(folder).constData(), W_OK | X_OK) != 0)
        return fail(error, QStringLiteral("文件夹 %1 不允许写入：%2").arg(shown(folder), systemErrorText(errno)));
    return true;
}

} // namespace

// An empty path counts as missing without calling stat. ENOTDIR means some part of the path is not
// a folder, which is also reported as missing.
bool checkExists(const QString &path, QString *error) {
    struct stat st {};
    if (!path.isEmpty() && ::stat(native(path).constData(), &st) == 0)
        return true;
    if (path.isEmpty() || errno == ENOENT || errno == ENOTDIR)
        return fail(error, QStringLiteral("文件 %1 不存在。").arg(shown(path)));
    return fail(error, QStringLiteral("无法访问文件 %1：%2").arg(shown(path), systemErrorText(errno)));
}

bool checkReplaceable(const QString &target, QString *error) {
    const QByteArray t = native(target);
    struct stat st {};
    // checkExists gives the message for a missing file. The second stat() fills st, following
    // links so that a link to a regular file passes.
    if (!checkExists(target, error) || ::stat(t.constData(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode))
        return fail(error, QStringLiteral("%1 不是一个普通文件。").arg(shown(target)));
    if (!userMayWrite(t, st))
        return fail(error, QStringLiteral("文件 %1 是只读的，不能替换。").arg(shown(target)));
    return folderTakesNewFiles(target, error);
}

bool checkCreatable(const QString &target, QString *error) {
    struct stat st {};
    if (target.isEmpty())
        return fail(error, QStringLiteral("没有指定文件名。"));
    // lstat() makes even a dangling link at target count as an existing file.
    if (::lstat(native(target).constData(), &st) == 0)
        return fail(error, QStringLiteral("文件 %1 已经存在。").arg(shown(target)));
    return folderTakesNewFiles(target, error);
}

// ---- Placing ---------------------------------------------------------------------------------

bool syncFile(const QString &path, QString *error) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        return fail(error, QStringLiteral("无法把文件写入磁盘：%1").arg(systemErrorText(err)));
    }
    ::close(fd);
    return true;
}

// From the first step on, every failure goes through failed, which removes tmp and any journals
// beside it.
bool placeFile(const QString &tmp, const QString &target, Placement how, QString *error) {
    const QByteArray from = native(tmp), to = native(target);
    auto failed = [&](const QString &text) {
        removeWithJournals(tmp);
        return fail(error, text);
    };
    QString syncError;
    if (!syncFile(tmp, &syncError))
        return failed(QStringLiteral("无法写入文件 %1：%2").arg(shown(target), syncError));

    struct stat st {};
    // chmod comes after chown because a change of owner can clear the set-id bits. When a full
    // chown is refused and we own the old file, only the group is copied.
    if (how == Placement::Replace && ::stat(to.constData(), &st) == 0) {
        // The new file is the old one for everyone who may use it.
        if (::chown(from.constData(), st.st_uid, st.st_gid) != 0 && st.st_uid == ::geteuid())
            (void)::chown(from.constData(), uid_t(-1), st.st_gid);
        ::chmod(from.constData(), st.st_mode & 07777);
    } else {
        ::chmod(from.constData(), newFileMode());
    }

    // For NewOnly a hard link is tried first, because link() fails with EEXIST on any existing
    // name.
    int rc = 0;
    if (how == Placement::Replace) {
        rc = ::rename(from.constData(), to.constData());
    } else if ((rc = ::link(from.constData(), to.constData())) == 0) {
        // A hard link never replaces an existing name.
        ::unlink(from.constData());
    } else if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK || errno == ENOSYS) {
        // File systems without hard links.
#ifdef RENAME_NOREPLACE
        rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        // When renameat2 cannot refuse a name here, an lstat check followed by a plain rename is
        // used. errno is set to EEXIST so the caller reports the name as taken.
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            struct stat there {};
            rc = ::lstat(to.constData(), &there) == 0 ? (errno = EEXIST, -1)
                                                      : ::rename(from.constData(), to.constData());
        }
#else
        struct stat there {};
        rc = ::lstat(to.constData(), &there) == 0 ? (errno = EEXIST, -1)
                                                  : ::rename(from.constData(), to.constData());
#endif
    }
    if (rc != 0) {
        const int err = errno;
        if (how == Placement::NewOnly && err == EEXIST)
            return failed(QStringLiteral("文件 %1 已经存在。").arg(shown(target)));
        return failed(QStringLiteral("无法把新文件放到 %1：%2").arg(shown(target), systemErrorText(err)));
    }
    syncFolderOf(target);
    return true;
}

namespace {

// Partial writes continue from where they stopped and EINTR is retried. A zero-byte write counts
// as failure so the loop cannot spin.
bool writeAll(int fd, const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Writes over the file itself: what an ordinary save does where no new file may be made.
bool writeInPlace(const QString &target, const QByteArray &bytes, QString *error) {
    // O_TRUNC is not used: the bytes overwrite the file and ftruncate then cuts it to the new
    // length. For example, 100 old bytes and 60 new ones leave a 60-byte file.
    const int fd = ::open(native(target).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(error, QStringLiteral("无法打开文件 %1：%2").arg(shown(target), systemErrorText(errno)));
    const bool ok = writeAll(fd, bytes) && ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0;
    // errno is saved before close(). It is only used when a step failed.
    const int err = errno;
    ::close(fd);
    if (!ok)
        return fail(error, QStringLiteral("无法写入文件 %1：%2").arg(shown(target), systemErrorText(err)));
    return true;
}

} // namespace

// stat() follows links, so the mode tests apply to the file they lead to. The order of cases is:
// folder refused, device or pipe written directly, otherwise the temporary-file route for a
// regular or missing file.
bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *error) {
    struct stat st {};
    const bool exists = ::stat(native(path).constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return fail(error, QStringLiteral("%1 是一个文件夹，不能写入。").arg(shown(path)));
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or pipe is written as it is: it cannot be replaced by a new file.
        const int fd = ::open(native(path).constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return fail(error, QStringLiteral("无法打开文件 %1：%2").arg(shown(path), systemErrorText(errno)));
        const bool ok = writeAll(fd, bytes);
        const int err = errno;
        ::close(fd);
        return ok || fail(error, QStringLiteral("无法写入文件 %1：%2").arg(shown(path), systemErrorText(err)));
    }
    const QString target = resolveTarget(path);
    if (exists && !userMayWrite(native(target), st))
        return fail(error, QStringLiteral("文件 %1 是只读的，不能写入。").arg(shown(path)));
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir())
        return fail(error, QStringLiteral("文件夹 %1 不存在。").arg(shown(folder)));

    // Cleanup runs first, so leftovers of a dead process for this target do not pile up.
    removeStaleLeftovers(target);
    const QString tmp = temporaryNameFor(target);
    // O_EXCL never opens an existing file. 0600 keeps the half-written content private until
    // placeFile sets the final mode.
    const int fd = ::open(native(tmp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        // These errors mean the folder refuses a new entry. An existing file may still accept a
        // write in place.
        if (exists && (err == EACCES || err == EPERM || err == EROFS || err == EDQUOT))
            return writeInPlace(target, bytes, error);
        return fail(error, QStringLiteral("无法在文件夹 %1 中建立文件 %2：%3")
                               .arg(shown(folder), QFileInfo(path).fileName(), systemErrorText(err)));
    }
    const bool ok = writeAll(fd, bytes);
    const int err = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(native(tmp).constData());
        return fail(error, QStringLiteral("无法写入文件 %1：%2").arg(shown(path), systemErrorText(err)));
    }
    // Replace is used even for a missing file: stat() then fails, the file gets newFileMode(), and
    // rename() simply creates the name.
    return placeFile(tmp, target, Placement::Replace, error);
}

bool copyIntoPlace(const QString &src, const QString &target, Placement how, QString *error) {
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("无法读取文件 %1：%2").arg(shown(src), in.errorString()));
    // This check only gives an early plain message. placeFile still refuses a file that appears
    // later.
    if (how == Placement::NewOnly && !checkCreatable(target, error))
        return false;
    const QString tmp = temporaryNameFor(target);
    const int fd = ::open(native(tmp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(error, QStringLiteral("无法在文件夹 %1 中建立文件：%2")
                               .arg(shown(QFileInfo(target).absolutePath()), systemErrorText(errno)));
    bool ok = true;
    for (;;) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty()) {
            // An empty chunk means end of file or a read error, and error() tells them apart.
            ok = in.error() == QFileDevice::NoError;
            break;
        }
        if (!writeAll(fd, chunk)) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (!ok) {
        ::unlink(native(tmp).constData());
        return fail(error, QStringLiteral("无法写入文件 %1").arg(shown(target)));
    }
    return placeFile(tmp, target, how, error);
}

} // namespace fileplace
