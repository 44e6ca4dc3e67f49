// Compaction and file placement with a real second program using the same file, a killed
// compaction, hostile files, read-only files and folders, and links. Every check afterwards goes
// through a connection of its own.
#include "base/DbError.h"
#include "file/FilePlacement.h"
#include "file/SingleFileDb.h"
#include "support/Errors.h"
#include "support/SecondProcess.h"
#include "support/Sqlite.h"
#include "support/SingleFileFixture.h"
#include "support/TestEnv.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// Text matched in refusals caused by another program using the file.
const QString kInUse = QStringLiteral("正被其他程序使用");

// Runs an in-place compaction and returns its error text; the asserts treat an empty text as
// success.
QString compactError(const QString &path, const QString &password) {
    return errorOf([&] { sfdb::compactInPlace(path, password); });
}

// A failed stat leaves the structure zero-filled, so a missing file reads as mode 0.
struct stat statOf(const QString &path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

class FileSafety : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    // Each test gets its own folder under tempDir(), so folderEntries can show that no temporary
    // file is left.
    QTemporaryDir dir{tempDir() + "/safe-XXXXXX"};
};

} // namespace

TEST_F(FileSafety, WriterCommittingDuringCompactionLosesNothing) {
    const QString p = path("shop.mdb");
    // The file is built so that compaction can shrink it, as checked by the size comparison later.
    makeSparseDatabase(p, {}, 3000, 30);
    SecondProcess writer({"writer", p});
    ASSERT_TRUE(writer.started());
    // Waits for the writer to report "ok 1000005", so compaction is attempted while it is
    // committing.
    ASSERT_FALSE(writer.waitForLine("ok 1000005").isEmpty()) << writer.lines().join('\n').toStdString();

    // The file is in use: refused, and the writer goes on committing into the same file.
    EXPECT_TRUE(compactError(p, {}).contains(kInUse));
    // Stops the writer and checks its commits reached the file.
    stopWriterAndCheckItsCommits(writer, p, 20);
    // The rows once the writer is gone are the reference the compaction must keep.
    const QStringList rows = itemRows(p, {});
    EXPECT_EQ(sqlValue(p, "PRAGMA integrity_check"), "ok");

    // Once the writer is gone the same compaction goes through and keeps every row.
    const qint64 before = QFileInfo(p).size();
    EXPECT_EQ(compactError(p, {}), QString());
    EXPECT_EQ(itemRows(p, {}), rows);
    EXPECT_LT(QFileInfo(p).size(), before);
    // Only the database remains: no temporary file, log or shared-memory file.
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"shop.mdb"});
}

TEST_F(FileSafety, WalFileNeverEndsBesideTheLogOfTheOldFile) {
    // Another program holds the file open with 1000 committed rows still in its log; then the same
    // after that program was killed, which leaves the log behind.
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "holder killed" : "holder running");
        // Each case uses its own file, so the second does not start from the first's leftovers.
        const QString name = killed ? "crashed.mdb" : "open.mdb", p = path(name);
        sfdb::create(p, {});
        SecondProcess holder({"wal-holder", p, "1000"});
        ASSERT_FALSE(holder.waitForLine("ready").isEmpty()) << holder.lines().join('\n').toStdString();
        if (killed) {
            holder.kill();
            // The killed holder leaves a non-empty log, so compaction must take those rows in
            // rather than copy the main file alone.
            ASSERT_GT(QFileInfo(p + "-wal").size(), 0);   // the rows live only in the log
        } else {
            // While the holder runs compaction is refused, yet a fresh connection still sees all
            // 1000 rows through the log.
            EXPECT_TRUE(compactError(p, {}).contains(kInUse));
            EXPECT_EQ(sqlValue(p, "SELECT count(*) FROM items"), "1000");
            // Closing the holder's input ends it, and it must exit with 0.
            holder.closeInput();
            EXPECT_EQ(holder.finish(), 0);
        }
        // In both cases compaction then succeeds and leaves neither companion file.
        EXPECT_EQ(compactError(p, {}), QString());
        EXPECT_FALSE(QFileInfo::exists(p + "-wal"));
        EXPECT_FALSE(QFileInfo::exists(p + "-shm"));
        EXPECT_EQ(sqlValue(p, "SELECT count(*) FROM items"), "1000");
        EXPECT_EQ(sqlValue(p, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(sqlValue(p, "PRAGMA journal_mode"), "wal");   // the file keeps its mode
    }
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"crashed.mdb", "open.mdb"}));
}

