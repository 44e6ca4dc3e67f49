// The single-file engine: opening, passwords, create and compact.
#include <gtest/gtest.h>
#include "support/Errors.h"
#include "data/Connection.h"
#include "base/DbError.h"
#include "data/Recordset.h"
#include "file/SingleFileDb.h"
#include "file/private/SingleFileHandle.h"
#include "support/Sqlite.h"
#include "support/TestEnv.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace {

using testing_support::errorOf;
using testing_support::sqlExec;
using testing_support::sqlValue;

// Each call returns a new path in a folder of this process's own, prefixed by a counter kept
// across calls. Tests can therefore reuse a name such as other.mdb in a loop without meeting an
// earlier file.
QString freshPath(const QString &name) {
    const QString dir = testing_support::tempDir() + QStringLiteral("/sf-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(dir);
    static int n = 0;
    return dir + QStringLiteral("/%1-%2").arg(++n).arg(name);
}

// A file that cannot be opened reads as empty bytes, the same as an empty file.
QByteArray bytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

TEST(SingleFileDb, MissingFileIsReportedAndNotCreated) {
    const QString p = freshPath("missing.mdb");
    // A missing file is reported rather than created, unlike a plain sqlite3_open, which would
    // make it.
    const QString err = errorOf([&] { sfdb::open(p, {}); });
    EXPECT_TRUE(err.contains(QStringLiteral("不存在"))) << err.toStdString();
    EXPECT_FALSE(QFile::exists(p));
}

TEST(SingleFileDb, FilesThatAreNotDatabasesStayUntouched) {
    // Each content must come back byte for byte with no -journal file beside it, so a refused open
    // writes nothing. A folder path gets the same message.
    const QList<QByteArray> contents = {
        QByteArray(),                                                // empty
        QByteArray("just some text\n"),                              // text
        QByteArray("SQLite format 3").append('\0').append(QByteArray(200, '\x7f')),  // a broken header
        QByteArray(4096, '\0'),                                      // zeros
    };
    for (const QByteArray &c : contents) {
        const QString p = freshPath("other.mdb");
        write(p, c);
        // The handle is closed in case open succeeds, so the check below fails instead of leaving
        // it open; sqlite3_close_v2 on a null handle does nothing.
        const QString err = errorOf([&] { sqlite3_close_v2(sfdb::open(p, "pw")); });
        EXPECT_TRUE(err.contains(QStringLiteral("不是数据库文件"))) << err.toStdString();
        EXPECT_EQ(bytes(p), c);
        EXPECT_FALSE(QFile::exists(p + "-journal"));
    }
    const QString err = errorOf([&] { sfdb::open(testing_support::tempDir(), {}); });
    EXPECT_TRUE(err.contains(QStringLiteral("不是数据库文件"))) << err.toStdString();
}

TEST(SingleFileDb, PasswordIsRequiredAndNotStoredInClear) {
    const QString p = freshPath("locked.mdb");
    const QString password = QStringLiteral("Secret密码42");
    sfdb::create(p, password);
    ASSERT_TRUE(QFile::exists(p));
    // Neither the password's UTF-8 bytes nor its ASCII part appear anywhere in the file.
    EXPECT_FALSE(bytes(p).contains(password.toUtf8()));
    EXPECT_FALSE(bytes(p).contains("Secret"));

    // The wrong password differs only in the case of its first letter, so the check is
    // case-sensitive. Wrong and absent passwords give different messages, both naming 密码.
    const QString wrong = errorOf([&] { sfdb::open(p, "secret密码42"); });
    EXPECT_TRUE(wrong.contains(QStringLiteral("密码"))) << wrong.toStdString();
    const QString missing = errorOf([&] { sfdb::open(p, {}); });
    EXPECT_TRUE(missing.contains(QStringLiteral("密码"))) << missing.toStdString();
    EXPECT_NE(wrong, missing);

    sqlite3 *db = sfdb::open(p, password);
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(sfdb::hasPassword(db));
    sqlite3_close_v2(db);
    // A later open checks again: a wrong password still fails after a right one.
    EXPECT_FALSE(errorOf([&] { sfdb::open(p, "secret密码42"); }).isEmpty());
    sqlite3_close_v2(sfdb::open(p, password));
}

TEST(SingleFileDb, FileWithoutPasswordOpensWithAnyPassword) {
    const QString p = freshPath("open.mdb");
    sfdb::create(p, {});
    // Without a stored password, both an empty password and any other one open the file.
    for (const QString &pw : {QString(), QStringLiteral("anything")}) {
        sqlite3 *db = sfdb::open(p, pw);
        EXPECT_FALSE(sfdb::hasPassword(db));
        sqlite3_close_v2(db);
    }
    // A database made by another SQLite tool has no password table at all.
    const QString plain = freshPath("plain.db");
    // Made with a plain sqlite3_open, not through sfdb::create.
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(plain.toUtf8().constData(), &raw), SQLITE_OK);
    sqlExec(raw, "create table t(a)");
    sqlite3_close(raw);
    sqlite3 *db = sfdb::open(plain, "x");
    EXPECT_FALSE(sfdb::hasPassword(db));
    sqlite3_close_v2(db);
}

