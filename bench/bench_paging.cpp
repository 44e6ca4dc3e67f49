// Paging a 1,000,000-row table through the data layer against the database's own command-line
// client doing count(*) plus LIMIT/OFFSET. Run by hand:
//   build/bench/bench_paging            (SQLite; MariaDB too when QM_TEST_MYSQL_* is set)
// Goal: each case within 1.5x of sqlite3 and 2x of mariadb, peak memory under 64 MB above idle.
#include "data/Connection.h"
#include "data/ConnectionString.h"
#include "data/Dataset.h"
#include "base/DbError.h"
#include "data/Recordset.h"
#include "file/SingleFileDb.h"

#include "support/ProcessMemory.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// With 10 rows a page this gives 100,000 pages, so the last page starts at offset 999,990.
constexpr qint64 kRows = 1000000;
constexpr qint64 kPageSize = 10;
// Ordered by the first column descending, so page 1 holds the highest IDs. The spaces around t let
// benchMariaDb swap in its own table name by replacing " t ".
const QString kStatement = QStringLiteral("select * from t order by 1 desc");

// Resets the peak (VmHWM) to the current resident size.
void resetPeak() {
    // Linux only. Where the file cannot be opened, nothing is reset and the peak carries over from
    // earlier work.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Median time of the runs and the largest peak resident size above idle seen in any run, in KB.
struct Measure {
    double ms;
    qint64 peakAboveIdleKb;
};

// Each run resets the peak, takes the resident size as idle, then times the work. The median time
// is sorted out of all runs, while the peak is the maximum over them.
Measure timeIt(const std::function<void()> &work, int runs = 5) {
    std::vector<double> times;
    qint64 peak = 0;
    for (int i = 0; i < runs; ++i) {
        resetPeak();
        const qint64 idle = testing_support::residentKb();
        QElapsedTimer t;
        t.start();
        work();
        // Nanoseconds divided by 1e6 gives milliseconds with a fraction.
        times.push_back(t.nsecsElapsed() / 1e6);
        peak = std::max(peak, testing_support::peakResidentKb() - idle);
    }
    std::sort(times.begin(), times.end());
    // With 5 runs this is index 2, the true median. For an even count it takes the upper middle,
    // e.g. 4 runs gives index 2.
    return {times[times.size() / 2], peak};
}

// The defaults of -1 mark a failed client run; report counts any non-positive wallMs as missed.
struct ClientTime {
    double wallMs = -1;   // the whole run of the client program, its start included
    double workMs = -1;   // the statements' own time as the client reports it
};

// Median of runs; workPattern captures seconds per statement in the client's output.
ClientTime timeClient(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                      const QRegularExpression &workPattern, const QByteArray &input = {}, int runs = 5) {
    // The wall time covers process start, input and exit. The work time is the client's own
    // reported statement time.
    std::vector<double> walls, works;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(program, args);
        if (!input.isEmpty())
            p.write(input);
        p.closeWriteChannel();
        // -1 waits with no timeout, so a hung client hangs the benchmark.
        p.waitForFinished(-1);
        walls.push_back(t.nsecsElapsed() / 1e6);
        // The first failing run ends the whole measurement with {-1, -1}, discarding earlier runs.
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
            return {};
        }
        // Both streams are searched, since the client's timing lines may come on either.
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        double work = 0;
        for (auto it = workPattern.globalMatch(out); it.hasNext();)
            work += it.next().captured(1).toDouble() * 1000;
        works.push_back(work);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(works.begin(), works.end());
    return {walls[walls.size() / 2], works[works.size() / 2]};
}

// One page through the layer as the workbench reads it: open, count, page size, page count,
// position, ten rows joined into text.
qint64 layerPage(const QString &connStr, qint64 page) {
    // The connection and recordset are created inside the timed work, so opening, counting and
    // closing all count toward the layer's time.
    db::Connection conn;
    conn.Open(connStr);
    db::Recordset rs;
    rs.Open(kStatement, conn, db::adOpenKeyset, db::adLockReadOnly);
    const qint64 count = rs.RecordCount();
    rs.setPageSize(kPageSize);
    const qint64 pages = rs.PageCount();
    // A negative page means the last page, which is the page count itself, 100,000 here.
    const qint64 target = page < 0 ? pages : page;
    // Positioning is skipped when everything fits on one page.
    if (pages > 1)
        rs.setAbsolutePage(target);
    QString text;
    for (qint64 i = 0; i < kPageSize && !rs.IsEOF(); ++i) {
        for (int c = 0; c < rs.FieldCount(); ++c)
            text += QLatin1Char('|') + rs.text(c);
        rs.MoveNext();
    }
    rs.Close();
    conn.Close();
    // The count and the text length are folded into the result; callers here discard it.
    return count + text.size();
}

