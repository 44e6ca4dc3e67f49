// Connection string syntax (ODBC braces, OLE DB quotes) and where each string the dialogs build
// is routed.
#include "data/ConnectionString.h"
#include "base/DbError.h"
#include <gtest/gtest.h>

using db::ConnectionString;
using db::DbError;
using db::Dialect;
using db::Route;

namespace {

using Pairs = QList<QPair<QString, QString>>;

// One row of the parse table: the input text and the key/value pairs expected, in order.
struct ParseCase {
    const char *text;
    Pairs expected;
};

} // namespace

// The table shows empty segments dropped, spaces around keys and values trimmed, only the first
// "=" splitting a segment, and braces keeping ";" and "="; inside braces "}}" stands for one "}",
// so "pwd={a}}b;c}" gives "a}b;c".
TEST(ConnectionStringParse, TableOfForms) {
    // Quotes only matter when a Provider key is present anywhere in the string: the case with
    // Provider after Password is still read with quote rules, and braces work in that syntax too.
    const ParseCase cases[] = {
        {"a=1;b=2", {{"a", "1"}, {"b", "2"}}},
        {"  Data Source = c:\\x.mdb ; User ID= sa ", {{"Data Source", "c:\\x.mdb"}, {"User ID", "sa"}}},
        {"a=1;;b=2;", {{"a", "1"}, {"b", "2"}}},
        {";;", {}},
        {"", {}},
        {"pwd={a;b}", {{"pwd", "a;b"}}},
        {"pwd={a}}b;c}", {{"pwd", "a}b;c"}}},
        {"pwd= {x=y} ;uid=u", {{"pwd", "x=y"}, {"uid", "u"}}},
        {"driver={sql server};server=h,1433", {{"driver", "sql server"}, {"server", "h,1433"}}},
        {"pwd=", {{"pwd", ""}}},
        {"k=a=b", {{"k", "a=b"}}},
        // ODBC: a leading quote is part of the value.
        {"pwd=\"x;uid=u", {{"pwd", "\"x"}, {"uid", "u"}}},
        {"pwd='x'", {{"pwd", "'x'"}}},
        // OLE DB (a Provider key): quotes hold ";" and escape by doubling.
        {"Provider=P;Password=\"a;b\"\"c\"", {{"Provider", "P"}, {"Password", "a;b\"c"}}},
        {"Provider=P;Password='it''s;x';User ID=u",
         {{"Provider", "P"}, {"Password", "it's;x"}, {"User ID", "u"}}},
        {"Password=\"a;b={c\";Provider=P", {{"Password", "a;b={c"}, {"Provider", "P"}}},
        {"Provider=P;Password={x;y}", {{"Provider", "P"}, {"Password", "x;y"}}},
        {"server=服务器;database=数据库", {{"server", "服务器"}, {"database", "数据库"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // pairs() is compared as an ordered list, so order of appearance and the original key
        // spelling are part of the result.
        EXPECT_EQ(ConnectionString::parse(QString::fromUtf8(c.text)).pairs(), c.expected);
    }
}

// Lookups ignore case and surrounding spaces in the key asked for; value is empty when the key is
// absent, while contains is true for a key whose value is empty.
TEST(ConnectionStringParse, KeysAreCaseInsensitiveAndTrimmed) {
    const auto cs = ConnectionString::parse("  SERVER = h ; Uid=u;pwd=p");
    EXPECT_EQ(cs.value("server"), QString("h"));
    EXPECT_EQ(cs.value(" uid "), QString("u"));
    EXPECT_EQ(cs.value("PWD"), QString("p"));
    EXPECT_FALSE(cs.value("database").has_value());
    EXPECT_TRUE(ConnectionString::parse("pwd=").contains("PWD"));
}

TEST(ConnectionStringParse, RepeatedKeysFollowEachSyntax) {
    // ODBC keeps the first occurrence, OLE DB the last.
    EXPECT_EQ(ConnectionString::parse("uid=a;UID=b").value("uid"), QString("a"));
    // The Provider key switches this string to the OLE DB rule, so the later "b" wins over "a".
    EXPECT_EQ(ConnectionString::parse("Provider=P;User ID=a;user id=b").value("User ID"),
              QString("b"));
}

TEST(ConnectionStringParse, BadStringsGiveClearErrors) {
    // Each bad string with a fragment its error text must include.
    const struct {
        const char *text;
        const char *mentions;
    } cases[] = {
        {"pwd={abc;uid=u", "没有结尾的 }"},
        {"pwd={a}b", "结尾的 } 之后还有多余的文字"},
        {"Provider=P;Password=\"abc", "没有结尾的 \""},
        {"Provider=P;Password='abc", "没有结尾的 '"},
        {"server;uid=u", "没有“=”"},
        {"=x", "没有键名"},
        {"a=1; =2", "没有键名"},
    };
    // Every case must throw DbError; reaching ADD_FAILURE means parse accepted the text.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ConnectionString::parse(c.text);
            ADD_FAILURE() << "parsed";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.mentions))) << e.description().toStdString();
        }
    }
    // A password cut by an unquoted ";" is not shown back in the error.
    try {
        // Without a Provider the ";" after "abc" ends the pwd value, leaving "s3cret" as a segment
        // with no "="; counting from 1, its "s" is character 16, which is how the error locates it
        // without quoting it.
        ConnectionString::parse("uid=sa;pwd=abc;s3cret;driver={sql server}");
        ADD_FAILURE() << "parsed";
    } catch (const DbError &e) {
        EXPECT_FALSE(e.description().contains("s3cret")) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QStringLiteral("第 16 个字符"))) << e.description().toStdString();
    }
}

