// The assistant's create and compact routines over real database files.
#include "ADO.h"
#include "AdoxJro.h"
#include "Unit1.h"
#include "data/Connection.h"
#include "support/FaultInjection.h"
#include "support/PrivateTempFolder.h"
#include "support/SecondProcess.h"
#include "support/SingleFileFixture.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// A private temporary folder for the process, so that leftovers of ours can be seen.
class AssistantFileTools : public ::testing::Test, protected PrivateTempFolder {
protected:
    // Clears any rename fault armed with failRenamesTo, so it never outlives its test.
    void TearDown() override { clearRenameFault(); }
};

} // namespace

// Covers ';' in the file name and password, plus spaces and non-ASCII characters. Each file is
// opened through the same Jet string builder the dialog uses and must contain no tables.
TEST_F(AssistantFileTools, CreateMakesADatabaseThatOpensWithItsPassword) {
    ASSERT_TRUE(CreateAccessDatabase(path("plain.mdb"), ""));
    ASSERT_TRUE(CreateAccessDatabase(path("locked.mdb"), "密码 1"));
    ASSERT_TRUE(CreateAccessDatabase(path("semi;colon.mdb"), "a;b"));
    db::Connection conn;
    for (auto [name, pw] : {std::pair{"plain.mdb", ""}, std::pair{"locked.mdb", "密码 1"},
                            std::pair{"semi;colon.mdb", "a;b"}}) {
        ASSERT_NO_THROW(conn.Open(assistant::fillJetConnectionFormat(path(name), pw))) << name;
        EXPECT_TRUE(conn.GetTableNames().isEmpty());
        conn.Close();
    }
    EXPECT_FALSE(openError(path("locked.mdb"), "wrong").isEmpty());
    expectNoLeftovers({"locked.mdb", "plain.mdb", "semi;colon.mdb"});
}

// Create returns false for an existing file, an existing folder, a path under a file, a missing
// parent folder and an empty path. The user's file keeps its bytes.
TEST_F(AssistantFileTools, CreateNeverReplacesWhatStandsAtThePath) {
    {
        QFile f(path("taken.mdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's file");
    }
    QDir(userFolder()).mkdir("folder.mdb");
    for (const QString &p : {path("taken.mdb"), path("folder.mdb"), path("taken.mdb/x.mdb"),
                             path("no/such/folder.mdb"), QString()})
        EXPECT_FALSE(CreateAccessDatabase(p, "")) << p.toStdString();
    EXPECT_EQ(fileBytes(path("taken.mdb")), QByteArray("the user's file"));
    expectNoLeftovers({"folder.mdb", "taken.mdb"});
}

// The same password is passed for both password arguments. The compacted file must be under a
// quarter of the size, keep its rows and still reject another password.
TEST_F(AssistantFileTools, CompactReplacesTheFileBySmallerCopyKeepingRowsAndPassword) {
    makeSparseDatabase(path("shop.mdb"), "pw");
    const qint64 before = QFileInfo(path("shop.mdb")).size();
    const QStringList rows = itemRows(path("shop.mdb"), "pw");
    ASSERT_TRUE(CompactAccessDatabase(path("shop.mdb"), "pw", "pw"));
    EXPECT_LT(QFileInfo(path("shop.mdb")).size(), before / 4);
    EXPECT_EQ(itemRows(path("shop.mdb"), "pw"), rows);
    EXPECT_FALSE(openError(path("shop.mdb"), "other").isEmpty());
    expectNoLeftovers({"shop.mdb"});
}

TEST_F(AssistantFileTools, FailedCompactLeavesTheFileAsItWas) {
    makeSparseDatabase(path("shop.mdb"), "pw", 200, 10);
    const QByteArray original = fileBytes(path("shop.mdb"));
    {
        QFile f(path("notadb.mdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("plain text");
    }
    struct Case { QString path, password; };
    // Each of these inputs must make CompactAccessDatabase return false: a wrong password, an
    // empty password, a missing file, a plain text file and an empty path.
    for (const Case &c : {Case{path("shop.mdb"), "wrong"}, Case{path("shop.mdb"), ""},
                          Case{path("missing.mdb"), "pw"}, Case{path("notadb.mdb"), ""},
                          Case{QString(), ""}})
        EXPECT_FALSE(CompactAccessDatabase(c.path, c.password, c.password)) << c.path.toStdString();

    // The final step fails: the compacted copy cannot be put in place.
    failRenamesTo(path("shop.mdb"));
    // refusedRenames above zero proves compaction got as far as the final rename before it failed.
    EXPECT_FALSE(CompactAccessDatabase(path("shop.mdb"), "pw", "pw"));
    EXPECT_GT(refusedRenames(), 0);
    clearRenameFault();

    // After every failure the database and the text file keep their bytes, and no temporary copies
    // remain.
    EXPECT_EQ(fileBytes(path("shop.mdb")), original);
    EXPECT_EQ(fileBytes(path("notadb.mdb")), QByteArray("plain text"));
    expectNoLeftovers({"notadb.mdb", "shop.mdb"});
}

// When the final rename of a create fails, the call returns false and nothing at all is left in
// the folder.
TEST_F(AssistantFileTools, FailedFinalStepOfCreateLeavesNothing) {
    failRenamesTo(path("new.mdb"));
    EXPECT_FALSE(CreateAccessDatabase(path("new.mdb"), "pw"));
    EXPECT_GT(refusedRenames(), 0);
    expectNoLeftovers({});
}

// Create throws db::DbError when the string has no Data Source value, including a bare key with no
// '='. parseJetConnectionString takes back a path and a password containing ';' from the builder's
// output.
TEST(AdoxJro, ConnectionStringsNeedADataSource) {
    EXPECT_THROW(adox::Catalog().Create("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=;"),
                 db::DbError);
    EXPECT_THROW(adox::Catalog().Create("Data Source"), db::DbError);
    const auto t = adox::parseJetConnectionString(assistant::fillJetConnectionFormat("/a;b/c.mdb", "p;w"));
    EXPECT_EQ(t.path, "/a;b/c.mdb");
    EXPECT_EQ(t.password, "p;w");
    EXPECT_EQ(assistant::fillJetConnectionFormat("/d/x.mdb", ""),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/x.mdb;Jet OLEDB:Database Password=;");
}

TEST_F(AssistantFileTools, CompactOfAFileAnotherProgramWritesFailsAndLosesNothing) {
    const QString file = path("shop.mdb");
    makeSparseDatabase(file, {}, 3000, 30);
    SecondProcess writer({"writer", file});
    // waitForLine returns an empty string unless the writer reports that line, and the writer's
    // output is printed on failure.
    ASSERT_FALSE(writer.waitForLine("ok 1000005").isEmpty()) << writer.lines().join('\n').toStdString();
    // Compacting while the other process keeps writing must fail. stopWriterAndCheckItsCommits
    // then checks that the writer's committed work is still in the file.
    EXPECT_FALSE(CompactAccessDatabase(file, {}, {}));
    stopWriterAndCheckItsCommits(writer, file, 10);
    expectNoLeftovers({"shop.mdb"});
}
