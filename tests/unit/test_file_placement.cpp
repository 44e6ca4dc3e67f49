/*
 * Tests how fileplace puts a finished file at its destination: copyIntoPlace copies the source
 * into a temporary file beside the target and then moves it to the target, and placeFile does that
 * final rename for a temporary file already written. NewOnly refuses anything already standing at
 * the target, while Replace keeps the mode of the file it replaces. Renames are made to fail
 * through the fault-injection helpers, which each test clears after use. Temporary names carry the
 * owning process id, and removeStaleLeftovers deletes only a target's leftovers whose process is
 * gone, with their journal.
 */
#include "support/FaultInjection.h"
#include "support/Files.h"
#include "file/FilePlacement.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using testing_support::fileBytes;
using testing_support::folderEntries;
using testing_support::writeFileBytes;

// Each Folder is a directory of its own, so its listing shows only what the code under test leaves
// there.
struct Folder {
    QTemporaryDir dir;   // under the system temporary folder, removed at the end
    QString path(const QString &name) const { return dir.path() + "/" + name; }
};

} // namespace

TEST(CopyIntoPlace, CreatesNewFileWithOrdinaryPermissions) {
    Folder src, dst;
    writeFileBytes(src.path("new.db"), "fresh bytes");
    QString error;
    ASSERT_TRUE(fileplace::copyIntoPlace(src.path("new.db"), dst.path("out.mdb"), fileplace::Placement::NewOnly, &error)) << error.toStdString();
    EXPECT_EQ(fileBytes(dst.path("out.mdb")), "fresh bytes");
    EXPECT_EQ(folderEntries(dst.dir.path()), QStringList{"out.mdb"});   // no temporary file of ours
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dst.path("out.mdb")).constData(), &st), 0);
    // The umask can only be read by setting it, so it is set to 0 and restored at once; with umask
    // 022 a new file must be 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(CopyIntoPlace, CreateRefusesWhatStandsAtTheTarget) {
    Folder src, dst;
    writeFileBytes(src.path("new.db"), "fresh bytes");
    writeFileBytes(dst.path("taken.mdb"), "the user's file");
    QDir(dst.dir.path()).mkdir("folder.mdb");
    // A regular file and a directory at the target both block NewOnly, and neither is altered.
    for (const QString name : {"taken.mdb", "folder.mdb"}) {
        QString error;
        EXPECT_FALSE(fileplace::copyIntoPlace(src.path("new.db"), dst.path(name), fileplace::Placement::NewOnly, &error)) << name.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(fileBytes(dst.path("taken.mdb")), "the user's file");
    EXPECT_EQ(folderEntries(dst.dir.path()), (QStringList{"folder.mdb", "taken.mdb"}));
}

