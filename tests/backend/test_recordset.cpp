// Connection and Recordset on every backend: schema rowset, Execute, paging, values as text.
#include "BackendTest.h"
#include "base/DbError.h"
#include <QMap>

using namespace testing_support;
using db::Recordset;

namespace {

// Fixture that runs each test once per backend through QM_BACKEND_SUITE at the end of the file;
// its two helpers build and compare lists of ID strings.
class RecordsetTest : public BackendTest {
protected:
    // IDs read from the current row to EOF.
    QStringList readIds(Recordset &rs, int idCol = 0) {
        QStringList ids;
        // Reads column idCol of each row and moves on until EOF, so the recordset is always left
        // at EOF; tests then check IsEOF or call MoveFirst to read again.
        while (!rs.IsEOF()) {
            ids << rs.text(idCol);
            rs.MoveNext();
        }
        return ids;
    }
    static QStringList range(int from, int to) {
        QStringList l;
        // Counts up or down depending on which bound is larger, both ends included: range(3, 1)
        // gives "3", "2", "1", and range(5, 5) gives just "5".
        for (int i = from; from <= to ? i <= to : i >= to; from <= to ? ++i : --i)
            l << QString::number(i);
        return l;
    }
};

TEST_P(RecordsetTest, EmptyResultHasNoPagesAndIsBothBofAndEof) {
    makeNumbered("t", 0);
    Recordset rs;
    rs.Open("select * from t order by 1 desc", conn, db::adOpenKeyset, db::adLockReadOnly);
    // The field list comes from the statement even when it returns no rows.
    EXPECT_EQ(rs.FieldCount(), 3);
    EXPECT_EQ(rs.FieldName(1).toUpper(), "NAME");
    EXPECT_EQ(rs.RecordCount(), 0);
    rs.setPageSize(10);
    // With no rows there are no pages, whatever the page size.
    EXPECT_EQ(rs.PageCount(), 0);
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_TRUE(rs.IsBOF());
    // At EOF on an empty result, both moving and reading a value throw instead of returning
    // nothing.
    EXPECT_THROW(rs.MoveNext(), db::DbError);
    EXPECT_THROW(rs.value(0), db::DbError);
}

// Rows are read only: asking for another lock is refused, and the open recordset stays as it was.
TEST_P(RecordsetTest, LockOtherThanReadOnlyIsRefused) {
    makeNumbered("t", 1);
    Recordset rs;
    rs.Open("select ID from t", conn);
    const int adLockOptimistic = 3;
    EXPECT_THROW(rs.Open("select ID from t", conn, db::adOpenKeyset, adLockOptimistic), db::DbError);
    // The refused second Open leaves the first result open on its first row, so ID 1 can still be
    // read.
    EXPECT_EQ(rs.text(0), "1");
}

TEST_P(RecordsetTest, PagesOfATable) {
    makeNumbered("t", 23);
    Recordset rs;
    rs.Open("select * from t order by 1 desc", conn);
    EXPECT_EQ(rs.RecordCount(), 23);
    rs.setPageSize(10);
    EXPECT_EQ(rs.PageSize(), 10);
    // 23 rows at 10 per page round up to 3 pages: 10, 10 and 3.
    EXPECT_EQ(rs.PageCount(), 3);
    EXPECT_FALSE(rs.IsBOF());
    EXPECT_EQ(rs.text(0), "23");

    rs.setAbsolutePage(3);                       // the last page: three rows, then EOF
    EXPECT_EQ(rs.AbsolutePage(), 3);
    EXPECT_FALSE(rs.IsBOF());
    // Page 3 starts at row 21 of the descending order, so it holds IDs 3, 2, 1.
    EXPECT_EQ(readIds(rs), range(3, 1));
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_FALSE(rs.IsBOF());

    rs.setAbsolutePage(2);                       // MoveNext goes on past the page to the end
    // Page 2 starts at row 11; in descending order that is ID 13, and readIds goes on to ID 1
    // without stopping at the page end.
    EXPECT_EQ(rs.text(0), "13");
    EXPECT_EQ(readIds(rs), range(13, 1));

    rs.MoveFirst();
    EXPECT_EQ(rs.text(0), "23");
    // After MoveFirst the current page is recomputed from the first row.
    EXPECT_EQ(rs.AbsolutePage(), 1);

    rs.setAbsolutePage(4);                       // past the last page
    // A page beyond the last does not throw; it leaves the recordset at EOF.
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_THROW(rs.setPageSize(0), db::DbError);
    EXPECT_THROW(rs.setAbsolutePage(0), db::DbError);
    // The refused page size of 0 keeps the earlier size of 10.
    EXPECT_EQ(rs.PageSize(), 10);
}

TEST_P(RecordsetTest, PageSizeOfExactMultiple) {
    makeNumbered("t", 20);
    Recordset rs;
    rs.Open("select ID from t order by ID", conn);
    rs.setPageSize(5);
    // 20 rows in pages of 5 divide exactly, so no partial page is added and the last page is full.
    EXPECT_EQ(rs.PageCount(), 4);
    rs.setAbsolutePage(4);
    EXPECT_EQ(readIds(rs), range(16, 20));
}

// Far jumps, jumps back, and a read through the whole result past any window the layer reads in.
TEST_P(RecordsetTest, LongResultReadAcrossWindows) {
    makeNumbered("t", 1200);
    Recordset rs;
    rs.Open("select ID, NAME from t order by ID", conn);
    rs.setPageSize(10);
    EXPECT_EQ(rs.PageCount(), 120);
    // Page 100 of size 10 starts at row 991, so the first ID read is 991; page 3 then jumps back
    // to row 21.
    rs.setAbsolutePage(100);
    EXPECT_EQ(rs.text(0), "991");
    rs.setAbsolutePage(3);
    EXPECT_EQ(rs.text(0), "21");
    rs.setAbsolutePage(120);
    EXPECT_EQ(readIds(rs), range(1191, 1200));
    rs.MoveFirst();
    // Reading all 1200 rows from the start must cross every window the layer reads in, with no gap
    // or repeat.
    EXPECT_EQ(readIds(rs), range(1, 1200));
    EXPECT_TRUE(rs.IsEOF());
}

// Statements of many shapes count and page alike, wrapped by the database or streamed.
TEST_P(RecordsetTest, CountAndPositionForStatementShapes) {
    makeNumbered("t", 30);
    exec("CREATE TABLE u (ID INTEGER, NAME VARCHAR(10))");
    exec("INSERT INTO u VALUES (100, 'x')");
    exec("INSERT INTO u VALUES (101, NULL)");
    // Only these dialects accept LIMIT and OFFSET, so the cases marked needsLimit are skipped on
    // any other backend.
    const bool limitSyntax = backend().dialect == db::Dialect::SingleFile || backend().dialect == db::Dialect::MySql
                             || backend().dialect == db::Dialect::Sqlite || backend().dialect == db::Dialect::PostgreSql;
    struct Case {
        QString sql;
        QStringList ids;
        bool needsLimit;
    };
    // The LIKE case matches n1 and n10 to n19, giving 11 IDs; the union and the quoted 'it''s'
    // cases check that set operations and escaped quotes are counted like plain selects.
    const QList<Case> cases = {
        {"select ID from t where ID > 20 order by ID", range(21, 30), false},
        {"  select ID from t order by ID desc ;  -- trailing comment", range(30, 1), false},
        {"select ID from t /* the order */ order by ID", range(1, 30), false},
        {"select ID from t where NAME like 'n1%' order by ID", QStringList{"1"} + range(10, 19), false},
        {"select ID from t where ID <= 3 union select ID from u order by 1", QStringList{"1", "2", "3", "100", "101"}, false},
        {"select ID from (select ID from t where ID between 5 and 9) s order by ID", range(5, 9), false},
        {"with c as (select ID from t where ID > 27) select ID from c order by ID", range(28, 30), false},
        {"select count(*) from t", QStringList{"30"}, false},
        {"select ID from t order by ID limit 7", range(1, 7), true},
        {"select ID from t order by ID limit 4 offset 10", range(11, 14), true},
        {"select ID from t where NAME = 'it''s' order by ID", {}, false},
    };
    for (const Case &c : cases) {
        if (c.needsLimit && !limitSyntax)
            continue;
        SCOPED_TRACE(c.sql.toStdString());
        Recordset rs;
        rs.Open(c.sql, conn);
        EXPECT_EQ(rs.FieldCount(), 1);
        EXPECT_EQ(rs.RecordCount(), c.ids.size());
        rs.setPageSize(3);
        // (size + 2) / 3 rounds up: 11 IDs give 4 pages, 1 ID gives 1, and none gives 0.
        EXPECT_EQ(rs.PageCount(), (c.ids.size() + 2) / 3);
        if (rs.PageCount() > 1) {
            rs.setAbsolutePage(2);
            // Page 2 starts at the fourth row, so the rest of the list from index 3 must follow.
            EXPECT_EQ(readIds(rs), c.ids.mid(3));
        }
        rs.MoveFirst();
        EXPECT_EQ(readIds(rs), c.ids);
    }
}

TEST_P(RecordsetTest, FieldNamesComeFromTheStatement) {
    makeNumbered("t", 3);
    Recordset rs;
    // Aliases are kept exactly as written, in lower case.
    rs.Open("select NAME as who, ID * 2 as twice from t order by ID", conn);
    ASSERT_EQ(rs.FieldCount(), 2);
    EXPECT_EQ(rs.FieldName(0), "who");
    EXPECT_EQ(rs.FieldName(1), "twice");
    rs.setPageSize(2);
    // Three rows in pages of 2 put row 3 alone on page 2, so twice is 3 * 2 = 6 and the name is
    // n3.
    rs.setAbsolutePage(2);
    EXPECT_EQ(rs.FieldName(0), "who");
    EXPECT_EQ(rs.text(1), "6");
    // Looking up by name ignores case: "WHO" finds the column named who.
    EXPECT_EQ(rs.value("WHO"), "n3");
    EXPECT_THROW(rs.FieldName(2), db::DbError);
}

TEST_P(RecordsetTest, ChineseNamesAndDataRoundTrip) {
    exec(QStringLiteral("CREATE TABLE %1 (%2 INTEGER, %3 VARCHAR(20))").arg(q("学生表"), q("编号"), q("姓名")));
    exec(QStringLiteral("INSERT INTO %1 VALUES (1, '张三')").arg(q("学生表")));
    exec(QStringLiteral("INSERT INTO %1 VALUES (2, '李四（测试）')").arg(q("学生表")));
    Recordset rs;
    // q() quotes the Chinese identifiers; descending order puts ID 2 first, so its full-width
    // brackets are read before the second name.
    rs.Open(QStringLiteral("select * from %1 order by 1 desc").arg(q("学生表")), conn);
    EXPECT_EQ(rs.FieldName(0), "编号");
    EXPECT_EQ(rs.FieldName(1), "姓名");
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.text(1), "李四（测试）");
    rs.MoveNext();
    EXPECT_EQ(rs.text(1), "张三");
    EXPECT_TRUE(conn.GetTableNames().contains("学生表"));
}