struct Case {
    const char *name;
    qint64 page;   // -1: the last page
};
// The first, a middle and the last page, matching the client offsets 0, 499,990 and 999,990.
const Case kCases[] = {{"page 1", 1}, {"page 50000", 50000}, {"last page", -1}};

// The ratio is judged against the client's whole run; the ratio against its statement time alone
// (no process start, no connect) is printed beside it.
bool report(const char *backend, const char *caseName, const Measure &m, const ClientTime &client, double goal) {
    // A ratio of 0 stands for a failed client; ok is false then anyway.
    const double ratio = client.wallMs > 0 ? m.ms / client.wallMs : 0;
    const double workRatio = client.workMs > 0 ? m.ms / client.workMs : 0;
    // 64 * 1024 KB is the 64 MB limit. Both the time goal and the memory limit must hold.
    const bool ok = client.wallMs > 0 && ratio <= goal && m.peakAboveIdleKb < 64 * 1024;
    std::printf("%-8s %-11s layer %7.1f ms | client run %7.1f ms, statements %7.1f ms | ratio %5.2f (goal %.1f), "
                "to statements %5.2f | peak +%5.1f MB  %s\n",
                backend, caseName, m.ms, client.wallMs, client.workMs, ratio, goal, workRatio,
                m.peakAboveIdleKb / 1024.0, ok ? "ok" : "MISSED");
    return ok;
}

// The assistant's table dataset on the same table: count, first rows, a jump to the middle and to
// the end, and a scroll through 5,000 rows. Reported with its peak memory (no client to compare).
bool datasetCase(const char *backend, const QString &connStr, const QString &table) {
    // Three runs rather than five; there is no client time, so only memory is judged.
    const Measure m = timeIt([&] {
        db::Connection conn;
        conn.Open(connStr);
        db::TableDataset t;
        t.setConnection(&conn);
        t.setCommandText(table);
        t.Open();
        const qint64 n = t.RecordCount();
        QString text;
        // With n = 1,000,000 this reads column 1 at rows 0, 500,000 and 999,999.
        for (qint64 row : {qint64(0), n / 2, n - 1})
            text += t.value(row, 1).value_or(QString());
        // A sequential scroll from row 333,333 through 338,332.
        for (qint64 row = n / 3; row < n / 3 + 5000; ++row)
            text += t.value(row, 1).value_or(QString());
    }, 3);
    const bool ok = m.peakAboveIdleKb < 64 * 1024;
    std::printf("%-8s dataset     layer %7.1f ms (open, count, 3 jumps, 5000 rows) | peak +%5.1f MB  %s\n", backend, m.ms,
                m.peakAboveIdleKb / 1024.0, ok ? "ok" : "MISSED");
    return ok;
}

bool benchSqlite(const QString &dir) {
    const QString path = dir + QStringLiteral("/paging.db");
    sfdb::create(path, {});
    const QString connStr = db::ConnectionString::build(
        {{"Provider", "Microsoft.Jet.OLEDB.4.0"}, {"Data Source", path}}, false);
    {
        db::Connection conn;
        conn.Open(connStr);
        conn.driver().execute(QStringLiteral(
            "CREATE TABLE t (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), SCORE DOUBLE, CREATED DATE)"));
        // The recursive CTE counts x from 1 to kRows and inserts one row per x, with the date
        // cycling over 1000 days.
        conn.driver().execute(QStringLiteral(
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
            "INSERT INTO t SELECT x, 'name ' || x, x * 0.5, date('2020-01-01', '+' || (x % 1000) || ' days') FROM c")
                                  .arg(kRows));
    }
    bool ok = true;
    for (const Case &c : kCases) {
        // Page p starts at (p - 1) * 10, so page 50000 starts at 499,990. The last page starts at
        // (999,999 / 10) * 10 = 999,990.
        const qint64 offset = c.page < 0 ? ((kRows - 1) / kPageSize) * kPageSize : (c.page - 1) * kPageSize;
        const Measure m = timeIt([&] { layerPage(connStr, c.page); });
        const QString sql = QStringLiteral("select count(*) from t; %1 limit %2 offset %3;")
                                .arg(kStatement).arg(kPageSize).arg(offset);
        static const QRegularExpression runTime(QStringLiteral(R"(Run Time: real ([0-9.]+))"));
        const ClientTime client = timeClient(QStringLiteral("sqlite3"), {path},
                                             QProcessEnvironment::systemEnvironment(), runTime,
                                             ".timer on\n" + QString(sql).replace(QStringLiteral("; "), QStringLiteral(";\n")).toUtf8() + "\n");
        // The report is placed before "&& ok" so every case is printed even after an earlier miss.
        ok = report("sqlite", c.name, m, client, 1.5) && ok;
    }
    ok = datasetCase("sqlite", connStr, QStringLiteral("[t]")) && ok;
    return ok;
}

