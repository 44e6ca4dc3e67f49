// A workbench page move on a big table, through the data layer as the workbench makes it (a new
// connection, the statement opened, counted, positioned, one page read), against the best
// baseline: the count and the page query on a connection that is already open. Run by hand:
//   build/bench/bench_page_move [rows]      (default 10,000,000)
// Backends: the single-file database always; MariaDB when QM_TEST_MYSQL_* is set; PostgreSQL
// through an ODBC data source when QM_TEST_PG_* is set (scripts/postgresql-test.sh).
// Goals: (a) the page move within 2x of count + page; (b) a statement with its own LIMIT within
// 1.5x of the derived-table count + page; peak memory under 64 MB above idle.
// Each case runs at least 5 times; min and median are printed.
#include "data/Connection.h"
#include "data/ConnectionPool.h"
#include "data/ConnectionString.h"
#include "base/DbError.h"
#include "data/Recordset.h"
#include "data/SqlShape.h"
#include "file/SingleFileDb.h"
#include "support/ProcessMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr qint64 kPageSize = 10;
constexpr int kRuns = 7;

using testing_support::statusKb;

// Writing "5" to /proc/self/clear_refs resets the process's VmHWM peak to its current resident
// size on Linux; if the file cannot be opened, the peak is not reset and keeps the highest value
// seen so far.
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The fields hold the fastest and median times in milliseconds, plus the largest rise in resident
// size in kB over any run.
struct Measure {
    double min = 0, median = 0;
    qint64 peakKb = 0;
};

