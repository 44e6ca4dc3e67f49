// Jet and ACE files through the data layer: routing by the first bytes, the table list, values of
// every kind, the programs' own statements, refused writes and damaged files.
#include <gtest/gtest.h>
#include "support/Errors.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "base/DbError.h"
#include "data/JetDriver.h"
#include "data/Recordset.h"
#include "support/Files.h"
#include "support/JetFixture.h"
#include "support/SecondProcess.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace testing_support;

QString jetString(const QString &path) {
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
}

// All rows of a statement as "a|b|c" lines; NULL shows as "<null>".
std::string rowsOf(db::Connection &c, const QString &sql) {
    auto rs = c.Execute(sql);
    QStringList out;
    while (!rs->IsEOF()) {
        QStringList cells;
        for (int i = 0; i < rs->FieldCount(); ++i)
            cells << rs->value(i).value_or(QStringLiteral("<null>"));
        out << cells.join(QLatin1Char('|'));
        rs->MoveNext();
    }
    return out.join(QLatin1Char('\n')).toStdString();
}

std::string lines(const QStringList &l) { return l.join(QLatin1Char('\n')).toStdString(); }

TEST(JetFile, RoutesByFirstBytesAndListsTablesLikeOtherBackends) {
    for (const QString &name : {kJetDates, kAceAssets}) {
        const QString path = jetFixture(name);
        EXPECT_TRUE(db::isJetFile(path));
        // Every single-file form of the connection string reaches the same provider.
        for (const QString &cs : {jetString(path),
                                  QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=") + path,
                                  QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};DBQ=") + path}) {
            db::Connection c;
            c.Open(cs);
            EXPECT_TRUE(c.driver().readOnly());
            EXPECT_EQ(c.dialect(), db::Dialect::SingleFile);
            const QStringList user = c.GetTableNames();
            EXPECT_EQ(user, QStringList{name == kJetDates ? QStringLiteral("DateTest") : QStringLiteral("Asset Items")});
            const QStringList all = c.GetTableNames(true);
            EXPECT_TRUE(all.contains(QStringLiteral("MSysObjects")));
            auto schema = c.OpenSchema(db::adSchemaTables);
            while (!schema->IsEOF()) {
                const QString table = schema->text(0), type = schema->text(1);
                if (table.startsWith(QLatin1String("MSys"))) {
                    EXPECT_EQ(type, QStringLiteral("SYSTEM TABLE")) << table.toStdString();
                }
                schema->MoveNext();
            }
        }
    }
}

TEST(JetFile, ValuesOfEveryKind) {
    db::Connection c;
    c.Open(jetString(jetFixture(kJetDates)));
    // Dates keep their years at both ends of the range (not "00/00/00"); memo text keeps its line
    // break; Unicode text of a Jet 4 file comes through as is.
    EXPECT_EQ(rowsOf(c, QStringLiteral("select IDCol, DateTimeCol, TimeCol, LongTextCol from DateTest order by IDCol")),
              lines({
                  QStringLiteral("1|2021-12-02 00:00:00|2021-12-02 00:00:00|Hello"),
                  QStringLiteral("2|9999-01-01 00:00:00|9999-01-01 00:00:00|Year 9999"),
                  QStringLiteral("3|1898-01-01 00:00:00|1900-01-01 00:00:00|Pre-1900 years"),
                  QStringLiteral("4|0632-01-01 00:00:00|0634-01-01 00:00:00|Pre-1000 years"),
                  QStringLiteral("5|2021-12-02 00:00:00|2021-12-02 00:00:00|Escaped new line \\r\\n in field"),
                  QStringLiteral("6|2021-12-02 00:00:00|2021-12-02 00:00:00|New line\r\nin field"),
              }));
    // An OLE field (the attachment table of the file) comes whole, as hexadecimal like any binary.
    EXPECT_EQ(rowsOf(c, QStringLiteral("select length(FileData), substr(hex(FileData), 1, 16), FileName, FileTimeStamp "
                                       "from f_75A72A8786B149369D90EB962DAB8A2C_Data")),
              "2794|01000000500C0000|Office Theme.thmx|<null>");
    auto rs = c.Execute(QStringLiteral("select FileData from f_75A72A8786B149369D90EB962DAB8A2C_Data"));
    EXPECT_EQ(rs->text(0).size(), 2 * 2794);
    EXPECT_TRUE(rs->text(0).startsWith(QLatin1String("01000000500C0000785E")));

    db::Connection ace;
    ace.Open(jetString(jetFixture(kAceAssets)));
    // Currency keeps its cents and sums as a number; integers are integers; NULLs stay NULL.
    EXPECT_EQ(rowsOf(ace, QStringLiteral("select count(*), sum(Cost), min(Acquired), max(Acquired), "
                                         "typeof(Warranty), count(Comments) from [Asset Items]")),
              "65|98164.5|1997-09-02 00:00:00|1999-10-27 00:00:00|integer|0");
    EXPECT_EQ(rowsOf(ace, QStringLiteral("select * from [Asset Items] where [Asset No] = '30118'")),
              "30118|Office Furniture|Davis Reece|Esquire|Directors Desk|Management|DR555677|"
              "1999-10-27 00:00:00|3425.5|0|<null>|<null>|<null>");
}

