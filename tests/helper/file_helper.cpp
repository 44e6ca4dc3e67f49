// A second program for the file tests: it uses a database file the way another program would, or
// runs a compaction that stops at a chosen step so that the test can kill it there.
//   writer <db>                 commits rows one by one, "ok <id>" after each, until stdin closes
//   wal-holder <db> <rows>      makes the file WAL, commits rows without checkpoint, "ready", waits
//                               for stdin to close (then exits normally) or to be killed
//   locker <db>                 holds the write lock of the file, "ready", until stdin closes
//   compact <db> <pw> <step>    compacts in place and stops for good at step "copy" or "rename"
//   open <db> <pw>              opens the file; prints "ms <elapsed>" then "ok" or "err <text>"
//   exec <connection string> <statement>...
//                               runs the statements in order on a connection of its own; prints
//                               "ok" or "err <text>"
//   as-user <uid> <what> ...    drops to uid (and its gid) and runs: create <db>, compact <db>,
//                               write <file> <text>, connect <connection string>; prints "ok" or
//                               "err <text>"
#include "data/Connection.h"
#include "base/DbError.h"
#include "file/FilePlacement.h"
#include "file/SingleFileDb.h"
#include "file/private/SingleFileHandle.h"
#include <QByteArray>
#include <QFile>
#include <QElapsedTimer>
#include <QString>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <grp.h>
#include <poll.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

char pauseRenameTo[PATH_MAX];

void say(const char *fmt, const QString &arg = {}) {
    std::printf(fmt, arg.toUtf8().constData());
    std::fflush(stdout);
}

[[noreturn]] void stopHere(const char *step) {
    std::printf("at %s\n", step);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

bool stdinClosed(int timeoutMs) {
    pollfd p{0, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return false;
    char c;
    return ::read(0, &c, 1) <= 0;
}

void waitForStdinToClose() {
    while (!stdinClosed(-1)) {
    }
}

sqlite3 *openRaw(const char *path) {
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::printf("err %s\n", sqlite3_errmsg(db));
        std::exit(2);
    }
    sqlite3_busy_timeout(db, 20000);
    return db;
}

void execOrDie(sqlite3 *db, const char *sql) {
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::printf("err %s\n", err ? err : "?");
        std::fflush(stdout);
        std::exit(3);
    }
}

int writer(const char *path) {
    sqlite3 *db = openRaw(path);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO items (id, name) VALUES (?, 'writer')", -1, &st, nullptr) != SQLITE_OK) {
        std::printf("err %s\n", sqlite3_errmsg(db));
        return 2;
    }
    for (int id = 1000000;; ++id) {
        sqlite3_bind_int(st, 1, id);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) {
            std::printf("err %s\n", sqlite3_errmsg(db));
            std::fflush(stdout);
            return 1;
        }
        std::printf("ok %d\n", id);
        std::fflush(stdout);
        if (stdinClosed(id % 10 == 0 ? 5 : 0))
            break;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return 0;
}

int walHolder(const char *path, int rows) {
    sqlite3 *db = openRaw(path);
    execOrDie(db, "PRAGMA journal_mode=WAL");
    sqlite3_wal_autocheckpoint(db, 0);
    execOrDie(db, "CREATE TABLE IF NOT EXISTS items (id INTEGER PRIMARY KEY, name TEXT, filler BLOB)");
    for (int i = 1; i <= rows; ++i) {
        const QByteArray sql = QStringLiteral("INSERT INTO items (id, name, filler) VALUES (%1, 'w%1', zeroblob(300))")
                                   .arg(i).toUtf8();
        execOrDie(db, sql.constData());
    }
    say("ready\n");
    waitForStdinToClose();
    sqlite3_close(db);
    return 0;
}

int locker(const char *path) {
    sqlite3 *db = openRaw(path);
    execOrDie(db, "BEGIN EXCLUSIVE");
    say("ready\n");
    waitForStdinToClose();
    sqlite3_close(db);
    return 0;
}

// The copy: the first write into one of our temporary files stops the process.
using PwriteFn = ssize_t (*)(int, const void *, size_t, off_t);
using WriteFn = ssize_t (*)(int, const void *, size_t);
PwriteFn realPwrite, realPwrite64;
WriteFn realWrite;

