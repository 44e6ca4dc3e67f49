// The assistant's table dataset on a big table, against the best baseline on a connection that is
// already open: (c) first rows against the first block's query alone; the last row and a deep
// PageUp against a keyed seek. Run by hand:
//   build/bench/bench_dataset_seek [rows]      (default 10,000,000)
// Backends: the single-file database always; MariaDB when QM_TEST_MYSQL_* is set; PostgreSQL
// through an ODBC data source when QM_TEST_PG_* is set. Goals: within 2x of the baseline.
// Each case runs 7 times; min and median are printed.
// Filling 10,000,000 rows takes minutes: with QM_BENCH_KEEP=DIR the tables stay (the single-file
// database in DIR, bench_seek_<rows> on the servers) and later runs reuse them.
#include "data/Connection.h"
#include "data/ConnectionPool.h"
#include "data/ConnectionString.h"
#include "data/Dataset.h"
#include "base/DbError.h"
#include "file/SingleFileDb.h"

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

constexpr int kRuns = 7;
constexpr int kBlock = 200;

struct Measure {
    double min = 0, median = 0;
};

// Times work() kRuns times; prepare() runs untimed before each.
Measure measure(const std::function<void()> &work, const std::function<void()> &prepare = {}) {
    std::vector<double> t;
    for (int i = 0; i < kRuns; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        t.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(t.begin(), t.end());
    return {t.front(), t[t.size() / 2]};
}

void readAll(db::Driver &d, const QString &sql, const db::Row &params = {}) {
    auto c = d.query(sql, params);
    QString text;
    while (c->next())
        for (int i = 0; i < c->columnCount(); ++i)
            text += c->value(i).value_or(QString());
}

// The folder kept tables live in, empty when they are thrown away after the run.
QString keepDir() { return qEnvironmentVariable("QM_BENCH_KEEP"); }

// A kept table from an earlier run, when it holds exactly these rows.
bool reusable(const QString &connStr, const QString &table, qint64 rows) {
    if (keepDir().isEmpty())
        return false;
    try {
        db::Connection c;
        c.Open(connStr);
        auto cur = c.driver().query(QStringLiteral("select count(*) from %1").arg(table));
        return cur->next() && cur->value(0).value_or(QString()).toLongLong() == rows;
    } catch (const db::DbError &) {
        return false;
    }
}

QString tableName(qint64 rows) {
    return keepDir().isEmpty() ? QStringLiteral("bench_seek_%1").arg(QCoreApplication::applicationPid())
                               : QStringLiteral("bench_seek_%1").arg(rows);
}

void dropUnlessKept(const QString &connStr, const QString &table) {
    if (!keepDir().isEmpty())
        return;
    db::Connection c;
    c.Open(connStr);
    c.driver().execute(QStringLiteral("DROP TABLE %1").arg(table));
}

// The baseline runs after the same preparation as the layer's runs, so both meet the caches in the
// same state (the background count has just read the whole table, pushing the rows asked for out
// of the server's and the processor's caches); it is also run warm, back to back, for reference.
bool report(const char *backend, const char *what, const Measure &layer, const Measure &base, const Measure &warm) {
    const double ratio = layer.median / base.median;
    std::printf("%-9s %-12s layer min %7.2f med %7.2f ms | baseline min %7.2f med %7.2f ms | ratio %5.2f (goal 2.0) %-6s"
                " | warm baseline min %7.2f med %7.2f ms\n",
                backend, what, layer.min, layer.median, base.min, base.median, ratio, ratio <= 2.0 ? "ok" : "MISSED",
                warm.min, warm.median);
    std::fflush(stdout);
    return ratio <= 2.0;
}

bool run(const char *backend, const QString &connStr, const QString &table, qint64 rows) {
    db::Connection open;
    open.Open(connStr);
    db::Driver &d = open.driver();
    const bool single = d.dialect() == db::Dialect::SingleFile;
    const QString key = single ? QStringLiteral("_rowid_") : QStringLiteral("ID");
    const QString cols = single ? QStringLiteral("*, _rowid_") : QStringLiteral("*");
    bool ok = true;

    db::Connection conn;
    conn.Open(connStr);
    db::TableDataset ds;
    ds.setConnection(&conn);
    ds.setCommandText(table);

    // First rows: the dataset opened (its count left to the background) and its first block shown.
    const auto afterCount = [&] {
        if (ds.Active())
            ds.RecordCount();   // the previous run's count, off the clock
    };
    Measure layer = measure([&] {
        ds.Open();
        for (int r = 0; r < kBlock; ++r)
            ds.value(r, 0);
    }, afterCount);
    const auto firstBlock = [&] {
        readAll(d, QStringLiteral("select %1 from %2 order by %3 limit %4").arg(cols, table, key).arg(kBlock));
    };
    Measure base = measure(firstBlock, [&] {
        ds.Open();
        ds.RecordCount();
    });
    ok = report(backend, "first rows", layer, base, measure(firstBlock)) && ok;
    ds.RecordCount();

    // The last row, then one block up (PageUp), with only the first block read before.
    const qint64 lastKey = rows;   // keys and rowids are 1..rows
    const auto opened = [&] {
        ds.Open();
        ds.RecordCount();
    };
    layer = measure([&] { ds.value(rows - 1, 0); }, opened);
    const auto lastBlock = [&] {
        readAll(d, QStringLiteral("select %1 from %2 order by %3 desc limit %4").arg(cols, table, key).arg(kBlock));
    };
    ok = report(backend, "last row", layer, measure(lastBlock, opened), measure(lastBlock)) && ok;

    const auto atEnd = [&] {
        opened();
        ds.value(rows - 1, 0);
    };
    layer = measure([&] { ds.value(rows - 1 - kBlock, 0); }, atEnd);
    const auto blockBefore = [&] {
        readAll(d, QStringLiteral("select %1 from %2 where %3 < ? order by %3 desc limit %4").arg(cols, table, key).arg(kBlock),
                {QString::number(lastKey - (rows % kBlock == 0 ? kBlock : rows % kBlock) + 1)});
    };
    base = measure(blockBefore, atEnd);
    ok = report(backend, "deep PageUp", layer, base, measure(blockBefore)) && ok;
    return ok;
}

bool singleFile(const QString &dir, qint64 rows) {
    const QString path = (keepDir().isEmpty() ? dir : keepDir()) + QStringLiteral("/bench_seek_%1.db").arg(rows);
    const QString connStr = db::ConnectionString::build({{"Provider", "Microsoft.Jet.OLEDB.4.0"}, {"Data Source", path}}, false);
    if (!QFile::exists(path) || !reusable(connStr, "big", rows)) {
        db::pool::clear();
        QFile::remove(path);
        sfdb::create(path, {});
        db::Connection c;
        c.Open(connStr);
        c.driver().execute("CREATE TABLE big (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), SCORE DOUBLE, NOTE VARCHAR(80))");
        c.driver().execute(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                          "INSERT INTO big SELECT x, 'name ' || x, x * 0.5, 'a note of some length for row ' || x FROM c")
                               .arg(rows));
    }
    db::pool::clear();
    return run("single", connStr, "big", rows);
}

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
    const QString table = tableName(rows);
    if (!reusable(connStr, table, rows)) {
        db::Connection c;
        c.Open(connStr);
        c.driver().execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
        c.driver().execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), SCORE DOUBLE, NOTE VARCHAR(80))").arg(table));
        c.driver().execute(QStringLiteral("INSERT INTO %1 SELECT seq, CONCAT('name ', seq), seq * 0.5, "
                                          "CONCAT('a note of some length for row ', seq) FROM seq_1_to_%2")
                               .arg(table).arg(rows));
    }
    const bool ok = run("mariadb", connStr, table, rows);
    dropUnlessKept(connStr, table);
    return ok;
}