TEST(JetFile, TheProgramsOwnStatementsPageAndSearch) {
    db::Connection c;
    c.Open(jetString(jetFixture(kAceAssets)));
    // The workbench's table query: ordered, counted and paged to its last page.
    db::Recordset rs;
    rs.Open(QStringLiteral("select [Asset No],Cost from [Asset Items] order by 1 desc"), c);
    EXPECT_EQ(rs.RecordCount(), 65);
    rs.setPageSize(10);
    EXPECT_EQ(rs.PageCount(), 7);
    rs.setAbsolutePage(7);
    QStringList last;
    for (int i = 0; i < 10 && !rs.IsEOF(); ++i, rs.MoveNext())
        last << rs.text(0) + QLatin1Char('|') + rs.text(1);
    EXPECT_EQ(lines(last), lines({QStringLiteral("30054|2560"), QStringLiteral("30053|550"), QStringLiteral("30052|244"),
                                  QStringLiteral("30051|2450"), QStringLiteral("30050|1995.5")}));
    // Its field list and the assistant's table open and keyword search.
    auto fields = c.Execute(QStringLiteral("select * from [Asset Items] where 1=0"));
    EXPECT_EQ(fields->FieldCount(), 13);
    EXPECT_EQ(fields->FieldName(0), QStringLiteral("Asset No"));
    EXPECT_TRUE(fields->IsEOF());

    db::TableDataset table;
    table.setConnection(&c);
    table.setCommandText(QStringLiteral("[Asset Items]"));
    table.Open();
    EXPECT_EQ(table.RecordCount(), 65);
    EXPECT_EQ(table.value(64, 0).value_or(QString()), QStringLiteral("30118"));
    EXPECT_FALSE(table.CanModify());

    db::QueryDataset search;
    search.setConnection(&c);
    search.SQL() << QStringLiteral("select * from [Asset Items] where Description like '%Directors%'");
    search.Open();
    EXPECT_EQ(search.RecordCount(), 1);
    EXPECT_FALSE(search.CanModify());
}

TEST(JetFile, EveryChangeIsRefusedAndTheFileStaysTheSame) {
    const QString path = jetFixture(kAceAssets);
    const QByteArray before = sha256Of(path);
    const QStringList folderBefore = folderEntries(QFileInfo(path).absolutePath());
    const QString outside = tempDir() + QStringLiteral("/attached.db");
    db::Connection c;
    c.Open(jetString(path));
    const QString cases[] = {
        QStringLiteral("insert into [Asset Items] ([Asset No]) values ('1')"),
        QStringLiteral("update [Asset Items] set Cost = 0"),
        QStringLiteral("delete from [Asset Items]"),
        QStringLiteral("create table t (a int)"),
        QStringLiteral("create temp table t (a int)"),
        QStringLiteral("drop table [Asset Items]"),
        QStringLiteral("alter table [Asset Items] add column x int"),
        QStringLiteral("attach database '%1' as x").arg(outside),
        QStringLiteral("vacuum into '%1'").arg(outside),
        QStringLiteral("pragma user_version = 5"),
        QStringLiteral("select 1; delete from [Asset Items]"),
    };
    for (const QString &sql : cases) {
        EXPECT_EQ(errorOf([&] { c.Execute(sql); }), db::readOnlyMessage()) << sql.toStdString();
        EXPECT_EQ(errorOf([&] { c.driver().execute(sql); }), db::readOnlyMessage()) << sql.toStdString();
    }
    EXPECT_EQ(rowsOf(c, QStringLiteral("select count(*), sum(Cost) from [Asset Items]")), "65|98164.5");
    // A statement the database cannot read gives the database's own error, not the refusal.
    EXPECT_TRUE(errorOf([&] { c.Execute(QStringLiteral("select nope from [Asset Items]")); }).contains(QLatin1String("nope")));
    c.Close();
    EXPECT_EQ(sha256Of(path), before);
    EXPECT_EQ(folderEntries(QFileInfo(path).absolutePath()), folderBefore);
    EXPECT_FALSE(QFile::exists(outside));
}