TEST(CopyIntoPlace, TargetInAFolderThatCannotExistFails) {
    Folder src, dst;
    writeFileBytes(src.path("new.db"), "fresh bytes");
    writeFileBytes(dst.path("plain"), "a regular file");
    QString error;
    // The target's parent is a regular file, so no folder can exist there; the call must fail and
    // leave that file as it was.
    EXPECT_FALSE(fileplace::copyIntoPlace(src.path("new.db"), dst.path("plain/out.mdb"), fileplace::Placement::Replace, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(fileBytes(dst.path("plain")), "a regular file");
    // A missing source fails as well and leaves nothing in the destination.
    EXPECT_FALSE(fileplace::copyIntoPlace(src.path("missing.db"), dst.path("out.mdb"), fileplace::Placement::NewOnly, &error));
    EXPECT_EQ(folderEntries(dst.dir.path()), QStringList{"plain"});
}

TEST(CopyIntoPlace, ReplaceKeepsThePermissionsOfTheReplacedFile) {
    Folder src, dst;
    writeFileBytes(src.path("compacted"), "small");
    writeFileBytes(dst.path("shop.mdb"), "large original");
    // Mode 0640 differs from what a new file gets, so finding it afterwards shows the replacement
    // took the old file's mode.
    ASSERT_EQ(::chmod(QFile::encodeName(dst.path("shop.mdb")).constData(), 0640), 0);
    QString error;
    ASSERT_TRUE(fileplace::copyIntoPlace(src.path("compacted"), dst.path("shop.mdb"), fileplace::Placement::Replace, &error));
    EXPECT_EQ(fileBytes(dst.path("shop.mdb")), "small");
    struct stat st {};
    ::stat(QFile::encodeName(dst.path("shop.mdb")).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(folderEntries(dst.dir.path()), QStringList{"shop.mdb"});
}

TEST(CopyIntoPlace, FailedFinalRenameLeavesTheTargetIntact) {
    Folder src, dst;
    writeFileBytes(src.path("compacted"), "small");
    writeFileBytes(dst.path("shop.mdb"), "large original");
    for (bool replace : {true, false}) {
        // Renames onto this name are made to fail; the NewOnly pass uses a fresh name so its
        // failure path is covered too.
        testing_support::failRenamesTo(dst.path(replace ? "shop.mdb" : "new.mdb"));
        // The refusal count rises only if the injected fault was actually hit.
        const int before = testing_support::refusedRenames();
        QString error;
        EXPECT_FALSE(fileplace::copyIntoPlace(src.path("compacted"),
                                            dst.path(replace ? "shop.mdb" : "new.mdb"), replace ? fileplace::Placement::Replace : fileplace::Placement::NewOnly, &error));
        EXPECT_GT(testing_support::refusedRenames(), before);   // it failed where we made it fail
        EXPECT_FALSE(error.isEmpty());
        testing_support::clearRenameFault();
    }
    // After both failures the target, the source and a folder holding only the target remain as
    // before.
    EXPECT_EQ(fileBytes(dst.path("shop.mdb")), "large original");
    EXPECT_EQ(folderEntries(dst.dir.path()), QStringList{"shop.mdb"});
    EXPECT_EQ(fileBytes(src.path("compacted")), "small");
}

TEST(PlaceFile, FailedRenameLeavesTheTargetAndRemovesTheNewFile) {
    Folder d;
    writeFileBytes(d.path("shop.mdb"), "original");
    const QString tmp = fileplace::temporaryNameFor(d.path("shop.mdb"));
    writeFileBytes(tmp, "compacted");
    QString error;
    testing_support::failRenamesTo(d.path("shop.mdb"));
    // A failed placeFile removes the temporary file it was given, which is why it is written again
    // before the successful call.
    EXPECT_FALSE(fileplace::placeFile(tmp, d.path("shop.mdb"), fileplace::Placement::Replace, &error));
    testing_support::clearRenameFault();
    // The error names the target but never the temporary name.
    EXPECT_TRUE(error.contains(d.path("shop.mdb"))) << error.toStdString();
    EXPECT_FALSE(error.contains(".~qm")) << error.toStdString();   // never names our own file
    EXPECT_EQ(fileBytes(d.path("shop.mdb")), "original");
    EXPECT_EQ(folderEntries(d.dir.path()), QStringList{"shop.mdb"});

    writeFileBytes(tmp, "compacted");
    ASSERT_TRUE(fileplace::placeFile(tmp, d.path("shop.mdb"), fileplace::Placement::Replace, &error));
    EXPECT_EQ(fileBytes(d.path("shop.mdb")), "compacted");
    EXPECT_EQ(folderEntries(d.dir.path()), QStringList{"shop.mdb"});
}

TEST(TemporaryNames, CarryTheOwnerAndAreTheOnlyNamesCleanedUp) {
    Folder d;
    const QString target = d.path("shop.mdb");
    const QString mine = fileplace::temporaryNameFor(target);
    EXPECT_EQ(QFileInfo(mine).absolutePath(), d.dir.path());   // same folder: one rename
    qint64 pid = 0;
    // The bare file name is recognised as this target's temporary name and yields the process id
    // it carries.
    ASSERT_TRUE(fileplace::isTemporaryNameOf(QFileInfo(mine).fileName(), target, &pid));
    EXPECT_EQ(pid, QCoreApplication::applicationPid());
    // Each call yields a new name.
    EXPECT_NE(mine, fileplace::temporaryNameFor(target));

    // A process id that cannot belong to a running process (beyond the kernel's limit).
    const QString gone = ".shop.mdb.~qm4294967-abc.tmp";
    const QStringList kept = {
        ".shop.mdb.~qm1-abc.tmp",          // pid 1 is alive
        QFileInfo(mine).fileName(),        // ours, still at work
        ".shop.mdb.~qmnotes.tmp",          // not a name we make
        ".other.mdb.~qm4294967-abc.tmp",   // another file's
        "shop.mdb", "shop.mdb.bak"};
    // The stale name also gets a "-journal" companion, which must be removed with it.
    for (const QString &n : kept + QStringList{gone, gone + "-journal"})
        writeFileBytes(d.path(n), "x");
    // Only the dead process's leftover for this target goes; live owners, names not of the
    // generated form, other targets and ordinary files stay.
    fileplace::removeStaleLeftovers(target);
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(folderEntries(d.dir.path()), expected);
}
