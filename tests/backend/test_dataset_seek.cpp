// The assistant's datasets on long results: the first rows come before the count, which runs on a
// connection of its own, and blocks deep down are found by seeking on the key or rowid from the
// nearest block already read (or from the end), not by skipping every row before them. Asserted
// on the statements the dataset's driver received, on every backend.
#include "BackendTest.h"
#include "data/ConnectionPool.h"
#include "data/Dataset.h"
#include "support/SecondProcess.h"
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace testing_support;

namespace {

class DatasetSeekTest : public StatementLogTest {
protected:
    // The most rows any statement received skipped (its OFFSET).
    qint64 largestSkip() const {
        static const QRegularExpression offset(QStringLiteral("OFFSET\\s+(\\d+)"), QRegularExpression::CaseInsensitiveOption);
        qint64 most = 0;
        for (const QString &s : ran)
            for (auto it = offset.globalMatch(s); it.hasNext();)
                most = qMax(most, it.next().captured(1).toLongLong());
        return most;
    }
    QStringList idsThroughAnotherConnection(const QString &sql) {
        db::Connection other;
        other.Open(fresh.connectionString);
        db::Recordset rs;
        rs.Open(sql, other);
        QStringList ids;
        for (; !rs.IsEOF(); rs.MoveNext())
            ids << rs.text(0);
        return ids;
    }

};

TEST_P(DatasetSeekTest, FirstRowsComeBeforeTheCount) {
    makeNumbered("t", 1000);
    ran.clear();
    db::TableDataset t;
    t.setConnection(&conn);
    t.setCommandText(q("t"));
    t.Open();
    // The count is not asked on this connection, before or after the first block.
    const auto counts = [&] { return ran.filter(QRegularExpression("count\\s*\\(", QRegularExpression::CaseInsensitiveOption)); };
    EXPECT_EQ(counts(), QStringList()) << ran.join("\n").toStdString();
    EXPECT_FALSE(t.countKnown());
    EXPECT_EQ(t.rowsKnown(), 200);
    EXPECT_EQ(t.value(199, 0), "200");

    QSignalSpy counted(&t, &db::Dataset::countChanged);
    ASSERT_TRUE(counted.wait(20000));
    EXPECT_TRUE(t.countKnown());
    EXPECT_EQ(t.rowsKnown(), 1000);
    EXPECT_EQ(t.RecordCount(), 1000);
    EXPECT_EQ(counts(), QStringList()) << ran.join("\n").toStdString();

    // A row past those read so far waits for the count rather than saying it is not there.
    db::TableDataset again;
    again.setConnection(&conn);
    again.setCommandText(q("t"));
    again.Open();
    EXPECT_EQ(again.value(999, 0), "1000");
    EXPECT_EQ(again.RecordCount(), 1000);
}

// The count starts once the first rows are in place; an open closed or replaced before that
// never counts at all, and so never takes a connection of its own.
TEST_P(DatasetSeekTest, ACountIsNotStartedForAnOpenAlreadyGone) {
    makeNumbered("t", 1000);
    db::pool::clear();
    db::TableDataset t;
    t.setConnection(&conn);
    t.setCommandText(q("t"));
    t.Open();
    t.Open();   // replaced before the window could show it
    t.Close();
    QTest::qWait(300);
    EXPECT_EQ(db::pool::idleCount(), 0);

    // Waiting for it starts it, with or without a turn of the event loop.
    t.Open();
    EXPECT_EQ(t.RecordCount(), 1000);
    EXPECT_EQ(db::pool::idleCount(), conn.driver().readOnly() ? 0 : 1);
}

TEST_P(DatasetSeekTest, DeepBlocksAreFoundBySeekingNotBySkipping) {
    makeNumbered("t", 2000);
    // A key of two columns whose first one repeats: seeking must cross from one value of A to the
    // next. SQLite reads a table by its rowid, so there the table has none.
    exec("CREATE TABLE " + q("k") + " (A INTEGER NOT NULL, B INTEGER NOT NULL, NAME VARCHAR(40), PRIMARY KEY (A, B))"
         + (backend().dialect == db::Dialect::SingleFile ? " WITHOUT ROWID" : ""));
    for (int from = 0; from < 2000; from += 500) {
        QStringList values;
        for (int i = from; i < from + 500; ++i)
            values << QStringLiteral("(%1, %2, 'k%2')").arg(i % 3).arg(i);
        exec("INSERT INTO " + q("k") + " (A, B, NAME) VALUES " + values.join(", "));
    }
    struct Case {
        const char *what;
        QString table;       // the table dataset's, when there is no statement
        QString statement;   // of a query dataset
        int column;          // that singles a row out
        QString expected;    // its values in order, through another connection
    } cases[] = {
        {"table", q("t"), {}, 0, "select ID from " + q("t") + " order by ID"},
        {"search", {}, "select * from " + q("t") + " where NAME like '%1%' or NAME like '%5%'", 0,
         "select ID from " + q("t") + " where NAME like '%1%' or NAME like '%5%' order by ID"},
        {"two-column key", q("k"), {}, 1, "select B from " + q("k") + " order by A, B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList ids = idsThroughAnotherConnection(c.expected);
        db::TableDataset table;
        db::QueryDataset query;
        db::Dataset &ds = c.statement.isEmpty() ? static_cast<db::Dataset &>(table) : query;
        ds.setConnection(&conn);
        table.setCommandText(c.table);
        query.SQL() << c.statement;
        ds.Open();
        ASSERT_EQ(ds.RecordCount(), ids.size());
        ran.clear();
        // The last row, then up from it, then far in the middle, then down again.
        const qint64 n = ids.size();
        QList<qint64> rows = {n - 1, n - 201, n / 2, 250, n - 450, 5};
        for (qint64 r : rows)
            EXPECT_EQ(ds.value(r, c.column), ids[r]) << "row " << r;
        // Each block once, and no statement skipping more than a few blocks.
        const int statements = int(ran.size());
        for (qint64 r = 0; r < n; ++r)
            ASSERT_EQ(ds.value(r, c.column), ids[r]) << "row " << r;
        EXPECT_LE(statements, rows.size());
        EXPECT_LE(largestSkip(), 400) << ran.join("\n").toStdString();
        // A seek over two columns starts at the anchor's first column, so that the key's index
        // is read from there rather than every row after the anchor gathered and sorted.
        for (const QString &s : std::as_const(ran)) {
            if (s.contains(" OR ")) {
                EXPECT_TRUE(s.contains(QRegularExpression("\\b[Aa] [<>]= \\?"))) << s.toStdString();
            }
        }
    }
}

// What a dataset knows of its table (key, columns, SQLite's rowid) is the table's at this open,
// though the pooled connection under it has served earlier opens: another program rebuilds the
// table between two opens, its key moved to another column and the old key's values repeated.
// Read by the old key, blocks would lose or repeat rows, and an edit would match three rows.
TEST_P(DatasetSeekTest, AnotherProgramChangesTheTableBetweenOpens) {
    makeNumbered("t", 450);
    db::TableDataset ds;
    ds.setConnection(&conn);
    ds.setCommandText(q("t"));
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 450);
    EXPECT_EQ(ds.value(449, 0), "450");
    EXPECT_EQ(ds.value(249, 0), "250");
    ds.updateRow(10, {QString("11"), QString("eleven"), QString("16.5")});
    ds.Close();

    QStringList values;
    for (int i = 1; i <= 450; ++i)
        values << QStringLiteral("(%1, 'c%2', 'n%3')").arg(i / 3).arg(i, 4, 10, QLatin1Char('0')).arg(i);
    SecondProcess other({"exec", fresh.connectionString, "DROP TABLE " + q("t"),
                         "CREATE TABLE " + q("t") + " (ID INTEGER NOT NULL, CODE VARCHAR(20) NOT NULL PRIMARY KEY, NOTE VARCHAR(40))",
                         "INSERT INTO " + q("t") + " (ID, CODE, NOTE) VALUES " + values.join(", ")});
    ASSERT_TRUE(other.started());
    ASSERT_EQ(other.finish(), 0) << other.lines().join('\n').toStdString();

    ds.Open();
    EXPECT_EQ(ds.GetFieldNames().join(",").toLower(), "id,code,note");
    ASSERT_EQ(ds.RecordCount(), 450);
    const QStringList codes = idsThroughAnotherConnection("select CODE from " + q("t") + " order by CODE");
    for (qint64 r : {449, 249, 225, 10, 300})
        EXPECT_EQ(ds.value(r, 1), codes[r]) << "row " << r;
    QStringList read;
    for (qint64 r = 0; r < 450; ++r)
        read << ds.value(r, 1).value_or("NULL");
    EXPECT_EQ(read, codes);

    // Rows 299..301 share ID 100: the edit and the delete find theirs by CODE.
    ASSERT_EQ(ds.value(300, 1), "c0301");
    ds.updateRow(300, {QString("100"), QString("c0301"), QString("changed")});
    EXPECT_EQ(ds.value(300, 2), "changed");
    ds.deleteRow(301);
    EXPECT_EQ(idsThroughAnotherConnection("select CODE from " + q("t") + " where NOTE = 'changed'"), QStringList{"c0301"});
    EXPECT_EQ(idsThroughAnotherConnection("select CODE from " + q("t") + " where ID = 100 order by CODE"),
              (QStringList{"c0300", "c0301"}));
    EXPECT_EQ(scalar("select count(*) from " + q("t")), "449");
}

} // namespace

QM_BACKEND_SUITE(DatasetSeekTest);
