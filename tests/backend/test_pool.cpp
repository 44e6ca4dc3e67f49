// Connections kept between actions: reused by connection string, never in a state another action
// could trip over, and never holding a single-file database that is to be replaced.
#include "BackendTest.h"
#include "data/ConnectionPool.h"
#include "file/SingleFileDb.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>

using namespace testing_support;

namespace {

// Descriptors this process holds on a file.
int openDescriptors(const QString &path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    int n = 0;
    const QDir fds("/proc/self/fd");
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        n += QFile::symLinkTarget(fds.filePath(fd)) == target ? 1 : 0;
    return n;
}

class PoolTest : public BackendTest {
protected:
    void SetUp() override {
        db::pool::clear();
        db::pool::setIdleMilliseconds(60000);
        BackendTest::SetUp();
    }
    void TearDown() override {
        BackendTest::TearDown();
        db::pool::clear();
        db::pool::setIdleMilliseconds(15000);
    }
    QString filePath() const { return db::route(fresh.connectionString).path; }
};

TEST_P(PoolTest, AClosedConnectionServesTheNextOpenOfTheSameString) {
    makeNumbered("t", 3);
    db::Driver *first = &conn.driver();
    conn.Close();
    EXPECT_EQ(db::pool::idleCount(), 1);
    conn.Open(fresh.connectionString);
    EXPECT_EQ(&conn.driver(), first);
    EXPECT_EQ(db::pool::idleCount(), 0);

    // A connection left inside a transaction is closed, not kept: the next action starts clean.
    conn.driver().begin();
    exec("INSERT INTO t (ID, NAME) VALUES (4, 'left open')");
    conn.Close();
    EXPECT_EQ(db::pool::idleCount(), 0);
    conn.Open(fresh.connectionString);
    db::Recordset rs;
    rs.Open("select count(*) from t", conn);
    EXPECT_EQ(rs.text(0), "3");
    rs.Close();

    // Idle connections are closed after the idle time.
    db::pool::setIdleMilliseconds(50);
    conn.Close();
    for (int i = 0; i < 100 && db::pool::idleCount() > 0; ++i)
        QThread::msleep(20);
    EXPECT_EQ(db::pool::idleCount(), 0);
}

// Compaction in place refuses a file this process still has open, so an idle pooled connection
// must let go of it first; afterwards the pool never hands out a handle on the old file.
TEST_P(PoolTest, PooledConnectionReleasedBeforeTheFileIsCompacted) {
    if (!backend().singleFile)
        GTEST_SKIP() << "only a single-file database is held as a file";
    makeNumbered("t", 5);
    exec("DELETE FROM t WHERE ID > 3");
    const QString path = filePath();
    conn.Close();
    ASSERT_EQ(db::pool::idleCount(), 1);
    EXPECT_GT(openDescriptors(path), 0);

    sfdb::compactInPlace(path, backend().password);
    EXPECT_EQ(db::pool::idleCount(), 0);
    // Closed, not merely set aside: nothing holds the file now. (A new connection may well sit at
    // the old one's address, so that tells nothing.)
    EXPECT_EQ(openDescriptors(path), 0);

    // The compacted file, read by a connection of its own.
    {
        db::Connection second;
        second.Open(fresh.connectionString);
        db::Recordset rs;
        rs.Open("select count(*) from t", second);
        EXPECT_EQ(rs.text(0), "3");
        rs.Close();
        // What it writes is in the file a third connection opens, not in an unlinked old one.
        second.driver().execute("INSERT INTO t (ID, NAME) VALUES (10, 'after')");
    }
    EXPECT_EQ(openDescriptors(path), 1);   // the second connection, pooled again
    conn.Open(fresh.connectionString);
    db::Recordset rs;
    rs.Open("select count(*) from t", conn);
    EXPECT_EQ(rs.text(0), "4");
    rs.Close();
    conn.Close();

    // Pooled again, and released again for the next compaction.
    ASSERT_EQ(db::pool::idleCount(), 1);
    sfdb::compactInPlace(path, backend().password);
    EXPECT_EQ(openDescriptors(path), 0);
}

// A file replaced by another program behind an idle connection is opened anew, not read through
// the connection to the old file.
TEST_P(PoolTest, ReplacedFileIsNotReadThroughAnOldConnection) {
    if (!backend().singleFile)
        GTEST_SKIP() << "only a single-file database is held as a file";
    makeNumbered("old_table", 1);
    conn.Close();
    ASSERT_EQ(db::pool::idleCount(), 1);
    const QString path = filePath();
    const QString other = path + ".other";
    sfdb::create(other, backend().password);
    {
        db::Connection c;
        c.Open(db::ConnectionString::build({{"Provider", "Microsoft.Jet.OLEDB.4.0"},
                                            {"Data Source", other},
                                            {"Jet OLEDB:Database Password", backend().password}},
                                           false));
        c.driver().execute("CREATE TABLE new_table (ID INTEGER)");
    }
    db::pool::clear();   // the connection to the other file only
    conn.Open(fresh.connectionString);
    conn.Close();
    ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    conn.Open(fresh.connectionString);
    EXPECT_EQ(conn.GetTableNames(), QStringList{"new_table"});
}

} // namespace

QM_BACKEND_SUITE(PoolTest);
