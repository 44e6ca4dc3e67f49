// The workbench's pure rules: kind of database, select test, separators, typed numbers, page
// buttons, the layout rule and the dialogs' connection strings.
#include "Logic.h"
#include "MainLayout.h"
#include "base/DbError.h"
#include <gtest/gtest.h>

using namespace wb;

// The cases pin the rules. Matching ignores case. A DBQ key gives access even when server and sql
// server also appear. A server key alone, or a driver alone, gives unknown. Provider strings also
// give unknown.
TEST(WorkbenchLogic, DbKindFromConnectionString) {
    struct Case { const char *conn, *kind; };
    for (auto c : {Case{"server=a;driver={SQL Server}", "mssql"}, Case{"SERVER=x;Driver={MySQL}", "mysql"},
                   Case{"server=a", "unknown"}, Case{"dsn=x;database=y", "unknown"},
                   Case{"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=db.mdb", "unknown"},
                   Case{"DBQ=x.mdb;server=a;sql server", "access"}, Case{"driver={mysql}", "unknown"}})
        EXPECT_EQ(dbKindFor(QString::fromUtf8(c.conn)), QString::fromUtf8(c.kind)) << c.conn;
}

// Only the first six characters are compared, ignoring case and without trimming. So "selectivity"
// passes, while leading whitespace or a line break fails.
TEST(WorkbenchLogic, SelectTestLooksAtTheFirstSixCharacters) {
    EXPECT_TRUE(passesSelectTest("SELECT * from t"));
    EXPECT_TRUE(passesSelectTest("selectivity"));
    EXPECT_FALSE(passesSelectTest("selec"));
    EXPECT_FALSE(passesSelectTest(""));
    EXPECT_FALSE(passesSelectTest("\r\nselect 1"));
    EXPECT_FALSE(passesSelectTest("\tselect 1"));
    EXPECT_FALSE(passesSelectTest("update t set a=1"));
}

// Each 回车 in the choice becomes CRLF and everything else is kept, so "a回车b回车" gives a, CRLF, b,
// CRLF. An empty choice falls back to two spaces.
TEST(WorkbenchLogic, FieldSeparator) {
    EXPECT_EQ(fieldSeparatorFrom(""), "  ");
    EXPECT_EQ(fieldSeparatorFrom(QStringLiteral("回车")), "\r\n");
    EXPECT_EQ(fieldSeparatorFrom(QStringLiteral("回车★")), QStringLiteral("\r\n★"));
    EXPECT_EQ(fieldSeparatorFrom(QStringLiteral(" ●")), QStringLiteral(" ●"));
    EXPECT_EQ(fieldSeparatorFrom(QStringLiteral("a回车b回车")), QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(fieldSeparatorFrom(QStringLiteral("  ■")), QStringLiteral("  ■"));
}

// pageSizeFrom trims spaces and rounds half to even: 2.5 gives 2 and 3.5 gives 4. pageNumberFrom
// rounds down instead: 2.9 gives 2 and −0.5 gives −1. Both throw DbError on non-numbers, empty
// text and values too large to hold.
TEST(WorkbenchLogic, TypedNumbers) {
    EXPECT_EQ(pageSizeFrom("10"), 10);
    EXPECT_EQ(pageSizeFrom(" 2.5 "), 2);   // half to even
    EXPECT_EQ(pageSizeFrom("3.5"), 4);
    EXPECT_EQ(pageSizeFrom("0"), 0);       // the recordset refuses it, not the conversion
    EXPECT_THROW(pageSizeFrom("abc"), db::DbError);
    EXPECT_THROW(pageSizeFrom(""), db::DbError);
    EXPECT_THROW(pageSizeFrom("99999999999"), db::DbError);

    EXPECT_EQ(pageNumberFrom("2.9"), 2);
    EXPECT_EQ(pageNumberFrom("-0.5"), -1);
    EXPECT_EQ(pageNumberFrom("0"), 0);
    EXPECT_EQ(pageNumberFrom("50000"), 50000);
    EXPECT_THROW(pageNumberFrom(""), db::DbError);
    EXPECT_THROW(pageNumberFrom("x1"), db::DbError);
    EXPECT_THROW(pageNumberFrom("1e300"), db::DbError);
    // The error's description must contain the text that failed to convert.
    try {
        pageSizeFrom("abc");
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.description().contains("abc"));
    }
}

// Takes the current page and the page count, and returns six flags in pairs. The first pair is off
// on page 1 and the second pair on the last page; all six are off when there is only one page.
// With zero pages there is no result.
TEST(WorkbenchLogic, PageButtonStates) {
    using A = std::array<bool, 6>;
    EXPECT_EQ(pageButtonStates(2, 3), (A{true, true, true, true, true, true}));
    EXPECT_EQ(pageButtonStates(1, 2), (A{false, false, true, true, true, true}));
    EXPECT_EQ(pageButtonStates(2, 2), (A{true, true, false, false, true, true}));
    EXPECT_EQ(pageButtonStates(1, 1), (A{false, false, false, false, false, false}));
    EXPECT_FALSE(pageButtonStates(0, 0).has_value());
}