bool isOurTemporary(int fd) {
    char link[64], name[PATH_MAX] = {0};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, name, sizeof name - 1);
    return n > 0 && std::strstr(name, ".~qm") != nullptr;
}
ssize_t pausingPwrite(int fd, const void *b, size_t n, off_t o) {
    if (isOurTemporary(fd) && o > 0)
        stopHere("copy");
    return realPwrite(fd, b, n, o);
}
ssize_t pausingPwrite64(int fd, const void *b, size_t n, off_t o) {
    if (isOurTemporary(fd) && o > 0)
        stopHere("copy");
    return realPwrite64(fd, b, n, o);
}
ssize_t pausingWrite(int fd, const void *b, size_t n) {
    if (isOurTemporary(fd) && ::lseek(fd, 0, SEEK_CUR) > 0)
        stopHere("copy");
    return realWrite(fd, b, n);
}

void pauseInCopy() {
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    realPwrite = reinterpret_cast<PwriteFn>(vfs->xGetSystemCall(vfs, "pwrite"));
    realPwrite64 = reinterpret_cast<PwriteFn>(vfs->xGetSystemCall(vfs, "pwrite64"));
    realWrite = reinterpret_cast<WriteFn>(vfs->xGetSystemCall(vfs, "write"));
    if (realPwrite)
        vfs->xSetSystemCall(vfs, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(pausingPwrite));
    if (realPwrite64)
        vfs->xSetSystemCall(vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(pausingPwrite64));
    if (realWrite)
        vfs->xSetSystemCall(vfs, "write", reinterpret_cast<sqlite3_syscall_ptr>(pausingWrite));
}

int result(const std::function<void()> &fn) {
    try {
        fn();
        say("ok\n");
        return 0;
    } catch (const db::DbError &e) {
        say("err %s\n", e.description());
        return 1;
    }
}

int asUser(int argc, char **argv) {
    const uid_t uid = uid_t(std::atoi(argv[2]));
    if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) {
        say("err setuid: %s\n", QString::fromLocal8Bit(std::strerror(errno)));
        return 2;
    }
    const QString what = QString::fromLocal8Bit(argv[3]), path = QString::fromLocal8Bit(argv[4]);
    if (what == QLatin1String("create"))
        return result([&] { sfdb::create(path, {}); });
    if (what == QLatin1String("compact"))
        return result([&] { sfdb::compactInPlace(path, {}); });
    if (what == QLatin1String("connect"))
        return result([&] { db::Connection().Open(QString::fromLocal8Bit(argv[4])); });
    if (what == QLatin1String("write") && argc > 5)
        return result([&] {
            QString error;
            if (!fileplace::writeWholeFile(path, QByteArray(argv[5]), &error))
                throw db::DbError(error);
        });
    return 2;
}

} // namespace

// The rename that puts the compacted copy in place stops the process just before it happens.
extern "C" int rename(const char *from, const char *to) {
    if (pauseRenameTo[0] && std::strcmp(to, pauseRenameTo) == 0)
        stopHere("rename");
    static auto real = reinterpret_cast<int (*)(const char *, const char *)>(dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}

int main(int argc, char **argv) {
    if (argc < 3)
        return 2;
    const QByteArray mode = argv[1];
    if (mode == "writer")
        return writer(argv[2]);
    if (mode == "wal-holder" && argc > 3)
        return walHolder(argv[2], std::atoi(argv[3]));
    if (mode == "locker")
        return locker(argv[2]);
    if (mode == "open" && argc > 3) {
        QElapsedTimer t;
        t.start();
        const int rc = result([&] {
            sqlite3_close_v2(sfdb::open(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])));
        });
        std::printf("ms %lld\n", static_cast<long long>(t.elapsed()));
        return rc;
    }
    if (mode == "compact" && argc > 4) {
        const QString path = QString::fromLocal8Bit(argv[2]);
        if (std::strcmp(argv[4], "copy") == 0)
            pauseInCopy();
        else
            std::snprintf(pauseRenameTo, sizeof pauseRenameTo, "%s",
                          QFile::encodeName(fileplace::resolveTarget(path)).constData());
        return result([&] { sfdb::compactInPlace(path, QString::fromLocal8Bit(argv[3])); });
    }
    if (mode == "exec" && argc > 3)
        return result([&] {
            db::Connection c;
            c.Open(QString::fromLocal8Bit(argv[2]));
            for (int i = 3; i < argc; ++i)
                c.driver().execute(QString::fromLocal8Bit(argv[i]));
        });
    if (mode == "as-user" && argc > 4)
        return asUser(argc, argv);
    return 2;
}