TEST(SingleFileDb, CreateRefusesAnExistingFileAndLeavesNoTemporaryFiles) {
    const QString p = freshPath("exists.mdb");
    write(p, "keep me");
    const QString err = errorOf([&] { sfdb::create(p, {}); });
    EXPECT_TRUE(err.contains(QStringLiteral("已经存在"))) << err.toStdString();
    EXPECT_EQ(bytes(p), QByteArray("keep me"));

    const QString fresh = freshPath("new.mdb");
    sfdb::create(fresh, "pw");
    // QDir::Hidden adds dot-files to the listing, so a hidden temporary file would be counted too.
    EXPECT_EQ(QDir(QFileInfo(fresh).absolutePath()).entryList(QDir::Files | QDir::Hidden).filter(".tmp").size(), 0);
    // Create does not make missing folders; it fails instead.
    EXPECT_FALSE(errorOf([&] { sfdb::create(freshPath("no/such/folder/x.mdb"), {}); }).isEmpty());
}

TEST(SingleFileDb, CompactKeepsRowsAndPasswordAndLeavesTheSourceAlone) {
    const QString src = freshPath("src.mdb");
    sfdb::create(src, "pw");
    {
        sqlite3 *db = sfdb::open(src, "pw");
        // Adds 500 rows of 400 hex characters each, then deletes all but the first 10. The freed
        // pages keep the file large, so the compacted copy must come out smaller.
        sqlExec(db, "create table t(id integer primary key, v text)");
        sqlExec(db, "with recursive c(x) as (select 1 union all select x+1 from c where x < 500) "
                 "insert into t select x, hex(randomblob(200)) from c");
        sqlExec(db, "delete from t where id > 10");
        sqlite3_close_v2(db);
    }
    const QByteArray before = bytes(src);
    const QString dst = freshPath("dst.mdb");
    sfdb::compact(src, dst, "pw");
    // Compact reads the source without changing a byte of it.
    EXPECT_EQ(bytes(src), before);
    EXPECT_LT(QFileInfo(dst).size(), QFileInfo(src).size());

    EXPECT_FALSE(errorOf([&] { sfdb::open(dst, "wrong"); }).isEmpty());
    sqlite3 *db = sfdb::open(dst, "pw");
    EXPECT_EQ(sqlValue(db, "select count(*) from t"), "10");
    EXPECT_TRUE(sfdb::hasPassword(db));
    sqlite3_close_v2(db);

    // The target must not exist; a wrong password compacts nothing.
    const QByteArray dstBytes = bytes(dst);
    // A second compact onto the existing target is refused, and the target's bytes stay as they
    // were.
    EXPECT_TRUE(errorOf([&] { sfdb::compact(src, dst, "pw"); }).contains(QStringLiteral("已经存在")));
    EXPECT_EQ(bytes(dst), dstBytes);
    const QString other = freshPath("other.mdb");
    // A wrong password fails before any output file is made.
    EXPECT_FALSE(errorOf([&] { sfdb::compact(src, other, "bad"); }).isEmpty());
    EXPECT_FALSE(QFile::exists(other));
}

TEST(SingleFileDb, ConnectionStringReachesTheEngine) {
    const QString p = freshPath("conn.mdb");
    sfdb::create(p, "a;b");
    db::Connection conn;
    // Password=ab is simply wrong: Open throws and leaves the connection closed. The quoted form
    // carries a;b whole, semicolon included, to the engine.
    const QString base = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + p;
    EXPECT_THROW(conn.Open(base + ";Jet OLEDB:Database Password=ab"), db::DbError);
    EXPECT_FALSE(conn.IsOpen());
    conn.Open(base + ";Jet OLEDB:Database Password=\"a;b\"");
    EXPECT_TRUE(conn.IsOpen());
    EXPECT_EQ(conn.dialect(), db::Dialect::SingleFile);
    // A missing Data Source makes Open throw without creating the file.
    EXPECT_THROW(conn.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + p + ".nothere"), db::DbError);
    EXPECT_FALSE(QFile::exists(p + ".nothere"));
}

} // namespace