TEST(JetFile, DamagedFilesGiveAClearError) {
    const QByteArray ace = fileBytes(jetFixtureSource(kAceAssets));
    const QByteArray jet = fileBytes(jetFixtureSource(kJetDates));
    QByteArray zeroedDataPage = ace;
    // Page 44 holds rows of "Asset Items": the library would pass over it without a word.
    zeroedDataPage.replace(44 * 4096, 4096, QByteArray(4096, '\0'));
    QByteArray zeroedCatalogue = jet;
    zeroedCatalogue.replace(2 * 4096, 4096, QByteArray(4096, '\xA5'));
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *sql;
        const char *error;
    } cases[] = {
        {"header-only.mdb", jet.left(100), "select 1", "无法读取文件头"},
        {"truncated.mdb", jet.left(8192), "select 1", "无法读取表目录"},
        {"catalogue.mdb", zeroedCatalogue, "select 1", "无法读取表目录"},
        {"datapage.accdb", zeroedDataPage, "select count(*) from [Asset Items]", "应有 65 行，只能读出 36 行"},
        {"empty.mdb", QByteArray(), "select 1", "不是数据库文件"},
    };
    for (const Case &k : cases) {
        const QString path = tempDir() + QStringLiteral("/damaged-") + QLatin1String(k.name);
        writeFileBytes(path, k.bytes);
        const QString err = errorOf([&] {
            db::Connection c;
            c.Open(jetString(path));
            c.Execute(QString::fromUtf8(k.sql));
        });
        EXPECT_TRUE(err.contains(QString::fromUtf8(k.error))) << k.name << ": " << err.toStdString();
        EXPECT_EQ(fileBytes(path), k.bytes) << k.name;
    }
}

// Run by an ordinary user in a program of its own: file permissions do not bind the administrator
// the tests run as.
TEST(JetFile, UnreadableFolderGivesTheSystemsError) {
    const uid_t nobody = 65534;
    QTemporaryDir base(QDir::tempPath() + "/qm-jet-XXXXXX");
    ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    const QString dir = base.path() + "/资料";
    ASSERT_TRUE(QDir().mkdir(dir));
    const QString path = dir + QLatin1Char('/') + kJetDates;
    ASSERT_TRUE(QFile::copy(jetFixtureSource(kJetDates), path));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    // What an ordinary user is told opening the file, and compacting it (refused: a Jet file).
    const auto tryAs = [&](mode_t folderMode, const QString &what) {
        ::chmod(QFile::encodeName(dir).constData(), folderMode);
        QString answer;
        if (geteuid() != 0) {
            answer = errorOf([&] { db::Connection().Open(jetString(path)); });
        } else {
            SecondProcess user(QStringList{"as-user", QString::number(nobody), what,
                                           what == QLatin1String("connect") ? jetString(path) : path});
            answer = user.waitForLine("");
        }
        ::chmod(QFile::encodeName(dir).constData(), 0755);
        return answer == QLatin1String("ok") ? QString() : answer;
    };
    EXPECT_EQ(tryAs(0755, "connect"), QString());   // the same user reads it when the folder allows
    for (const char *what : {"connect", "compact"}) {
        SCOPED_TRACE(what);
        if (geteuid() != 0 && std::strcmp(what, "compact") == 0)
            continue;
        // The file is there: the user is told it cannot be reached, and why, not that it is missing.
        const QString err = tryAs(0, what);
        EXPECT_TRUE(err.contains(QDir::toNativeSeparators(path))) << err.toStdString();
        EXPECT_FALSE(err.contains(QStringLiteral("不存在"))) << err.toStdString();
    }
}

} // namespace
