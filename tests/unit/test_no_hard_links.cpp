// New database files on a file system without hard links (FAT, some network shares): they are put
// in place by the fallback of the file placement, with the same results and refusals as elsewhere.
#include "data/Connection.h"
#include "base/DbError.h"
#include "data/Recordset.h"
#include "file/FilePlacement.h"
#include "file/SingleFileDb.h"
#include "support/Errors.h"
#include "support/FaultInjection.h"
#include "support/Files.h"
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::errorOf;
using testing_support::FileSystem;
using testing_support::fileBytes;
using testing_support::folderEntries;
using testing_support::writeFileBytes;

namespace {

QString jet(const QString &path, const QString &password) {
    return db::ConnectionString::build(
        {{"Provider", "Microsoft.Jet.OLEDB.4.0"}, {"Data Source", path}, {"Jet OLEDB:Database Password", password}},
        false);
}

QStringList rows(const QString &path, const QString &password) {
    db::Connection c;
    c.Open(jet(path, password));
    db::Recordset rs;
    rs.Open("select id, v from t order by id", c);
    QStringList out;
    for (; !rs.IsEOF(); rs.MoveNext())
        out << rs.text(0) + ":" + rs.text(1);
    return out;
}

mode_t modeOf(const QString &path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

class FileSystemTest : public ::testing::TestWithParam<FileSystem> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        testing_support::simulateFileSystem(GetParam());
        refusalsBefore = testing_support::fileSystemRefusals();
    }
    void TearDown() override { testing_support::simulateFileSystem(FileSystem::Ordinary); }
    QString path(const QString &name) const { return dir.path() + "/" + name; }
    // The placement went the way of this file system: through the fallback where links fail.
    void expectFallbackUsed() const {
        if (GetParam() == FileSystem::Ordinary)
            EXPECT_EQ(testing_support::fileSystemRefusals(), refusalsBefore);
        else
            EXPECT_GT(testing_support::fileSystemRefusals(), refusalsBefore);
    }

    QTemporaryDir dir;
    int refusalsBefore = 0;
};

TEST_P(FileSystemTest, CreateAndCompactGiveTheSameFiles) {
    const QString made = path("made.mdb");
    sfdb::create(made, "密码;pw");
    expectFallbackUsed();
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"made.mdb"});   // nothing of ours beside it
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(modeOf(made), 0666 & ~mask);
    {
        db::Connection c;
        c.Open(jet(made, "密码;pw"));
        c.driver().execute("create table t (id integer primary key, v text)");
        c.driver().execute("insert into t values (1, '甲'), (2, '乙'), (3, '丙')");
        c.driver().execute("delete from t where id = 2");
    }
    EXPECT_FALSE(errorOf([&] { db::Connection c; c.Open(jet(made, "wrong")); }).isEmpty());

    const QString compacted = path("compacted.mdb");
    sfdb::compact(made, compacted, "密码;pw");
    EXPECT_EQ(rows(compacted, "密码;pw"), (QStringList{"1:甲", "3:丙"}));
    EXPECT_EQ(rows(made, "密码;pw"), (QStringList{"1:甲", "3:丙"}));
    EXPECT_FALSE(errorOf([&] { db::Connection c; c.Open(jet(compacted, "wrong")); }).isEmpty());
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"compacted.mdb", "made.mdb"}));
}

// What stands at the target is never replaced: refused before anything is written, and refused by
// the final step itself when the file appeared meanwhile.
TEST_P(FileSystemTest, WhatStandsAtTheTargetIsKept) {
    writeFileBytes(path("taken.mdb"), "the user's file");
    EXPECT_TRUE(errorOf([&] { sfdb::create(path("taken.mdb"), {}); }).contains("已经存在"));
    sfdb::create(path("source.mdb"), {});
    EXPECT_TRUE(errorOf([&] { sfdb::compact(path("source.mdb"), path("taken.mdb"), {}); }).contains("已经存在"));

    // The last step alone: a new file ready beside a target someone has just made.
    const QString tmp = fileplace::temporaryNameFor(path("taken.mdb"));
    writeFileBytes(tmp, "new content");
    QString error;
    EXPECT_FALSE(fileplace::placeFile(tmp, path("taken.mdb"), fileplace::Placement::NewOnly, &error));
    EXPECT_TRUE(error.contains("已经存在")) << error.toStdString();
    EXPECT_FALSE(error.contains(".~qm")) << error.toStdString();
    expectFallbackUsed();
    EXPECT_EQ(fileBytes(path("taken.mdb")), "the user's file");
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"source.mdb", "taken.mdb"}));

    // A copy put in place under a free name is whole.
    ASSERT_TRUE(fileplace::copyIntoPlace(path("taken.mdb"), path("copy.mdb"), fileplace::Placement::NewOnly, &error))
        << error.toStdString();
    EXPECT_EQ(fileBytes(path("copy.mdb")), "the user's file");
}

INSTANTIATE_TEST_SUITE_P(All, FileSystemTest,
                         ::testing::Values(FileSystem::Ordinary, FileSystem::NoHardLinks,
                                           FileSystem::NoHardLinksNorExclusiveRename),
                         [](const testing::TestParamInfo<FileSystem> &info) {
                             switch (info.param) {
                             case FileSystem::Ordinary: return std::string("Ordinary");
                             case FileSystem::NoHardLinks: return std::string("NoHardLinks");
                             case FileSystem::NoHardLinksNorExclusiveRename: return std::string("NoHardLinksNorExclusiveRename");
                             }
                             return std::string();
                         });

} // namespace