// Each run resets the peak and records VmRSS as its idle level before the timer starts, so VmHWM
// minus idle is how far that run rose above its own start; with 7 runs, the median is the fourth
// sorted time.
Measure measure(const std::function<void()> &work) {
    std::vector<double> t;
    qint64 peak = 0;
    for (int i = 0; i < kRuns; ++i) {
        resetPeak();
        const qint64 idle = statusKb("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        work();
        t.push_back(timer.nsecsElapsed() / 1e6);
        // Because peak starts at 0, a run that ends below its idle level adds nothing.
        peak = std::max(peak, statusKb("VmHWM:") - idle);
    }
    std::sort(t.begin(), t.end());
    return {t.front(), t[t.size() / 2], peak};
}

// The page move as the workbench renders it.
void layerPage(const QString &connStr, const QString &sql, qint64 page) {
    // A fresh Connection on every call, so each timed page move includes the connect, as it does
    // in the workbench.
    db::Connection conn;
    conn.Open(connStr);
    db::Recordset rs;
    rs.Open(sql, conn);
    QString text;
    // The field names are read before any positioning, the way a grid header needs them first.
    for (int i = 0; i < rs.FieldCount(); ++i)
        text += rs.FieldName(i);
    // The page size and page number are handed to the recordset before it counts and is
    // positioned, in the same order the workbench uses.
    rs.expectPage(kPageSize, page);
    rs.RecordCount();
    rs.setPageSize(kPageSize);
    // With a single page the position is left where it is, and reading starts at the first row.
    if (rs.PageCount() > 1)
        rs.setAbsolutePage(page);
    // The EOF check lets the last page come up short: with 25 rows, page 3 yields 5 rows.
    for (qint64 i = 0; i < kPageSize && !rs.IsEOF(); ++i) {
        for (int c = 0; c < rs.FieldCount(); ++c)
            text += QLatin1Char('|') + rs.text(c);
        rs.MoveNext();
    }
}

// The baseline: the two statements on a connection already open, values read the same way.
void baselinePage(db::Driver &d, const QString &count, const QString &page) {
    // The count cursor is released by reset() before the page query opens, so only one cursor is
    // ever open on the shared connection.
    auto c = d.query(count);
    c->next();
    c->value(0);
    c.reset();
    auto p = d.query(page);
    QString text;
    while (p->next())
        for (int i = 0; i < p->columnCount(); ++i)
            text += QLatin1Char('|') + p->value(i).value_or(QString());
}

bool report(const char *backend, const char *what, const Measure &layer, const Measure &base, double goal) {
    const double ratio = layer.median / base.median;
    const bool ok = ratio <= goal && layer.peakKb < 64 * 1024;
    std::printf("%-9s %-22s layer min %8.2f med %8.2f ms | baseline min %8.2f med %8.2f ms | ratio %5.2f (goal %.1f) "
                "| peak +%5.1f MB  %s\n",
                backend, what, layer.min, layer.median, base.min, base.median, ratio, goal, layer.peakKb / 1024.0,
                ok ? "ok" : "MISSED");
    std::fflush(stdout);
    return ok;
}

// One connection stays open for the baselines, while layerPage opens its own on every call.
bool run(const char *backend, const QString &connStr, const QString &table, qint64 rows) {
    db::Connection open;
    open.Open(connStr);
    db::Driver &d = open.driver();
    const db::Dialect dialect = d.dialect();
    bool ok = true;

    // (a) the automatic view's statement, a page in the middle and the last page.
    const QString sql = QStringLiteral("select * from %1 order by 1 desc").arg(table);
    // A single analysis serves both the count and the paged statement of the baseline.
    const db::SqlShape shape = db::analyseSql(sql, dialect);
    // The pages are the middle one, rows/10/2, and the last one, found by ceiling division. For
    // 10,000,000 rows these are 500,000 and 1,000,000; for 25 rows the last page is 3.
    for (qint64 page : {rows / kPageSize / 2, (rows + kPageSize - 1) / kPageSize}) {
        // Pages count from 1, so page 500,000 starts at offset 4,999,990.
        const qint64 offset = (page - 1) * kPageSize;
        const Measure base = measure([&] {
            baselinePage(d, db::countSql(shape), db::pagedSql(shape, dialect, offset, kPageSize));
        });
        const Measure layer = measure([&] { layerPage(connStr, sql, page); });
        ok = report(backend, page * kPageSize >= rows ? "page move, last page" : "page move, middle", layer, base, 2.0)
             && ok;
    }

    // (b) a statement with its own LIMIT, as typed into the SQL box.
    const qint64 limit = rows / 2;
    // The LIMIT takes half the table. For 10,000,000 rows the limit is 5,000,000, and the timed
    // page is 250,000, at offset 2,499,990.
    const QString typed = QStringLiteral("select * from %1 order by 1 limit %2").arg(table).arg(limit);
    const db::SqlShape typedShape = db::analyseSql(typed, dialect);
    const qint64 page = limit / kPageSize / 2;
    const Measure base = measure([&] {
        // Here the baseline is the derived-table form built from the typed statement's shape, and
        // it is held to the tighter goal of 1.5.
        baselinePage(d, db::derivedCountSql(typedShape, dialect),
                     db::derivedPagedSql(typedShape, dialect, (page - 1) * kPageSize, kPageSize));
    });
    const Measure layer = measure([&] { layerPage(connStr, typed, page); });
    ok = report(backend, "own LIMIT, middle", layer, base, 1.5) && ok;
    return ok;
}

// The table is filled by a recursive CTE, so ID runs from 1 to rows.
bool singleFile(const QString &dir, qint64 rows) {
    const QString path = dir + QStringLiteral("/big.db");
    sfdb::create(path, {});
    const QString connStr = db::ConnectionString::build({{"Provider", "Microsoft.Jet.OLEDB.4.0"}, {"Data Source", path}}, false);
    {
        db::Connection c;
        c.Open(connStr);
        c.driver().execute("CREATE TABLE big (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), SCORE DOUBLE, NOTE VARCHAR(80))");
        c.driver().execute(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                          "INSERT INTO big SELECT x, 'name ' || x, x * 0.5, 'a note of some length for row ' || x FROM c")
                               .arg(rows));
    }
    // The filling connection has already closed at the end of the block above when the pool is
    // cleared, just before the timed runs.
    db::pool::clear();
    return run("single", connStr, "big", rows);
}