namespace {
// Returns INT_MIN when no step sets that property, a value no layout expects, so a missing step
// fails the comparison instead of matching by chance.
int valueOf(const QList<LayoutStep> &steps, const QString &control, LayoutStep::Property p) {
    for (const auto &s : steps)
        if (s.control == control && s.property == p)
            return s.value;
    return INT_MIN;
}
} // namespace

TEST(WorkbenchLogic, LayoutRuleAtStartSize) {
    // The outer width is 10740 (10620 + 120). Label2's width of 10740 − 7000 = 3740 and Combo2's
    // width of 10740 − 2250 = 8490 come from it.
    const auto steps = layoutSteps(wbtest::kStartClientWidth, wbtest::kStartClientHeight, 10620 + 120);
    ASSERT_EQ(steps.size(), 22);
    using P = LayoutStep;
    for (const auto &v : wbtest::kStartLayout)
        EXPECT_EQ(valueOf(steps, v.control, v.property), v.twips) << v.control << " " << v.property;
    EXPECT_EQ(valueOf(steps, "Label2", P::Width), 10740 - 7000);
    EXPECT_EQ(valueOf(steps, "Combo2", P::Width), 10740 - 2250);
}

// Steps come in a fixed order, and the list stops at the first step whose size would be negative,
// keeping only the steps before it.
TEST(WorkbenchLogic, LayoutRuleEndsAtTheFirstNegativeSize) {
    // 5000 high: Text2's two steps apply, Text3's height would be negative.
    EXPECT_EQ(layoutSteps(10620, 5000, 10620).size(), 2);
    // Narrow outer width: steps up to the bottom row's tops apply, Label2's width fails.
    const auto narrow = layoutSteps(6900, 8580, 6900);
    ASSERT_EQ(narrow.size(), 14);
    EXPECT_EQ(narrow.last().control, "Label2");
    EXPECT_EQ(narrow.last().property, LayoutStep::Top);
    // Empty client area: nothing.
    EXPECT_TRUE(layoutSteps(0, 0, 0).isEmpty());
}

// Each builder gets the texts its dialog opens with. Empty fields still produce their key, with an
// empty value.
TEST(WorkbenchLogic, DialogConnectionStringsAtTheirOpeningTexts) {
    EXPECT_EQ(sqlServerConnectionString("localhost", "1433", "", "sa", ""),
              "server=localhost,1433;database=;uid=sa;pwd=;driver={sql server}");
    EXPECT_EQ(mySqlConnectionString("localhost", "3306", "", "", ""),
              "server=localhost;port=3306;database=;uid=;pwd=;option=16386;driver={mysql}");
    EXPECT_EQ(db2ConnectionString("127.0.0.1", "1142", "MyDB", "User Id", ""),
              "Provider=DB2OLEDB;Network Transport Library=TCPIP;Network Address=127.0.0.1;Package "
              "Collection=MyPackage;Host CCSID=1142;Initial Catalog=MyDB;User ID=User Id;Password=");
    EXPECT_EQ(jetConnectionString("db.mdb", ""),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=db.mdb;Jet OLEDB:Database Password=");
    EXPECT_EQ(odbcConnectionString("dsnname", "database", "sa", ""),
              "dsn=dsnname;database=database;uid=sa;pwd=;");
    EXPECT_EQ(oracleConnectionString("", "", ""), "Provider=OraOLEDB.Oracle;Data Source=;User Id=;Password=;");
    EXPECT_EQ(oracleMsConnectionString("orcl", "scott", "tiger"),
              "Provider=msdaora;Data Source=orcl;User Id=scott;Password=tiger;");
}

// A value with ";" or edge spaces is enclosed, and "{u" becomes "{{u}". "my dsn" and "x=y" stay as
// typed. In OLE DB a quote inside the value is doubled before the value is wrapped.
TEST(WorkbenchLogic, ValuesThatWouldChangeTheKeysAreEnclosed) {
    // ODBC strings take braces, OLE DB strings double quotes; other values go in as typed.
    EXPECT_EQ(mySqlConnectionString("h", "1", "d", "u", "a;b "),
              "server=h;port=1;database=d;uid=u;pwd={a;b };option=16386;driver={mysql}");
    EXPECT_EQ(odbcConnectionString("my dsn", "x=y", "{u", "p"),
              "dsn=my dsn;database=x=y;uid={{u};pwd=p;");
    EXPECT_EQ(jetConnectionString("/tmp/a b.mdb", "pw "),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/tmp/a b.mdb;Jet OLEDB:Database Password=\"pw \"");
    EXPECT_EQ(db2ConnectionString("h", "1", "d", "u", "\"q"),
              "Provider=DB2OLEDB;Network Transport Library=TCPIP;Network Address=h;Package "
              "Collection=MyPackage;Host CCSID=1;Initial Catalog=d;User ID=u;Password=\"\"\"q\"");
}
