#include "file/SingleFileDb.h"
#include "data/DbError.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

namespace sfdb {

namespace {

using db::DbError;

void initSodium() {
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw DbError(QStringLiteral("密码库无法初始化。"));
}

QString sqliteError(sqlite3 *db, const QString &fallback = QStringLiteral("数据库错误")) {
    const char *msg = db ? sqlite3_errmsg(db) : nullptr;
    return msg ? QString::fromUtf8(msg) : fallback;
}

// Owns a handle until release(); closes it on every error path.
struct Handle {
    sqlite3 *db = nullptr;
    ~Handle() {
        if (db)
            sqlite3_close_v2(db);
    }
    sqlite3 *release() {
        sqlite3 *h = db;
        db = nullptr;
        return h;
    }
};

void exec(sqlite3 *db, const char *sql) {
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString text = err ? QString::fromUtf8(err) : sqliteError(db);
        sqlite3_free(err);
        throw DbError(text);
    }
}

// The stored hash, or an empty string when the file has no password.
QByteArray storedHash(sqlite3 *db) {
    sqlite3_stmt *st = nullptr;
    const QByteArray exists = QByteArray("select 1 from sqlite_master where type='table' and name='")
                              + kPasswordTable + "'";
    if (sqlite3_prepare_v2(db, exists.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw DbError(sqliteError(db));
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc == SQLITE_DONE)
        return {};
    if (rc != SQLITE_ROW)
        throw DbError(sqliteError(db));

    const QByteArray sql = QByteArray("select hash from ") + kPasswordTable + " where hash <> '' limit 1";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw DbError(sqliteError(db));
    QByteArray hash;
    const int rc2 = sqlite3_step(st);
    if (rc2 == SQLITE_ROW)
        hash = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)),
                          sqlite3_column_bytes(st, 0));
    sqlite3_finalize(st);
    if (rc2 != SQLITE_ROW && rc2 != SQLITE_DONE)
        throw DbError(sqliteError(db));
    return hash;
}

// The workbench opens a new connection for every page it shows; the slow hash is checked once per
// process for a given stored hash and password. Only a keyed digest of the password is kept.
QByteArray verifiedDigest(const QByteArray &hash, const QByteArray &pw) {
    static const QByteArray key = [] {
        QByteArray k(crypto_generichash_KEYBYTES, '\0');
        randombytes_buf(k.data(), size_t(k.size()));
        return k;
    }();
    QByteArray out(crypto_generichash_BYTES, '\0');
    crypto_generichash_state st;
    crypto_generichash_init(&st, reinterpret_cast<const unsigned char *>(key.constData()), size_t(key.size()), size_t(out.size()));
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char *>(hash.constData()), size_t(hash.size() + 1));
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char *>(pw.constData()), size_t(pw.size()));
    crypto_generichash_final(&st, reinterpret_cast<unsigned char *>(out.data()), size_t(out.size()));
    return out;
}

QMutex verifiedMutex;
QSet<QByteArray> verified;

bool verifiedBefore(const QByteArray &hash, const QByteArray &pw) {
    const QByteArray d = verifiedDigest(hash, pw);
    QMutexLocker lock(&verifiedMutex);
    return verified.contains(d);
}

void rememberVerified(const QByteArray &hash, const QByteArray &pw) {
    const QByteArray d = verifiedDigest(hash, pw);
    QMutexLocker lock(&verifiedMutex);
    if (verified.size() < 64)
        verified.insert(d);
}

// A fresh name beside target, in the same folder so that the final rename stays on one file system.
QString siblingTempName(const QString &target) {
    const QFileInfo fi(target);
    for (;;) {
        const QString name = fi.absolutePath() + QStringLiteral("/.") + fi.fileName()
                             + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate64(), 0, 36);
        if (!QFileInfo::exists(name))
            return name;
    }
}