TEST_F(FileSafety, KilledCompactionLeavesTheFileAndTheNextOneCleansUp) {
    // The compacting program prints "at copy" or "at rename" when it reaches that step, and is
    // killed there.
    for (const char *step : {"copy", "rename"}) {
        SCOPED_TRACE(step);
        const QString p = path("shop.mdb");
        // The previous pass's file is removed so the database is built from nothing.
        QFile::remove(p);
        makeSparseDatabase(p, "pw", 3000, 300);
        const QByteArray original = fileBytes(p);
        const QStringList rows = itemRows(p, "pw");

        SecondProcess compaction({"compact", p, "pw", step});
        ASSERT_EQ(compaction.waitForLine("at "), QStringLiteral("at ") + step)
            << compaction.lines().join('\n').toStdString();
        compaction.kill();
        // Killing mid-way leaves the database byte for byte as it was.
        EXPECT_EQ(fileBytes(p), original);
        QStringList leftovers = folderEntries(dir.path());
        leftovers.removeAll("shop.mdb");
        ASSERT_FALSE(leftovers.isEmpty());   // what the killed process left is cleaned up below
        for (const QString &l : leftovers)
            EXPECT_TRUE(fileplace::isTemporaryNameOf(l, p)) << l.toStdString();

        // The next compaction succeeds, removes those leftovers and keeps every row.
        EXPECT_EQ(compactError(p, "pw"), QString());
        EXPECT_EQ(folderEntries(dir.path()), QStringList{"shop.mdb"});
        EXPECT_EQ(itemRows(p, "pw"), rows);
        EXPECT_LT(QFileInfo(p).size(), original.size());
    }
}

TEST_F(FileSafety, HostilePasswordRecordIsRefusedAtOnce) {
    const QString good = path("good.mdb");
    sfdb::create(good, "pw");
    const QString hash = sqlValue(good, "SELECT hash FROM MSysDbPassword");
    // The stored record is an argon2id hash with these parameters; each case below changes one
    // part of it.
    ASSERT_TRUE(hash.startsWith("$argon2id$v=19$m=65536,t=2,p=1$")) << hash.toStdString();
    struct Case { const char *name; QString hash; };
    // The hash starts with "$", so section 4 onwards is everything after the parameter field,
    // reused unchanged by the variants.
    const QString tail = hash.section('$', 4);
    const Case cases[] = {
        {"passes", "$argon2id$v=19$m=65536,t=4294967295,p=1$" + tail},
        {"memory", "$argon2id$v=19$m=4194304,t=2,p=1$" + tail},
        {"lanes", "$argon2id$v=19$m=65536,t=2,p=255$" + tail},
        {"version", "$argon2id$v=16$m=65536,t=2,p=1$" + tail},
        {"algorithm", "$argon2i$v=19$m=65536,t=2,p=1$" + tail},
        {"length", hash + QString(4096, 'A')},
        {"garbage", "not a hash"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = path(QStringLiteral("%1.mdb").arg(c.name));
        ASSERT_TRUE(QFile::copy(good, p));
        sqlite3 *db = nullptr;
        // The record is rewritten through SQLite directly, outside sfdb.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(p).constData(), &db), SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "UPDATE MSysDbPassword SET hash = ?", -1, &st, nullptr);
        const QByteArray h = c.hash.toUtf8();
        sqlite3_bind_text(st, 1, h.constData(), int(h.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(db);

        // In a program of its own, so that the old behaviour cannot hold this test for hours.
        SecondProcess opener({"open", p, "pw"});
        // Opening runs in a program of its own with 30-second waits; its first line must report
        // the password record as damaged.
        const QString answer = opener.waitForLine("", 30000);
        EXPECT_TRUE(answer.contains(QStringLiteral("密码记录已损坏"))) << answer.toStdString();
        const QString ms = opener.waitForLine("ms ", 30000);
        ASSERT_FALSE(ms.isEmpty());
        // The "ms " line carries the time taken in milliseconds; the refusal must come in under a
        // second.
        EXPECT_LT(ms.mid(3).toInt(), 1000);
    }
    // The untouched file still opens with the right password.
    SecondProcess opener({"open", good, "pw"});
    EXPECT_EQ(opener.waitForLine(""), "ok");
}

TEST_F(FileSafety, ReadOnlyFileIsNotReplaced) {
    const QString p = path("shop.mdb");
    makeSparseDatabase(p, {}, 300, 10);
    ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0444), 0);
    const QByteArray original = fileBytes(p);
    // Compaction must refuse, mentioning read-only, and leave bytes, mode and folder unchanged.
    const QString err = compactError(p, {});
    EXPECT_TRUE(err.contains(QStringLiteral("只读"))) << err.toStdString();
    EXPECT_EQ(fileBytes(p), original);
    EXPECT_EQ(statOf(p).st_mode & 07777, 0444u);
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"shop.mdb"});
}

