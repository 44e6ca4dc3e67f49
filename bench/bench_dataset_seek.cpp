// The assistant's table dataset on a big table, against the best baseline on a connection that is
// already open: (c) first rows against the first block's query alone; the last row and a deep
// PageUp against a keyed seek. Run by hand:
//   build/bench/bench_dataset_seek [rows]      (default 10,000,000)
// Backends: the single-file database always; MariaDB when QM_TEST_MYSQL_* is set; PostgreSQL
// through an ODBC data source when QM_TEST_PG_* is set. Goals: within 2x of the baseline.
// Each case runs 7 times; min and median are printed.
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

bool report(const char *backend, const char *what, const Measure &layer, const Measure &base) {
    const double ratio = layer.median / base.median;
    std::printf("%-9s %-24s layer min %8.2f med %8.2f ms | baseline min %8.2f med %8.2f ms | ratio %5.2f (goal 2.0) %s\n",
                backend, what, layer.min, layer.median, base.min, base.median, ratio, ratio <= 2.0 ? "ok" : "MISSED");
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
    Measure layer = measure([&] {
        ds.Open();
        for (int r = 0; r < kBlock; ++r)
            ds.value(r, 0);
    }, [&] {
        if (ds.Active())
            ds.RecordCount();   // the previous run's count, off the clock
    });
    Measure base = measure([&] {
        readAll(d, QStringLiteral("select %1 from %2 order by %3 limit %4").arg(cols, table, key).arg(kBlock));
    });
    ok = report(backend, "first rows", layer, base) && ok;
    ds.RecordCount();

    // The last row, then one block up (PageUp), with only the first block read before.
    const qint64 lastKey = rows;   // keys and rowids are 1..rows
    layer = measure([&] { ds.value(rows - 1, 0); }, [&] {
        ds.Open();
        ds.RecordCount();
    });
    base = measure([&] {
        readAll(d, QStringLiteral("select %1 from %2 order by %3 desc limit %4").arg(cols, table, key).arg(kBlock));
    });
    ok = report(backend, "last row", layer, base) && ok;

    layer = measure([&] { ds.value(rows - 1 - kBlock, 0); }, [&] {
        ds.Open();
        ds.RecordCount();
        ds.value(rows - 1, 0);
    });
    base = measure([&] {
        readAll(d, QStringLiteral("select %1 from %2 where %3 < ? order by %3 desc limit %4").arg(cols, table, key).arg(kBlock),
                {QString::number(lastKey - (rows % kBlock == 0 ? kBlock : rows % kBlock) + 1)});
    });
    ok = report(backend, "deep PageUp", layer, base) && ok;
    return ok;
}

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
    const QString table = QStringLiteral("bench_seek_%1").arg(QCoreApplication::applicationPid());
    {
        db::Connection c;
        c.Open(connStr);
        c.driver().execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), SCORE DOUBLE, NOTE VARCHAR(80))").arg(table));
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
    const QString table = QStringLiteral("bench_seek_%1").arg(QCoreApplication::applicationPid());
    {
        db::Connection c;
        c.Open(connStr);
        c.driver().execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), SCORE DOUBLE PRECISION, NOTE VARCHAR(80))").arg(table));
        c.driver().execute(QStringLiteral("INSERT INTO %1 SELECT x, 'name ' || x, x * 0.5, 'a note of some length for row ' || x "
                                          "FROM generate_series(1, %2) x")
                               .arg(table).arg(rows));
        c.driver().execute(QStringLiteral("VACUUM ANALYZE %1").arg(table));
    }
    const bool ok = run("postgres", connStr, table, rows);
    db::Connection c;
    c.Open(connStr);
    c.driver().execute(QStringLiteral("DROP TABLE %1").arg(table));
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