TEST_P(RecordsetTest, ValuesInTheirNaturalTextForm) {
    exec("CREATE TABLE v (ID INTEGER, I INTEGER, R DOUBLE PRECISION, S VARCHAR(20), D DATE)");
    exec("INSERT INTO v VALUES (1, 42, 12.5, 'text', '2024-01-02')");
    exec("INSERT INTO v VALUES (2, -7, 30.0, '', NULL)");
    exec("INSERT INTO v VALUES (3, 0, 0.1, NULL, NULL)");
    exec("INSERT INTO v VALUES (4, 2147483647, -2.25, ' padded ', NULL)");
    Recordset rs;
    rs.Open("select I, R, S, D from v order by ID", conn);
    struct Expect {
        db::Value i, r, s, d;
    };
    const QList<Expect> rows = {
        {"42", "12.5", "text", "2024-01-02"},
        {"-7", "30", "", std::nullopt},
        {"0", "0.1", std::nullopt, std::nullopt},
        {"2147483647", "-2.25", " padded ", std::nullopt},
    };
    for (const Expect &e : rows) {
        ASSERT_FALSE(rs.IsEOF());
        EXPECT_EQ(rs.value(0), e.i);
        EXPECT_EQ(rs.value(1), e.r);
        EXPECT_EQ(rs.value(2), e.s);   // NULL stays distinct from empty text
        EXPECT_EQ(rs.value(3), e.d);
        // text() shows NULL as an empty string, so it cannot tell NULL from '' the way value()
        // does.
        EXPECT_EQ(rs.text(3), e.d.value_or(QString()));
        rs.MoveNext();
    }
    EXPECT_TRUE(rs.IsEOF());
}