// The boolean picks the syntax: true gives braces with "}" doubled, false gives double quotes with
// the quote doubled. Plain and empty values stay bare, a leading space is quoted because parse
// would trim it, and a leading "{" because parse would take it as an opening brace.
TEST(ConnectionStringBuild, QuotesOnlyWhatWouldChangeTheKeys) {
    EXPECT_EQ(ConnectionString::quoteValue("plain", true), "plain");
    EXPECT_EQ(ConnectionString::quoteValue("", true), "");
    EXPECT_EQ(ConnectionString::quoteValue("a;b", true), "{a;b}");
    EXPECT_EQ(ConnectionString::quoteValue("a;}b", true), "{a;}}b}");
    EXPECT_EQ(ConnectionString::quoteValue("{x}", true), "{{x}}}");
    EXPECT_EQ(ConnectionString::quoteValue(" x", true), "{ x}");
    EXPECT_EQ(ConnectionString::quoteValue("a;\"b", false), "\"a;\"\"b\"");
    // Whatever build writes, parse reads back unchanged.
    const Pairs pairs{{"uid", "u"}, {"pwd", "q;}}{x"}, {"database", " 数据 库 "}, {"x", "'y"}};
    // These values hold "}}", surrounding spaces and a leading apostrophe; build with its default
    // syntax must let parse return them exactly.
    EXPECT_EQ(ConnectionString::parse(ConnectionString::build(pairs)).pairs(), pairs);
    const Pairs ole{{"Provider", "P"}, {"Password", "\"a;b'"}, {"User ID", " u"}};
    // The OLE DB round trip covers a value holding both quote characters and ";", and a value with
    // a leading space.
    EXPECT_EQ(ConnectionString::parse(ConnectionString::build(ole, false)).pairs(), ole);
}

// ---- routing ------------------------------------------------------------------------------------

namespace {

// Reparses the string a route hands to the ODBC layer, so tests check its keys rather than its
// exact text.
ConnectionString odbcOf(const Route &r) { return ConnectionString::parse(r.odbcString); }

} // namespace

// Path and password come from Data Source or DBQ and from the database-password key or PWD, with
// OLE DB quotes removed; an empty Data Source cannot be routed and throws.
TEST(ConnectionRoute, AccessStringsGoToTheSingleFileEngine) {
    const struct {
        const char *text;
        const char *path;
        const char *password;
    } cases[] = {
        // Workbench (no closing ";") and assistant (closing ";") forms.
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=db.mdb;Jet OLEDB:Database Password=", "db.mdb", ""},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/tmp/库.mdb;Jet OLEDB:Database Password=pw;",
         "/tmp/库.mdb", "pw"},
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=\"/tmp/a;b.mdb\";Jet OLEDB:Database Password='p;w'",
         "/tmp/a;b.mdb", "p;w"},
        {"Driver={Microsoft Access Driver (*.mdb)};DBQ=/data/x.mdb;PWD=s", "/data/x.mdb", "s"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const Route r = db::route(QString::fromUtf8(c.text));
        EXPECT_EQ(r.kind, Route::SingleFile);
        EXPECT_EQ(r.dialect, Dialect::SingleFile);
        EXPECT_EQ(r.path, QString::fromUtf8(c.path));
        EXPECT_EQ(r.password, QString::fromUtf8(c.password));
    }
    EXPECT_THROW(db::route("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=;Jet OLEDB:Database Password="),
                 DbError);
}

