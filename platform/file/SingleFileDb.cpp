#include "file/SingleFileDb.h"
#include "base/DbError.h"
#include "file/FilePlacement.h"
#include "file/private/SingleFileHandle.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sqlite3.h>
#include <unistd.h>

namespace sfdb {

namespace {

using db::DbError;

// The cost of the password hash this engine writes is m=65536 KiB, t=2, p=1 (libsodium's
// interactive limits); a little more is accepted, nothing that could hold the program for long.
constexpr qint64 kMaxHashMemoryKiB = 128 * 1024;
constexpr qint64 kMaxHashPasses = 4;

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

void removeSqliteFiles(const QString &path) {
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

void refuseExisting(const QString &path) {
    QString error;
    if (!fileplace::checkCreatable(path, &error))
        throw DbError(error);
}

bool isBusy(sqlite3 *db) {
    const int code = sqlite3_errcode(db) & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

QString inUseText(const QString &path) {
    return QStringLiteral("数据库文件 %1 正被其他程序使用，请先关闭使用它的程序再试。")
        .arg(QDir::toNativeSeparators(path));
}

// One row, one text column.
QString pragmaText(sqlite3 *db, const char *sql) {
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        throw DbError(sqliteError(db));
    QString text;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw DbError(sqliteError(db));
    return text;
}

// The stored hash names its own cost. Only what this engine writes, or close to it, is worked
// out: a record asking for more is refused at once, never computed for hours.
bool hashCostAccepted(const QByteArray &hash) {
    static const QRegularExpression form(QStringLiteral(
        "^\\$argon2id\\$v=19\\$m=([0-9]{1,10}),t=([0-9]{1,10}),p=([0-9]{1,10})\\$[A-Za-z0-9+/]{8,64}\\$[A-Za-z0-9+/]{16,128}$"));
    if (hash.size() >= qsizetype(crypto_pwhash_STRBYTES))
        return false;
    const auto m = form.match(QString::fromLatin1(hash));
    if (!m.hasMatch())
        return false;
    const qint64 memKiB = m.captured(1).toLongLong(), passes = m.captured(2).toLongLong(),
                 lanes = m.captured(3).toLongLong();
    return memKiB >= 8 && memKiB <= kMaxHashMemoryKiB && passes >= 1 && passes <= kMaxHashPasses && lanes == 1;
}

// VACUUM INTO tmp; on failure no file of ours stays behind.
void vacuumInto(sqlite3 *db, const QString &tmp) {
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &st, nullptr) != SQLITE_OK)
        throw DbError(sqliteError(db));
    const QByteArray name = tmp.toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        const QString text = sqliteError(db);
        removeSqliteFiles(tmp);
        throw DbError(text);
    }
}

void placeOrThrow(const QString &tmp, const QString &target, fileplace::Placement how) {
    QString error;
    if (!fileplace::placeFile(tmp, target, how, &error))
        throw DbError(error);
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
    const QString shown = QDir::toNativeSeparators(path);
    if (QString missing; !fileplace::checkExists(path, &missing))
        throw DbError(missing);
    const QString notDb = QStringLiteral("%1 不是数据库文件。").arg(shown);
    if (!fi.isFile())
        throw DbError(notDb);
    {
        // Look at the header before SQLite does, so a file of another kind is never touched.
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("无法读取文件 %1：%2").arg(shown, f.errorString()));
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
        if (isBusy(h.db))
            throw DbError(QStringLiteral("数据库文件 %1 正被其他程序锁定，暂时无法打开，请稍后再试。（%2）")
                              .arg(shown, e.description()));
        throw DbError(notDb + QStringLiteral("（") + e.description() + QStringLiteral("）"));
    }