TEST_P(RecordsetTest, BinaryAsUpperCaseHex) {
    const bool pg = backend().dialect == db::Dialect::PostgreSql;
    const QString type = backend().dialect == db::Dialect::SqlServer ? "VARBINARY(10)" : pg ? "BYTEA" : "BLOB";
    exec(QStringLiteral("CREATE TABLE b (ID INTEGER, B %1)").arg(type));
    // PostgreSQL takes its \x form and the others X'..'; the mixed-case 1a is written on purpose.
    exec(pg ? "INSERT INTO b VALUES (1, '\\x00FF1a')" : "INSERT INTO b VALUES (1, X'00FF1a')");
    Recordset rs;
    rs.Open("select B from b", conn);
    // Binary values are read back as hex in upper case, so 1a comes back as 1A.
    EXPECT_EQ(rs.value(0), "00FF1A");
}

TEST_P(RecordsetTest, ExecuteListsFieldsAndRunsStatements) {
    makeNumbered("t", 2);
    auto rs = conn.Execute("select * from t");
    ASSERT_EQ(rs->FieldCount(), 3);
    EXPECT_EQ(rs->FieldName(0).toUpper(), "ID");
    EXPECT_EQ(rs->FieldName(2).toUpper(), "SCORE");
    rs.reset();

    auto ins = conn.Execute("insert into t (ID, NAME) values (3, 'c')");
    // A statement that returns no rows still gives a recordset, with zero fields and already at
    // EOF.
    EXPECT_EQ(ins->FieldCount(), 0);
    EXPECT_TRUE(ins->IsEOF());
    Recordset check;
    check.Open("select * from t", conn);
    EXPECT_EQ(check.RecordCount(), 3);

    try {
        conn.Execute("select * from no_such_table_here");
        ADD_FAILURE() << "no error";
    } catch (const db::DbError &e) {
        // The error description names the missing table, matched regardless of case.
        EXPECT_TRUE(e.description().contains("no_such_table_here", Qt::CaseInsensitive)) << e.description().toStdString();
    }
    // Opening a statement the database rejects throws as well.
    EXPECT_THROW(check.Open("select * from no_such_table_here order by 1", conn), db::DbError);
}