// Every SQL Server form, ODBC or OLE DB, is rewritten for the FreeTDS driver, recognised by its
// name or its library file.
TEST(ConnectionRoute, SqlServerStringsGoToFreeTds) {
    const struct {
        const char *text;
        // A null expectation means the rewritten string must not hold that key; an empty string
        // means the key is present with no value.
        const char *server, *port, *database, *uid, *pwd;
    } cases[] = {
        {"server=localhost,1433;database=;uid=sa;pwd=;driver={sql server}", "localhost", "1433", "", "sa", ""},
        {"server=db.example,14330;database=msdb;uid=sa;pwd={p;w};driver={SQL Native Client}",
         "db.example", "14330", "msdb", "sa", "p;w"},
        {"Driver={ODBC Driver 17 for SQL Server};Server=tcp:10.0.0.1,1500;Database=销售;UID=u;PWD=x",
         "10.0.0.1", "1500", "销售", "u", "x"},
        {"Provider=SQLOLEDB;Data Source=srv;Initial Catalog=cat;User ID=sa;Password=\"a;b\"", "srv",
         nullptr, "cat", "sa", "a;b"},
        {"driver={sql server};server=h;port=2000", "h", "2000", nullptr, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const Route r = db::route(QString::fromUtf8(c.text));
        EXPECT_EQ(r.kind, Route::Odbc);
        EXPECT_EQ(r.dialect, Dialect::SqlServer);
        const auto o = odbcOf(r);
        EXPECT_TRUE(o.value("driver").value_or("").contains("FreeTDS", Qt::CaseInsensitive) ||
                    o.value("driver").value_or("").endsWith("libtdsodbc.so"))
            << r.odbcString.toStdString();
        EXPECT_EQ(o.value("server"), QString::fromUtf8(c.server));
        // Checks a key holds the given value, or is absent when the table gives nullptr.
        auto expect = [&](const char *key, const char *v) {
            if (v)
                EXPECT_EQ(o.value(key), QString::fromUtf8(v)) << key;
            else
                EXPECT_FALSE(o.contains(key)) << key;
        };
        expect("port", c.port);
        expect("database", c.database);
        expect("uid", c.uid);
        expect("pwd", c.pwd);
    }
}

// Each MySQL form must come back aimed at the MariaDB driver with charset utf8mb4 and no_cache 1.
TEST(ConnectionRoute, MySqlStringsGoToMariaDbStreamingInUtf8mb4) {
    const char *strings[] = {
        "server=localhost;port=3306;database=;uid=;pwd=;option=16386;driver={mysql}",
        "server=127.0.0.1;port=3306;database=test;uid=test;pwd={a;b};option=16386;driver={MySQL ODBC 5.1 Driver}",
        "driver={MySQL ODBC 8.0 Unicode Driver};server=h;database=d",
    };
    for (const char *s : strings) {
        SCOPED_TRACE(s);
        const Route r = db::route(s);
        EXPECT_EQ(r.kind, Route::Odbc);
        EXPECT_EQ(r.dialect, Dialect::MySql);
        const auto o = odbcOf(r);
        EXPECT_TRUE(o.value("driver").value_or("").contains("MariaDB", Qt::CaseInsensitive) ||
                    o.value("driver").value_or("").endsWith("libmaodbc.so"))
            << r.odbcString.toStdString();
        EXPECT_EQ(o.value("charset"), QString("utf8mb4"));
        EXPECT_EQ(o.value("no_cache"), QString("1"));
        // A missing option reads as 0, so the third string, which has none, shows the route adds
        // the 1048576 and 2 bits itself.
        const qulonglong option = o.value("option").value_or("0").toULongLong();
        EXPECT_TRUE(option & 1048576) << option;
        EXPECT_TRUE(option & 2) << option;
    }
    // The dialog's own option bits survive, and values keep their text.
    const auto o = odbcOf(db::route(
        "server=localhost;port=3306;database=测试;uid=u;pwd={a;b};option=16386;driver={mysql}"));
    EXPECT_TRUE(o.value("option").value_or("0").toULongLong() & 16384);
    EXPECT_EQ(o.value("pwd"), QString("a;b"));
    EXPECT_EQ(o.value("database"), QString("测试"));
    EXPECT_EQ(o.value("port"), QString("3306"));
    EXPECT_EQ(o.value("server"), QString("localhost"));
}

// Strings outside the single-file, SQL Server and MySQL forms pass through character for character
// with the generic dialect, trailing ";" included.
TEST(ConnectionRoute, DataSourcesAndOtherStringsGoToUnixOdbcAsTheyStand) {
    const char *strings[] = {
        "dsn=dsnname;database=database;uid=sa;pwd=;",
        "dsn=test",
        "Driver=SQLite3;Database=/tmp/x.db",
        "FILEDSN=/tmp/x.dsn",
    };
    for (const char *s : strings) {
        SCOPED_TRACE(s);
        const Route r = db::route(s);
        EXPECT_EQ(r.kind, Route::Odbc);
        EXPECT_EQ(r.dialect, Dialect::Generic);
        EXPECT_EQ(r.odbcString, QString(s));
    }
}

// The outcome depends on the machine: with a matching ODBC driver installed the route must yield
// an ODBC string with a driver key; without one the error must name the missing driver and echo
// the Provider value.
TEST(ConnectionRoute, Db2AndOracleWithoutTheirDriverNameWhatIsMissing) {
    const struct {
        const char *text;
        const char *names;
    } cases[] = {
        {"Provider=DB2OLEDB;Network Transport Library=TCPIP;Network Address=127.0.0.1;Package "
         "Collection=MyPackage;Host CCSID=1142;Initial Catalog=MyDB;User ID=User Id;Password=",
         "DB2"},
        {"Provider=OraOLEDB.Oracle;Data Source=orcl;User Id=scott;Password=tiger;", "Oracle"},
        {"Provider=msdaora;Data Source=orcl;User Id=scott;Password=tiger;", "Oracle"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            const Route r = db::route(c.text);
            // A machine with the driver installed gets a translated ODBC string instead.
            EXPECT_EQ(r.kind, Route::Odbc);
            EXPECT_TRUE(odbcOf(r).contains("driver"));
        } catch (const DbError &e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("没有安装 ") + c.names + QStringLiteral(" 的 ODBC 驱动程序")))
                << e.description().toStdString();
            // The provider is read back with the same parser, so the expected text keeps the
            // spelling and case used in the string.
            const QString provider = db::ConnectionString::parse(c.text).value("provider").value();
            EXPECT_TRUE(e.description().contains("Provider=" + provider))
                << e.description().toStdString();
        }
    }
}

