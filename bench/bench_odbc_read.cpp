// Reading 500,000 rows from MariaDB through the ODBC provider, against the mariadb command-line
// client reading the same rows. Goal: within 3 times the client's time; resident size grows by
// no more than what the driver itself holds (MariaDB's driver before 3.1.17 keeps a result whole).
// Needs the test server: scripts/mariadb-test.sh start DIR; . DIR/env
#include "data/ConnectionString.h"
#include "data/OdbcDriver.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include "support/ProcessMemory.h"
#include <cstdio>

namespace {

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Without the host variable the run stops before touching any server and returns 2, which
    // keeps it apart from 1, the code for a missed goal or a database error.
    if (!qEnvironmentVariableIsSet("QM_TEST_MYSQL_HOST")) {
        std::fprintf(stderr, "set QM_TEST_MYSQL_* (scripts/mariadb-test.sh start DIR; . DIR/env)\n");
        return 2;
    }
    const QString host = qEnvironmentVariable("QM_TEST_MYSQL_HOST");
    const QString port = qEnvironmentVariable("QM_TEST_MYSQL_PORT");
    const QString user = qEnvironmentVariable("QM_TEST_MYSQL_USER");
    const QString password = qEnvironmentVariable("QM_TEST_MYSQL_PASSWORD");
    const QString database = qEnvironmentVariable("QM_TEST_MYSQL_DB");
    // The process id in the table name keeps runs that share one database from colliding.
    const QString table = QStringLiteral("bench_read_%1").arg(QCoreApplication::applicationPid());
    const int rows = 500000;

    try {
        auto d = db::openOdbcDriver(db::route(db::ConnectionString::build(
            {{"driver", "{mysql}"}, {"server", host}, {"port", port}, {"uid", user}, {"pwd", password},
             {"database", database}})));
        d->execute(QStringLiteral("create table `%1` (id int primary key, name varchar(60), score double, "
                                  "born date)").arg(table));
        // The name column carries non-ASCII text, so every row goes through character conversion,
        // and the date column cycles every 9000 rows: seq 9001 gives 2000-01-02, the same as seq
        // 1.
        d->execute(QStringLiteral("insert into `%1` select seq, concat('名字', seq), seq / 7, "
                                  "'2000-01-01' + interval (seq mod 9000) day from seq_1_to_%2")
                       .arg(table)
                       .arg(rows));

        // The baseline is taken after the table is filled, so the growth printed covers only the
        // read.
        const long before = testing_support::residentKb();
        long peak = before;
        QElapsedTimer t;
        t.start();
        auto c = d->query(QStringLiteral("select * from `%1`").arg(table));
        qint64 n = 0, chars = 0;
        while (c->next()) {
            for (int i = 0; i < c->columnCount(); ++i)
                chars += c->value(i).value_or(QString()).size();
            // Resident size is sampled only every 50,000 rows, ten times for 500,000 rows, so a
            // short spike between samples can go unseen.
            if (++n % 50000 == 0)
                peak = std::max(peak, testing_support::residentKb());
        }
        const double ours = t.nsecsElapsed() / 1e6;

        QProcess client;
        t.restart();
        // The client's time includes starting its process; --batch with --skip-column-names makes
        // it print plain tab-separated rows, and waitForFinished(-1) waits with no timeout.
        client.start("mariadb", {"--no-defaults", "-h", host, "-P", port, "-u", user, "-p" + password,
                                 "--batch", "--skip-column-names", database, "-e",
                                 QStringLiteral("select * from `%1`").arg(table)});
        client.waitForFinished(-1);
        const qint64 clientBytes = client.readAllStandardOutput().size();
        const double theirs = t.nsecsElapsed() / 1e6;

        d->execute(QStringLiteral("drop table `%1`").arg(table));
        std::printf("rows %lld, %lld characters: provider %.0f ms, mariadb client %.0f ms (%lld bytes), "
                    "ratio %.2f (goal <= 3)\n",
                    static_cast<long long>(n), static_cast<long long>(chars), ours, theirs,
                    static_cast<long long>(clientBytes), ours / theirs);
        std::printf("resident size grew by %ld kB while reading\n", peak - before);
        // The exit code is 0 only when all 500,000 rows came back and the provider took no more
        // than three times the client's time; memory growth is printed but never fails the run.
        return n == rows && ours <= 3 * theirs ? 0 : 1;
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 1;
    }
}