bool benchMariaDb() {
    // A skipped backend counts as passing.
    if (!qEnvironmentVariableIsSet("QM_TEST_MYSQL_HOST")) {
        std::printf("mariadb  skipped: QM_TEST_MYSQL_* not set\n");
        return true;
    }
    const QString host = qEnvironmentVariable("QM_TEST_MYSQL_HOST");
    const QString port = qEnvironmentVariable("QM_TEST_MYSQL_PORT");
    const QString user = qEnvironmentVariable("QM_TEST_MYSQL_USER");
    const QString password = qEnvironmentVariable("QM_TEST_MYSQL_PASSWORD");
    const QString database = qEnvironmentVariable("QM_TEST_MYSQL_DB");
    const QString connStr = db::ConnectionString::build(
        {{"driver", "{mysql}"}, {"server", host}, {"port", port}, {"uid", user}, {"pwd", password}, {"database", database}});
    // The process id keeps concurrent runs on the same database from using one table.
    const QString table = QStringLiteral("bench_paging_%1").arg(QCoreApplication::applicationPid());
    // This turns "from t order" into "from bench_paging_<pid> order".
    const QString statement = QString(kStatement).replace(QStringLiteral(" t "), QLatin1Char(' ') + table + QLatin1Char(' '));
    {
        db::Connection conn;
        conn.Open(connStr);
        conn.driver().execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
        conn.driver().execute(QStringLiteral(
            "CREATE TABLE %1 (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), SCORE DOUBLE, CREATED DATE)").arg(table));
        // The doubled percent sign becomes the modulo operator only after arg() has filled %1 and
        // %2.
        conn.driver().execute(QStringLiteral(
            "INSERT INTO %1 SELECT seq, CONCAT('name ', seq), seq * 0.5, DATE_ADD('2020-01-01', INTERVAL seq %% 1000 DAY) "
            "FROM seq_1_to_%2").arg(table).arg(kRows).replace(QStringLiteral("%%"), QStringLiteral("%")));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The client reads the password from MYSQL_PWD, so it stays out of the argument list.
    env.insert(QStringLiteral("MYSQL_PWD"), password);
    bool ok = true;
    for (const Case &c : kCases) {
        const qint64 offset = c.page < 0 ? ((kRows - 1) / kPageSize) * kPageSize : (c.page - 1) * kPageSize;
        // The same steps as layerPage, but with the recordset's default open options. The
        // connection is closed by its destructor at the end of the lambda.
        const Measure m = timeIt([&] {
            db::Connection conn;
            conn.Open(connStr);
            db::Recordset rs;
            rs.Open(statement, conn);
            rs.RecordCount();
            rs.setPageSize(kPageSize);
            const qint64 pages = rs.PageCount();
            if (pages > 1)
                rs.setAbsolutePage(c.page < 0 ? pages : c.page);
            QString text;
            for (qint64 i = 0; i < kPageSize && !rs.IsEOF(); ++i) {
                for (int col = 0; col < rs.FieldCount(); ++col)
                    text += QLatin1Char('|') + rs.text(col);
                rs.MoveNext();
            }
        });
        const QString sql = QStringLiteral("select count(*) from %1; %2 limit %3 offset %4;")
                                .arg(table, statement).arg(kPageSize).arg(offset);
        // With -vvv the client follows each result with a time such as "(0.012 sec)"; the number
        // inside the parentheses is captured.
        static const QRegularExpression setTime(QStringLiteral(R"(\(([0-9.]+) sec\))"));
        const ClientTime client = timeClient(QStringLiteral("mariadb"),
                                             {QStringLiteral("-h"), host, QStringLiteral("-P"), port, QStringLiteral("-u"), user,
                                              QStringLiteral("-vvv"), database, QStringLiteral("-e"), sql},
                                             env, setTime);
        // MariaDB's goal is 2.0 times, looser than SQLite's 1.5.
        ok = report("mariadb", c.name, m, client, 2.0) && ok;
    }
    ok = datasetCase("mariadb", connStr, table) && ok;
    // Cleanup runs only when no DbError came earlier, since a throw skips straight to main's
    // handler.
    db::Connection conn;
    conn.Open(connStr);
    conn.driver().execute(QStringLiteral("DROP TABLE %1").arg(table));
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // The directory and the SQLite file in it are removed when main returns.
    QTemporaryDir dir;
    try {
        bool ok = benchSqlite(dir.path());
        // MariaDB still runs when SQLite missed; the exit code is 1 if either missed.
        ok = benchMariaDb() && ok;
        return ok ? 0 : 1;
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(e.description()));
        return 2;
    }
}