TEST_F(FileSafety, LinkStaysAndTheFileItNamesIsCompactedKeepingModeAndOwner) {
    QDir(dir.path()).mkdir("real");
    const QString real = path("real/shop.mdb"), link = path("shop.mdb");
    makeSparseDatabase(real, "pw", 3000, 30);
    // The link holds the relative path "real/shop.mdb"; compaction through it must rewrite the
    // real file and keep the link a link.
    ASSERT_EQ(::symlink("real/shop.mdb", QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    // Changing the owner needs administrator rights, under which these tests run; the numeric ids
    // need no matching user.
    ASSERT_EQ(::chown(QFile::encodeName(real).constData(), 4321, 4322), 0);
    const QStringList rows = itemRows(real, "pw");
    const qint64 before = QFileInfo(real).size();

    EXPECT_EQ(compactError(link, "pw"), QString());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // symLinkTarget returns an absolute path, hence the comparison with real.
    EXPECT_EQ(QFile::symLinkTarget(link), real);
    EXPECT_LT(QFileInfo(real).size(), before);
    EXPECT_EQ(itemRows(link, "pw"), rows);
    // Mode and both ids of the real file survive compaction.
    const struct stat st = statOf(real);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"real", "shop.mdb"}));
    EXPECT_EQ(folderEntries(path("real")), QStringList{"shop.mdb"});
}

TEST_F(FileSafety, ErrorsNameWhatIsWrongWithTheUsersFileOrFolder) {
    // A file another program holds locked.
    const QString locked = path("locked.mdb");
    makeSparseDatabase(locked, {}, 10, 10);
    {
        SecondProcess locker({"locker", locked});
        ASSERT_FALSE(locker.waitForLine("ready").isEmpty());
        const QString err = openError(locked, {});
        EXPECT_TRUE(err.contains(QStringLiteral("正被其他程序锁定"))) << err.toStdString();
        // A locked file must not be reported as a file that is not a database.
        EXPECT_FALSE(err.contains(QStringLiteral("不是数据库文件"))) << err.toStdString();
        locker.closeInput();
        EXPECT_EQ(locker.finish(), 0);
    }

    // A folder an ordinary user may not write, holding that user's writable files: the work runs
    // as that user in a program of its own (the tests run as the administrator).
    const uid_t nobody = 65534;
    QTemporaryDir base(QDir::tempPath() + "/qm-user-XXXXXX");
    // The base folder stays traversable by the other user; only the inner folder is made
    // unwritable.
    ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    const QString ro = base.path() + "/只读";
    QDir().mkdir(ro);
    const QString db = ro + "/shop.mdb", text = ro + "/notes.txt";
    makeSparseDatabase(db, {}, 300, 10);
    writeFileBytes(text, "old text");
    for (const QString &f : {db, text})
        ASSERT_EQ(::chown(QFile::encodeName(f).constData(), nobody, nobody), 0);
    // The files are created and given to nobody before the folder is locked at 0555.
    ASSERT_EQ(::chmod(QFile::encodeName(ro).constData(), 0555), 0);
    const QByteArray dbBytes = fileBytes(db);
    // The inode shows later whether the text file was rewritten in place or replaced.
    const ino_t textInode = statOf(text).st_ino;

    struct Case { QStringList args; QString expected; };
    // Creating and compacting both need a new file in the folder, so both must be refused naming
    // the folder; writing the text file must succeed.
    const Case cases[] = {
        {{"create", ro + "/new.mdb"}, "文件夹 " + ro + " 不允许写入"},
        {{"compact", db}, "文件夹 " + ro + " 不允许写入"},
        // The export writes the file itself when the folder takes no new file.
        {{"write", text, "new text"}, "ok"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // The as-user mode runs the rest of the arguments under the uid given before them.
        SecondProcess user(QStringList{"as-user", QString::number(nobody)} + c.args);
        const QString answer = user.waitForLine("");
        EXPECT_TRUE(answer.contains(c.expected)) << answer.toStdString();
        // The answer must not show a temporary name or the raw SQLite open error.
        EXPECT_FALSE(answer.contains(".~qm")) << answer.toStdString();
        EXPECT_FALSE(answer.contains("unable to open")) << answer.toStdString();
    }
    // The refused compaction leaves the database bytes unchanged.
    EXPECT_EQ(fileBytes(db), dbBytes);
    EXPECT_EQ(fileBytes(text), "new text");
    // The same inode shows the export wrote into the existing file rather than replacing it.
    EXPECT_EQ(statOf(text).st_ino, textInode);
    EXPECT_EQ(folderEntries(ro), (QStringList{"notes.txt", "shop.mdb"}));
    ::chmod(QFile::encodeName(ro).constData(), 0755);
}