bool postgres(const QString &dir, qint64 rows) {
    if (!qEnvironmentVariableIsSet("QM_TEST_PG_HOST")) {
        std::printf("postgres  skipped: QM_TEST_PG_* not set\n");
        return true;
    }
    QDir().mkpath(dir + "/odbc");
    QFile::copy("/etc/odbcinst.ini", dir + "/odbc/odbcinst.ini");
    QFile ini(dir + "/odbc/odbc.ini");
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream(&ini) << "[qm_bench_pg]\nDriver=PostgreSQL Unicode\nServername=" << qEnvironmentVariable("QM_TEST_PG_HOST")
                      << "\nPort=" << qEnvironmentVariable("QM_TEST_PG_PORT") << "\nDatabase="
                      << qEnvironmentVariable("QM_TEST_PG_DB") << "\nCommLog=0\nDebug=0\n";
    ini.close();
    qputenv("ODBCINI", QFile::encodeName(dir + "/odbc/odbc.ini"));
    qputenv("ODBCSYSINI", QFile::encodeName(dir + "/odbc"));
    const QString connStr = db::ConnectionString::build({{"dsn", "qm_bench_pg"},
                                                         {"uid", qEnvironmentVariable("QM_TEST_PG_USER")},
                                                         {"pwd", qEnvironmentVariable("QM_TEST_PG_PASSWORD")}});
    const QString table = tableName(rows);
    if (!reusable(connStr, table, rows)) {
        db::Connection c;
        c.Open(connStr);
        c.driver().execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
        c.driver().execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), SCORE DOUBLE PRECISION, NOTE VARCHAR(80))").arg(table));
        c.driver().execute(QStringLiteral("INSERT INTO %1 SELECT x, 'name ' || x, x * 0.5, 'a note of some length for row ' || x "
                                          "FROM generate_series(1, %2) x")
                               .arg(table).arg(rows));
        c.driver().execute(QStringLiteral("VACUUM ANALYZE %1").arg(table));
    }
    const bool ok = run("postgres", connStr, table, rows);
    dropUnlessKept(connStr, table);
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 10000000;
    QTemporaryDir dir;
    std::printf("%lld rows, blocks of %d, %d runs a case\n", static_cast<long long>(rows), kBlock, kRuns);
    try {
        bool ok = singleFile(dir.path(), rows);
        ok = mariaDb(rows) && ok;
        ok = postgres(dir.path(), rows) && ok;
        return ok ? 0 : 1;
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(e.description()));
        return 2;
    }
}