TEST(ConnectionRoute, UnknownProviderAndBadSyntaxAreRefused) {
    // An unknown provider and an unclosed brace both fail at routing rather than yielding a
    // string.
    EXPECT_THROW(db::route("Provider=SomethingElse.1;Data Source=x"), DbError);
    EXPECT_THROW(db::route("server=h;pwd={x;uid=u"), DbError);
}

TEST(ConnectionRoute, OverlongStringsAreRefusedNeverCut) {
    // A driver takes at most 32,767 characters; a longer string was cut to its length modulo 65,536.
    const QString head = QStringLiteral("DSN=qm_none;Description=");
    // 32767 sits at the limit and 32768 just past it; 65556 modulo 65,536 is 20, shorter than the
    // 24-character head; 200000 is far beyond.
    for (const qsizetype length : {qsizetype(32767), qsizetype(32768), qsizetype(65556), qsizetype(200000)}) {
        // Padding with "x" makes the string exactly length characters, as asserted next.
        const QString text = head + QString(length - head.size(), QLatin1Char('x'));
        ASSERT_EQ(text.size(), length);
        // Lengths up to db::kMaxConnectionStringLength must route; longer ones must throw with a
        // message naming the exact length.
        if (length <= db::kMaxConnectionStringLength) {
            EXPECT_NO_THROW(db::route(text)) << length;
            continue;
        }
        try {
            db::route(text);
            ADD_FAILURE() << length << " was accepted";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("连接字符串太长"))) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QString::number(length))) << e.description().toStdString();
        }
    }
}
