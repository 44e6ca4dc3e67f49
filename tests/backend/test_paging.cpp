// Counting and paging go to the database, and no statement runs twice for one page: asserted on
// the statements handed to the driver, on every backend.
#include "BackendTest.h"
#include "data/SqlShape.h"

using namespace testing_support;
using db::Recordset;

namespace {

class PagingTest : public StatementLogTest {
protected:

    // The page as the workbench reads it: count, page size, position, rows of one page.
    QStringList page(Recordset &rs, qint64 size, qint64 number) {
        rs.expectPage(size, number);
        const qint64 total = rs.RecordCount();
        rs.setPageSize(size);
        const qint64 pages = (total + size - 1) / size;
        if (pages > 1)
            rs.setAbsolutePage(qBound<qint64>(1, number, pages));
        QStringList ids;
        for (qint64 left = size; left > 0 && !rs.IsEOF(); --left) {
            ids << rs.text(0);
            rs.MoveNext();
        }
        return ids;
    }
    static QStringList range(int from, int to) {
        QStringList l;
        for (int i = from; from <= to ? i <= to : i >= to; from <= to ? ++i : --i)
            l << QString::number(i);
        return l;
    }
    int runs(const QString &needle) const {
        int n = 0;
        for (const QString &s : ran)
            n += s.contains(needle, Qt::CaseInsensitive) ? 1 : 0;
        return n;
    }

};

TEST_P(PagingTest, DialectComesFromTheDatabase) {
    auto &d = conn.driver();
    EXPECT_EQ(d.dialect(), backend().dialect) << d.dbms().name.toStdString();
    EXPECT_FALSE(d.dbms().name.isEmpty());
    EXPECT_GT(d.dbms().major, 0) << d.dbms().version.toStdString();
    const QSet<QString> &words = d.keywords();
    for (const char *w : {"SELECT", "FROM", "ORDER", "TABLE"})
        EXPECT_TRUE(words.contains(QLatin1String(w))) << w;
    EXPECT_FALSE(words.contains("NAME_OF_NO_KEYWORD"));
    // A name the dialect quotes survives a round trip through the database.
    exec(QStringLiteral("CREATE TABLE %1 (%2 INTEGER)").arg(q("a \"b` c]"), q("select")));
    exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (7)").arg(q("a \"b` c]"), q("select")));
    Recordset rs;
    rs.Open(QStringLiteral("select %1 from %2").arg(q("select"), q("a \"b` c]")), conn);
    EXPECT_EQ(rs.FieldName(0), "select");
    EXPECT_EQ(rs.text(0), "7");
}

TEST_P(PagingTest, MiddleAndLastPageComeFromTheServersPaging) {
    makeNumbered("t", 95);
    const QString sql = "select * from t order by 1 desc";
    struct Case {
        qint64 page;
        QStringList ids;
        QString offset;
    };
    for (const Case &c : {Case{5, range(55, 46), "OFFSET 40"}, Case{10, range(5, 1), "OFFSET 90"}}) {
        SCOPED_TRACE(c.page);
        ran.clear();
        Recordset rs;
        rs.Open(sql, conn);
        EXPECT_EQ(rs.FieldCount(), 3);
        EXPECT_EQ(page(rs, 10, c.page), c.ids);
        rs.Close();
        EXPECT_EQ(runs("count(*)"), 1) << ran.join("\n").toStdString();
        EXPECT_EQ(runs(c.offset), 1) << ran.join("\n").toStdString();
        EXPECT_EQ(ran.size(), 2) << ran.join("\n").toStdString();   // the count and the page, nothing else
        EXPECT_FALSE(ran.contains(sql));
    }
}

