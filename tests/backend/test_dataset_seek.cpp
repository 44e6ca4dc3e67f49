// The assistant's datasets on long results: the first rows come before the count, which runs on a
// connection of its own, and blocks deep down are found by seeking on the key or rowid from the
// nearest block already read (or from the end), not by skipping every row before them. Asserted
// on the statements the dataset's driver received, on every backend.
#include "BackendTest.h"
#include "data/Dataset.h"
#include <QRegularExpression>
#include <QSignalSpy>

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

TEST_P(DatasetSeekTest, DeepBlocksAreFoundBySeekingNotBySkipping) {
    makeNumbered("t", 2000);
    struct Case {
        const char *what;
        QString statement;   // empty: the table dataset
        QString expected;    // ids in order, through another connection
    } cases[] = {
        {"table", {}, "select ID from " + q("t") + " order by ID"},
        {"search", "select * from " + q("t") + " where NAME like '%1%' or NAME like '%5%'",
         "select ID from " + q("t") + " where NAME like '%1%' or NAME like '%5%' order by ID"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList ids = idsThroughAnotherConnection(c.expected);
        db::TableDataset table;
        db::QueryDataset query;
        db::Dataset &ds = c.statement.isEmpty() ? static_cast<db::Dataset &>(table) : query;
        ds.setConnection(&conn);
        table.setCommandText(q("t"));
        query.SQL() << c.statement;
        ds.Open();
        ASSERT_EQ(ds.RecordCount(), ids.size());
        ran.clear();
        // The last row, then up from it, then far in the middle, then down again.
        const qint64 n = ids.size();
        QList<qint64> rows = {n - 1, n - 201, n / 2, 250, n - 450, 5};
        for (qint64 r : rows)
            EXPECT_EQ(ds.value(r, 0), ids[r]) << "row " << r;
        // Each block once, and no statement skipping more than a few blocks.
        const int statements = int(ran.size());
        for (qint64 r = 0; r < n; ++r)
            ASSERT_EQ(ds.value(r, 0), ids[r]) << "row " << r;
        EXPECT_LE(statements, rows.size());
        EXPECT_LE(largestSkip(), 400) << ran.join("\n").toStdString();
    }
}

} // namespace

QM_BACKEND_SUITE(DatasetSeekTest);