    const QByteArray hash = storedHash(h.db);
    if (!hash.isEmpty()) {
        if (password.isEmpty())
            throw DbError(QStringLiteral("数据库设有密码，但没有提供密码。"));
        if (!hashCostAccepted(hash))
            throw DbError(QStringLiteral("数据库 %1 的密码记录已损坏，无法验证密码。").arg(shown));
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
    fileplace::removeStaleLeftovers(dst);
    const QString tmp = fileplace::temporaryNameFor(dst);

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
            throw DbError(QStringLiteral("无法建立数据库文件 %1：%2")
                              .arg(QDir::toNativeSeparators(path),
                                   h.db ? sqliteError(h.db) : QString::fromUtf8(sqlite3_errstr(rc))));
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
    placeOrThrow(tmp, dst, fileplace::Placement::NewOnly);
}

void compact(const QString &src, const QString &dst, const QString &password) {
    refuseExisting(dst);
    const QString target = QFileInfo(dst).absoluteFilePath();
    if (fileplace::resolveTarget(src) == fileplace::resolveTarget(target))
        throw DbError(QStringLiteral("文件 %1 已经存在。").arg(QDir::toNativeSeparators(dst)));
    Handle h;
    h.db = open(src, password);
    fileplace::removeStaleLeftovers(target);
    // One read transaction: the copy is the source as it stood at one moment.
    const QString tmp = fileplace::temporaryNameFor(target);
    vacuumInto(h.db, tmp);
    placeOrThrow(tmp, target, fileplace::Placement::NewOnly);
}

void compactInPlace(const QString &path, const QString &password) {
    if (path.isEmpty())
        throw DbError(QStringLiteral("没有指定要压缩的数据库文件。"));
    const QString shown = QDir::toNativeSeparators(path);
    if (QString missing; !fileplace::checkExists(path, &missing))
        throw DbError(missing);
    // A link stays a link: the file it points at is compacted.
    const QString target = fileplace::resolveTarget(path);
    QString error;
    if (!fileplace::checkReplaceable(target, &error))
        throw DbError(QStringLiteral("无法压缩 %1：%2").arg(shown, error));

    const fileplace::HeldFilesReleased released(target);
    if (!fileplace::processesUsing(target).isEmpty())
        throw DbError(inUseText(path));
    fileplace::removeStaleLeftovers(target);

    Handle h;
    h.db = open(target, password);
    sqlite3_busy_timeout(h.db, 2000);
    const bool wasWal = pragmaText(h.db, "PRAGMA journal_mode").compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    try {
        if (wasWal) {
            // Leaving WAL folds the log into the file and removes -wal and -shm: the new file never
            // sits beside a log of the old one. It needs every other connection gone.
            QString mode;
            try {
                mode = pragmaText(h.db, "PRAGMA journal_mode=DELETE");
            } catch (const DbError &) {
                if (isBusy(h.db))
                    throw DbError(inUseText(path));
                throw;
            }
            if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
                throw DbError(inUseText(path));
        }
        // The write lock stays with this connection until it closes, after the rename: no commit
        // can land in the old file once the copy has begun.
        exec(h.db, "PRAGMA locking_mode=EXCLUSIVE");
        try {
            exec(h.db, "BEGIN EXCLUSIVE");
            exec(h.db, "COMMIT");
        } catch (const DbError &) {
            if (isBusy(h.db))
                throw DbError(inUseText(path));
            throw;
        }
        // A program that has the file open but holds no lock right now would go on working on the
        // old file after the rename: refuse while anyone but this connection has it open.
        if (!fileplace::processesUsing(target, 1).isEmpty())
            throw DbError(inUseText(path));

        const QString tmp = fileplace::temporaryNameFor(target);
        vacuumInto(h.db, tmp);
        if (wasWal) {
            // The compacted file keeps the journal mode of the original.
            sqlite3 *out = nullptr;
            QString text;
            const QByteArray name = tmp.toUtf8();
            if (sqlite3_open_v2(name.constData(), &out, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
                text = out ? sqliteError(out) : QString();
            } else {
                try {
                    if (pragmaText(out, "PRAGMA journal_mode=WAL").compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
                        text = sqliteError(out);
                } catch (const DbError &e) {
                    text = e.description();
                }
            }
            sqlite3_close_v2(out);   // the last connection removes its -wal and -shm
            if (!text.isEmpty()) {
                removeSqliteFiles(tmp);
                throw DbError(QStringLiteral("无法压缩 %1：%2").arg(shown, text));
            }
        }
        QString placeError;
        if (!fileplace::placeFile(tmp, target, fileplace::Placement::Replace, &placeError))
            throw DbError(QStringLiteral("无法压缩 %1：%2").arg(shown, placeError));
    } catch (...) {
        if (wasWal) {
            // Best effort: the file keeps the journal mode it had.
            sqlite3_exec(h.db, "PRAGMA locking_mode=NORMAL", nullptr, nullptr, nullptr);
            sqlite3_exec(h.db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        }
        throw;
    }
}

} // namespace sfdb