// Batches are the server's matter on the others.
class SingleFileRecordsetTest : public RecordsetTest {};
QM_SINGLE_FILE_SUITE(SingleFileRecordsetTest);

// A batch gives its first row set, and every statement in it runs.
TEST_P(SingleFileRecordsetTest, BatchGivesItsFirstRowSet) {
    makeNumbered("t", 2);
    // Two rows plus IDs 10 and 11 make a count of 4, proving the statements after the first row
    // set also ran, while the first select still gives ID 1 as its first row.
    auto rs = conn.Execute("insert into t (ID) values (10); select ID from t order by ID; "
                           "insert into t (ID) values (11); select 'second'");
    ASSERT_EQ(rs->FieldCount(), 1);
    EXPECT_EQ(rs->text(0), "1");
    rs.reset();
    Recordset check;
    check.Open("select count(*) from t", conn);
    EXPECT_EQ(check.text(0), "4");
    // The first delete removes IDs 10 and 11 and the second removes ID 1; the expected 1 is the
    // count of the last statement only.
    EXPECT_EQ(conn.driver().execute("delete from t where ID > 9; delete from t where ID = 1"), 1);
    // A batch of nothing but a comment has no statement to run and is refused.
    EXPECT_THROW(conn.Execute("  -- nothing but a comment\r\n"), db::DbError);
}