void removeSqliteFiles(const QString &path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

bool existsOrLink(const QString &path) {
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

// Moves tmp to dst without ever replacing a file that appeared at dst meanwhile.
void moveIntoPlace(const QString &tmp, const QString &dst) {
    const QByteArray from = QFile::encodeName(tmp), to = QFile::encodeName(dst);
    // The copy is on disk before its name is.
    if (const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    const auto syncFolder = [&] {
        const QByteArray dir = QFile::encodeName(QFileInfo(dst).absolutePath());
        if (const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    };
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        syncFolder();
        return;
    }
    const int err = errno;
    if (err == EEXIST) {
        removeSqliteFiles(tmp);
        throw DbError(QStringLiteral("文件 %1 已经存在。").arg(QDir::toNativeSeparators(dst)));
    }
    // File systems without hard links: check, then rename.
    if ((err == EPERM || err == EOPNOTSUPP || err == EXDEV || err == EMLINK) && !existsOrLink(dst)
        && ::rename(from.constData(), to.constData()) == 0) {
        syncFolder();
        return;
    }
    removeSqliteFiles(tmp);
    throw DbError(QStringLiteral("无法写入文件 %1：%2")
                      .arg(QDir::toNativeSeparators(dst), QString::fromLocal8Bit(std::strerror(err))));
}

void refuseExisting(const QString &path) {
    if (path.isEmpty())
        throw DbError(QStringLiteral("没有指定文件名。"));
    if (existsOrLink(path))
        throw DbError(QStringLiteral("文件 %1 已经存在。").arg(QDir::toNativeSeparators(path)));
    const QFileInfo fi(path);
    if (!fi.absoluteDir().exists())
        throw DbError(QStringLiteral("文件夹 %1 不存在。")
                          .arg(QDir::toNativeSeparators(fi.absolutePath())));
}

} // namespace

bool isSystemTableName(const QString &name) {
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
           || name.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive);
}

bool hasPassword(sqlite3 *db) {
    return !storedHash(db).isEmpty();
}

sqlite3 *open(const QString &path, const QString &password) {
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists())
        throw DbError(QStringLiteral("文件 %1 不存在。").arg(QDir::toNativeSeparators(path)));
    const QString notDb = QStringLiteral("%1 不是数据库文件。").arg(QDir::toNativeSeparators(path));
    if (!fi.isFile())
        throw DbError(notDb);
    {
        // Look at the header before SQLite does, so a file of another kind is never touched.
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("无法读取文件 %1：%2").arg(QDir::toNativeSeparators(path), f.errorString()));
        const QByteArray header = f.read(16);
        if (header != QByteArray("SQLite format 3", 16))
            throw DbError(notDb);
    }

    Handle h;
    const QByteArray name = fi.absoluteFilePath().toUtf8();
    const int rc = sqlite3_open_v2(name.constData(), &h.db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        throw DbError(h.db ? sqliteError(h.db) : QString::fromUtf8(sqlite3_errstr(rc)));
    sqlite3_extended_result_codes(h.db, 1);
    sqlite3_busy_timeout(h.db, 5000);
    // A cheap read that fails on anything SQLite cannot read as a database.
    try {
        exec(h.db, "PRAGMA schema_version");
    } catch (const DbError &e) {
        throw DbError(notDb + QStringLiteral(" (") + e.description() + QStringLiteral(")"));
    }

    const QByteArray hash = storedHash(h.db);
    if (!hash.isEmpty()) {
        if (password.isEmpty())
            throw DbError(QStringLiteral("数据库设有密码，但没有提供密码。"));
        initSodium();
        const QByteArray pw = password.toUtf8();
        if (!verifiedBefore(hash, pw)) {
            if (crypto_pwhash_str_verify(hash.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) != 0)
                throw DbError(QStringLiteral("数据库密码不正确。"));
            rememberVerified(hash, pw);
        }
    }
    return h.release();
}

void create(const QString &path, const QString &password) {
    refuseExisting(path);
    const QString dst = QFileInfo(path).absoluteFilePath();
    const QString tmp = siblingTempName(dst);

    QByteArray hash;
    if (!password.isEmpty()) {
        initSodium();
        const QByteArray pw = password.toUtf8();
        hash.resize(crypto_pwhash_STRBYTES);
        if (crypto_pwhash_str_alg(hash.data(), pw.constData(), static_cast<unsigned long long>(pw.size()),
                                  crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                                  crypto_pwhash_ALG_ARGON2ID13) != 0)
            throw DbError(QStringLiteral("内存不足，无法保护密码。"));
        hash.truncate(qstrlen(hash.constData()));
    }

    try {
        Handle h;
        const QByteArray name = tmp.toUtf8();
        const int rc = sqlite3_open_v2(name.constData(), &h.db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr);
        if (rc != SQLITE_OK)
            throw DbError(h.db ? sqliteError(h.db) : QString::fromUtf8(sqlite3_errstr(rc)));
        exec(h.db, "BEGIN");
        // The password table is always there, empty without a password: the file is never empty.
        exec(h.db, (QByteArray("CREATE TABLE ") + kPasswordTable + " (hash TEXT NOT NULL)").constData());
        if (!hash.isEmpty()) {
            sqlite3_stmt *st = nullptr;
            const QByteArray ins = QByteArray("INSERT INTO ") + kPasswordTable + " (hash) VALUES (?)";
            if (sqlite3_prepare_v2(h.db, ins.constData(), -1, &st, nullptr) != SQLITE_OK)
                throw DbError(sqliteError(h.db));
            sqlite3_bind_text(st, 1, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
            const int src = sqlite3_step(st);
            sqlite3_finalize(st);
            if (src != SQLITE_DONE)
                throw DbError(sqliteError(h.db));
        }
        exec(h.db, "COMMIT");
        if (sqlite3_close(h.db) != SQLITE_OK)
            throw DbError(sqliteError(h.db));
        h.db = nullptr;
    } catch (...) {
        removeSqliteFiles(tmp);
        throw;
    }
    moveIntoPlace(tmp, dst);
}

void compact(const QString &src, const QString &dst, const QString &password) {
    refuseExisting(dst);
    const QString target = QFileInfo(dst).absoluteFilePath();
    if (QFileInfo(src).absoluteFilePath() == target)
        throw DbError(QStringLiteral("文件 %1 已经存在。").arg(QDir::toNativeSeparators(dst)));
    Handle h;
    h.db = open(src, password);
    const QString tmp = siblingTempName(target);
    try {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h.db, "VACUUM INTO ?", -1, &st, nullptr) != SQLITE_OK)
            throw DbError(sqliteError(h.db));
        const QByteArray name = tmp.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw DbError(sqliteError(h.db));
    } catch (...) {
        removeSqliteFiles(tmp);
        throw;
    }
    moveIntoPlace(tmp, target);
}

} // namespace sfdb
