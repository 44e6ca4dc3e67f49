// The workbench's engine object over real database files.
#include "DBEngine.h"
#include "support/Errors.h"
#include "data/Connection.h"
#include "support/SingleFileFixture.h"
#include "support/TestEnv.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// A locale with no password part; the cases below add ";pwd=..." after it, so the password comes
// last, as PasswordIsTheLastPartOfTheLocale requires.
const QString kLocale = QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0");

// Builds the data layer's connection string for a file. An empty password still writes the
// password key with no value, which is how the unlocked file is opened.
QString jet(const QString &path, const QString &password) {
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path
           + QStringLiteral(";Jet OLEDB:Database Password=") + password;
}

} // namespace

TEST(DBEngine, CreatesAnEmptyDatabaseThatOpensThroughTheDataLayer) {
    QTemporaryDir dir(tempDir() + "/eng-XXXXXX");
    struct Case { QString name, locale, password; };
    // The locked case puts a space inside the password, so the engine has to keep everything after
    // "pwd=" instead of stopping at whitespace.
    for (const Case &c : {Case{"plain.mdb", kLocale, {}},
                          Case{"locked.mdb", kLocale + ";pwd=se cret", "se cret"}}) {
        const QString path = dir.filePath(c.name);
        dbEngine().CreateDatabase(path, c.locale, 2);
        db::Connection conn;
        // ASSERT inside the loop ends the whole test on the first case that fails to open, and the
        // streamed name shows which case it was.
        ASSERT_NO_THROW(conn.Open(jet(path, c.password))) << c.name.toStdString();
        EXPECT_TRUE(conn.GetTableNames().isEmpty());
        conn.Close();
        // Only a file created with a password is expected to refuse a wrong one; the unlocked file
        // gets no such check.
        if (!c.password.isEmpty()) {
            EXPECT_FALSE(openError(path, "wrong").isEmpty());
        }
    }
    EXPECT_EQ(&dbEngine(), &dbEngine());   // one engine object for the process
}

TEST(DBEngine, CreateRefusesAnExistingFileAndBadNames) {
    QTemporaryDir dir(tempDir() + "/eng-XXXXXX");
    const QString taken = dir.filePath("taken.mdb");
    {
        QFile f(taken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database, but the user's file");
    }
    // Four refusals: a file that already exists, an empty path, a path whose folders do not exist,
    // and a path that treats a regular file as a folder.
    for (const QString &name : {taken, QString(), dir.filePath("no/such/folder/x.mdb"),
                                dir.filePath("taken.mdb/x.mdb")})
        EXPECT_FALSE(errorOf([&] { dbEngine().CreateDatabase(name, kLocale, 2); }).isEmpty())
            << name.toStdString();
    // Refusing must not truncate or rewrite the existing file; its bytes must match exactly.
    EXPECT_EQ(fileBytes(taken), QByteArray("not a database, but the user's file"));
    // No temporary or half-written file may be left behind by any of the failed creates.
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"taken.mdb"});
}

TEST(DBEngine, CompactWritesASmallerCopyWithTheSameRowsAndPassword) {
    QTemporaryDir dir(tempDir() + "/eng-XXXXXX");
    const QString src = dir.filePath("shop.mdb"), dst = src + ".bak";
    makeSparseDatabase(src, "pw");
    const QByteArray before = fileBytes(src);
    // The password is read from the locale; per the parsing rule tested below, the trailing ";" is
    // dropped, so ";pwd=pw;" gives "pw".
    dbEngine().CompactDatabase(src, dst, std::nullopt, std::nullopt, ";pwd=pw;");
    EXPECT_EQ(fileBytes(src), before);   // source untouched
    // The sparse source has a lot of empty space, so a real compaction must come out at under a
    // quarter of the source size.
    EXPECT_LT(QFileInfo(dst).size(), QFileInfo(src).size() / 4);
    EXPECT_EQ(itemRows(dst, "pw"), itemRows(src, "pw"));
    EXPECT_EQ(itemRows(dst, "pw").size(), 30);
    // The copy keeps the source's password, so both a different password and no password must fail
    // to open it.
    EXPECT_FALSE(openError(dst, "other").isEmpty());
    EXPECT_FALSE(openError(dst, "").isEmpty());
}

TEST(DBEngine, FailedCompactLeavesNoCopyAndTouchesNothing) {
    QTemporaryDir dir(tempDir() + "/eng-XXXXXX");
    const QString src = dir.filePath("shop.mdb");
    makeSparseDatabase(src, "pw", 200, 10);
    const QByteArray before = fileBytes(src);
    {
        QFile f(dir.filePath("busy.mdb.bak"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an older backup");
    }
    QFile::copy(src, dir.filePath("busy.mdb"));

    struct Case { QString src, dst, locale; };
    // Six failures: wrong password, empty password, missing source, empty source path, a
    // destination .bak that already exists, and a destination under a regular file.
    for (const Case &c : {Case{src, src + ".bak", ";pwd=wrong;"},
                          Case{src, src + ".bak", ";pwd=;"},
                          Case{dir.filePath("missing.mdb"), dir.filePath("missing.mdb.bak"), ";pwd=pw;"},
                          Case{QString(), ".bak", ";pwd=;"},
                          Case{dir.filePath("busy.mdb"), dir.filePath("busy.mdb.bak"), ";pwd=pw;"},
                          Case{src, dir.filePath("shop.mdb/x.bak"), ";pwd=pw;"}}) {
        EXPECT_FALSE(errorOf([&] {
                         dbEngine().CompactDatabase(c.src, c.dst, std::nullopt, std::nullopt, c.locale);
                     }).isEmpty())
            << c.src.toStdString() << " -> " << c.dst.toStdString();
    }
    EXPECT_EQ(fileBytes(src), before);
    EXPECT_EQ(fileBytes(dir.filePath("busy.mdb.bak")), QByteArray("an older backup"));
    // Only the three files made above remain, so no failed compact left a copy or a temporary
    // file.
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"busy.mdb", "busy.mdb.bak", "shop.mdb"}));
}

TEST(DBEngine, PasswordIsTheLastPartOfTheLocale) {
    struct Case { const char *locale, *password; };
    // The key is matched case-insensitively. The value runs to the end with one trailing ";"
    // removed, so ";PWD=a;b;" keeps the inner semicolon and gives "a;b". With no pwd part the
    // result is empty.
    for (auto c : {Case{";pwd=abc;", "abc"}, Case{";pwd=;", ""}, Case{";PWD=a;b;", "a;b"},
                   Case{";LANGID=0x0409;CP=1252;COUNTRY=0", ""}, Case{";LANGID=0x0409;pwd=x", "x"}})
        EXPECT_EQ(DBEngine::passwordFromLocale(QString::fromUtf8(c.locale)), QString::fromUtf8(c.password))
            << c.locale;
}