TEST_P(RecordsetTest, SchemaRowsetListsTablesViewsAndSystemTables) {
    makeNumbered("alpha", 1);
    exec("CREATE VIEW beta AS SELECT ID FROM alpha");
    auto rs = conn.OpenSchema(db::adSchemaTables);
    rs->MoveFirst();
    QMap<QString, QString> types;
    QStringList order;
    while (!rs->IsEOF()) {
        // value() returns an optional, so a NULL name or type is stored as an empty string.
        types[rs->value("TABLE_NAME").value_or("")] = rs->value("TABLE_TYPE").value_or("");
        order << rs->value("TABLE_NAME").value_or("");
        rs->MoveNext();
    }
    EXPECT_EQ(types.value("alpha"), "TABLE");
    EXPECT_EQ(types.value("beta"), "VIEW");
    if (backend().singleFile) {
        // Only the single-file backend lists its own system table, and there tables come in
        // creation order.
        EXPECT_EQ(types.value("MSysDbPassword"), "SYSTEM TABLE");
        EXPECT_LT(order.indexOf("alpha"), order.indexOf("beta"));
    }
    // GetTableNames leaves system tables out unless passed true.
    EXPECT_EQ(conn.GetTableNames(), (QStringList{"alpha", "beta"}));
    if (backend().singleFile) {
        EXPECT_TRUE(conn.GetTableNames(true).contains("MSysDbPassword"));
    }
    // A schema kind other than tables is refused.
    EXPECT_THROW(conn.OpenSchema(4), db::DbError);
}

TEST_P(RecordsetTest, GetTableNamesOpensTheConnection) {
    makeNumbered("gamma", 1);
    db::Connection other;
    other.setConnectionString(fresh.connectionString);
    EXPECT_FALSE(other.IsOpen());
    // GetTableNames on a connection that only has a connection string opens it first.
    EXPECT_EQ(other.GetTableNames(), QStringList{"gamma"});
    EXPECT_TRUE(other.IsOpen());
}

TEST_P(RecordsetTest, QuotesOnlyWhenNeeded) {
    // Identifiers of letters, digits and underscores, Chinese letters included, are returned
    // unquoted.
    EXPECT_EQ(conn.quoteIfNeeded("plain_1"), "plain_1");
    EXPECT_EQ(conn.quoteIfNeeded("名字"), "名字");
    const QString spaced = conn.quoteIfNeeded("two words");
    EXPECT_NE(spaced, "two words");
    // The bracket in odd]name must survive quoting, since FieldName later reads it back unchanged.
    exec(QStringLiteral("CREATE TABLE %1 (%2 INTEGER)").arg(spaced, conn.quoteIfNeeded("odd]name")));
    exec(QStringLiteral("INSERT INTO %1 VALUES (5)").arg(spaced));
    Recordset rs;
    rs.Open(QStringLiteral("select * from %1").arg(spaced), conn);
    EXPECT_EQ(rs.FieldName(0), "odd]name");
    EXPECT_EQ(rs.text(0), "5");
    // A leading digit or an empty string is not a plain identifier.
    EXPECT_FALSE(db::Connection::isPlainIdentifier("1abc"));
    EXPECT_FALSE(db::Connection::isPlainIdentifier(""));
}

} // namespace

QM_BACKEND_SUITE(RecordsetTest);