// SQL Server before 2012 pages by a row number over the statement's own order. No such server runs
// here, but the text is standard SQL: every database here must give the same rows for it.
TEST_P(PagingTest, RowNumberPagingGivesTheRowsOfThePage) {
    makeNumbered("t", 95);
    const auto read = [&](const QString &sql, qint64 offset, qint64 limit) {
        const QString text = db::pagedSql(db::analyseSql(sql, db::Dialect::SqlServer), db::Dialect::SqlServer, offset, limit, 10);
        auto c = conn.driver().query(text);
        EXPECT_EQ(c->columnName(c->columnCount() - 1).toUpper(), db::rowNumberColumn()) << text.toStdString();
        QStringList ids;
        while (c->next())
            ids << c->value(0).value_or(QString());
        return ids;
    };
    EXPECT_EQ(read("select ID, NAME from t order by ID desc", 40, 10), range(55, 46));
    EXPECT_EQ(read("select * from t where ID > 3 order by NAME, ID", 0, 3), (QStringList{"10", "11", "12"}));
    EXPECT_EQ(read("select ID from t order by ID desc", 90, -1), range(5, 1));
    QStringList some = read("select ID from t where ID <= 30", 20, 20);   // no order: any ten of them, once each
    EXPECT_EQ(some.size(), 10);
    some.removeDuplicates();
    EXPECT_EQ(some.size(), 10);
}

// Only a row number the page query added is dropped: a column of the statement keeps its place
// even when it bears that name.
TEST_P(PagingTest, AColumnNamedLikeTheRowNumberIsKept) {
    makeNumbered("t", 25);
    const QString sql = QStringLiteral("select ID, NAME as %1 from t order by ID").arg(db::rowNumberColumn());
    Recordset rs;
    rs.Open(sql, conn);
    ASSERT_EQ(rs.FieldCount(), 2);
    EXPECT_EQ(rs.FieldName(1).toUpper(), db::rowNumberColumn());
    EXPECT_EQ(rs.text(1), "n1");
    EXPECT_EQ(page(rs, 10, 3), range(21, 25));
}

// A statement with its own LIMIT is counted and paged as a derived table: never run bare.
TEST_P(PagingTest, StatementWithItsOwnLimitIsCountedAsADerivedTable) {
    makeNumbered("t", 60);
    ran.clear();
    const QString sql = "select ID, NAME from t order by ID limit 45";
    Recordset rs;
    rs.Open(sql, conn);
    EXPECT_EQ(rs.FieldCount(), 2);
    EXPECT_EQ(page(rs, 10, 3), range(21, 30));
    EXPECT_EQ(rs.RecordCount(), 45);
    EXPECT_EQ(runs("select count(*) from (\n" + sql + "\n)"), 1) << ran.join("\n").toStdString();
    EXPECT_EQ(runs("select * from (\n" + sql + "\n)"), 1) << ran.join("\n").toStdString();
    EXPECT_EQ(ran.size(), 2) << ran.join("\n").toStdString();

    ran.clear();
    Recordset last;
    last.Open(sql, conn);
    EXPECT_EQ(page(last, 10, 99), range(41, 45));   // beyond the end: the last page
}

// A statement no wrapping takes is read once: counting it keeps the page asked for.
TEST_P(PagingTest, StreamingFallbackRunsTheStatementOnce) {
    // Statements no derived table takes: a locking read on the servers, VALUES on SQLite (the
    // MariaDB driver gives VALUES no rows).
    if (backend().dialect == db::Dialect::Sqlite)
        GTEST_SKIP() << "the SQLite ODBC driver gives VALUES no rows";
    makeNumbered("t", 25);
    ran.clear();
    QStringList rows;
    for (int i = 1; i <= 25; ++i)
        rows << QStringLiteral("(%1)").arg(i);
    const bool sqlite = backend().dialect == db::Dialect::SingleFile || backend().dialect == db::Dialect::Sqlite;
    const QString sql = sqlite ? "values " + rows.join(", ") : "select ID from t order by ID for update";
    ASSERT_TRUE(db::derivedPagedSql(db::analyseSql(sql, backend().dialect), backend().dialect, 0, 1).isEmpty());
    struct Case {
        qint64 page;
        QStringList ids;
    };
    for (const Case &c : {Case{2, range(11, 20)}, Case{3, range(21, 25)}, Case{7, range(21, 25)}, Case{0, range(1, 10)}}) {
        SCOPED_TRACE(c.page);
        ran.clear();
        Recordset rs;
        rs.Open(sql, conn);
        EXPECT_EQ(page(rs, 10, c.page), c.ids);
        EXPECT_EQ(rs.RecordCount(), 25);
        EXPECT_EQ(ran, QStringList{sql});
    }
}

} // namespace

QM_BACKEND_SUITE(PagingTest);