// A backend without its variables is skipped and counts as passed, so it never fails the exit
// code.
bool mariaDb(qint64 rows) {
    if (!qEnvironmentVariableIsSet("QM_TEST_MYSQL_HOST")) {
        std::printf("mariadb   skipped: QM_TEST_MYSQL_* not set\n");
        return true;
    }
    const QString connStr = db::ConnectionString::build({{"driver", "{mysql}"},
                                                         {"server", qEnvironmentVariable("QM_TEST_MYSQL_HOST")},
                                                         {"port", qEnvironmentVariable("QM_TEST_MYSQL_PORT")},
                                                         {"uid", qEnvironmentVariable("QM_TEST_MYSQL_USER")},
                                                         {"pwd", qEnvironmentVariable("QM_TEST_MYSQL_PASSWORD")},
                                                         {"database", qEnvironmentVariable("QM_TEST_MYSQL_DB")}});
    const QString table = QStringLiteral("bench_big_%1").arg(QCoreApplication::applicationPid());
    {
        db::Connection c;
        c.Open(connStr);
        c.driver().execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), SCORE DOUBLE, NOTE VARCHAR(80))").arg(table));
        // seq_1_to_N is a table of MariaDB's sequence engine, and it yields IDs from 1 to rows.
        c.driver().execute(QStringLiteral("INSERT INTO %1 SELECT seq, CONCAT('name ', seq), seq * 0.5, "
                                          "CONCAT('a note of some length for row ', seq) FROM seq_1_to_%2")
                               .arg(table).arg(rows));
    }
    const bool ok = run("mariadb", connStr, table, rows);
    db::Connection c;
    c.Open(connStr);
    c.driver().execute(QStringLiteral("DROP TABLE %1").arg(table));
    return ok;
}

// The copied odbcinst.ini brings in the system's driver definitions, while the odbc.ini written
// here adds one data source pointing at the test server; if that file cannot be written, the
// backend counts as failed.
bool postgres(const QString &dir, qint64 rows) {
    if (!qEnvironmentVariableIsSet("QM_TEST_PG_HOST")) {
        std::printf("postgres  skipped: QM_TEST_PG_* not set\n");
        return true;
    }
    // A data source of its own, as a user's odbc.ini would hold it.
    QDir().mkpath(dir + "/odbc");
    QFile::copy("/etc/odbcinst.ini", dir + "/odbc/odbcinst.ini");
    QFile ini(dir + "/odbc/odbc.ini");
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream(&ini) << "[qm_bench_pg]\nDriver=PostgreSQL Unicode\nServername=" << qEnvironmentVariable("QM_TEST_PG_HOST")
                      << "\nPort=" << qEnvironmentVariable("QM_TEST_PG_PORT") << "\nDatabase="
                      << qEnvironmentVariable("QM_TEST_PG_DB") << "\nCommLog=0\nDebug=0\n";
    ini.close();
    // Both variables are set before any connection opens, so the ODBC driver manager finds the
    // data source in the temporary folder.
    qputenv("ODBCINI", QFile::encodeName(dir + "/odbc/odbc.ini"));
    qputenv("ODBCSYSINI", QFile::encodeName(dir + "/odbc"));
    const QString connStr = db::ConnectionString::build({{"dsn", "qm_bench_pg"},
                                                         {"uid", qEnvironmentVariable("QM_TEST_PG_USER")},
                                                         {"pwd", qEnvironmentVariable("QM_TEST_PG_PASSWORD")}});
    const QString table = QStringLiteral("bench_big_%1").arg(QCoreApplication::applicationPid());
    {
        db::Connection c;
        c.Open(connStr);
        c.driver().execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), SCORE DOUBLE PRECISION, NOTE VARCHAR(80))").arg(table));
        c.driver().execute(QStringLiteral("INSERT INTO %1 SELECT x, 'name ' || x, x * 0.5, 'a note of some length for row ' || x "
                                          "FROM generate_series(1, %2) x")
                               .arg(table).arg(rows));
        // VACUUM ANALYZE gives the planner statistics for the freshly filled table before anything
        // is timed.
        c.driver().execute(QStringLiteral("VACUUM ANALYZE %1").arg(table));
    }
    const bool ok = run("postgres", connStr, table, rows);
    db::Connection c;
    c.Open(connStr);
    c.driver().execute(QStringLiteral("DROP TABLE %1").arg(table));
    return ok;
}

} // namespace

// A row count that is not a number parses as 0. The exit code is 0 when all goals are met, 1 when
// one is missed, and 2 on a database error.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 10000000;
    QTemporaryDir dir;
    std::printf("%lld rows, %lld a page, %d runs a case\n", static_cast<long long>(rows),
                static_cast<long long>(kPageSize), kRuns);
    try {
        // Writing `&& ok` after each call keeps every backend running even after an earlier
        // backend misses.
        bool ok = singleFile(dir.path(), rows);
        ok = mariaDb(rows) && ok;
        ok = postgres(dir.path(), rows) && ok;
        return ok ? 0 : 1;
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(e.description()));
        return 2;
    }
}
