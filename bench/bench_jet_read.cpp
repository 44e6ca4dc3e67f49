// Jet/ACE files: time from connect to the first page and to the last page of a file's largest
// table, the way the workbench asks for them (a new connection, "select * from T order by 1 desc",
// count, page size 10, position), against mdb-export of the same table on the same file in the
// same run. Also the direct alternative: the MDB Tools library reading and sorting the whole table
// itself for each page. Then memory over many page moves.
//   bench_jet_read [file.mdb|file.accdb ...]   (default: the fixtures of the tests)
#include "data/Connection.h"
#include "data/Recordset.h"
#include "support/ProcessMemory.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

extern "C" {
#include <mdbtools.h>
}

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F> double timeMs(F f, int runs = 15) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer e;
        e.start();
        f();
        t.push_back(double(e.nsecsElapsed()) / 1e6);
    }
    return median(t);
}

QString connString(const QString &path) { return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path; }

// The user table with the most rows.
QString largestTable(const QString &path, qint64 *rows) {
    db::Connection c;
    c.Open(connString(path));
    QString best;
    *rows = -1;
    for (const QString &t : c.GetTableNames()) {
        auto rs = c.Execute(QStringLiteral("select count(*) from [%1]").arg(t));
        const qint64 n = rs->text(0).toLongLong();
        if (n > *rows) {
            *rows = n;
            best = t;
        }
    }
    return best;
}

// One page as the workbench renders it: a new connection, the ordered statement, count, position.
QString page(const QString &path, const QString &table, bool last) {
    db::Connection c;
    c.Open(connString(path));
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from [%1] order by 1 desc").arg(table), c);
    rs.RecordCount();
    rs.setPageSize(10);
    if (last && rs.PageCount() > 1)
        rs.setAbsolutePage(rs.PageCount());
    QString text;
    for (int i = 0; i < 10 && !rs.IsEOF(); ++i, rs.MoveNext())
        for (int k = 0; k < rs.FieldCount(); ++k)
            text += rs.text(k);
    return text;
}

void mdbExport(const QString &path, const QString &table) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("mdb-export"), {path, table});
    p.waitForFinished(-1);
}

// The direct alternative: every row read through the library as text, then sorted on the first
// column, as a layer without a database under it would have to for "order by 1 desc".
qint64 directSorted(const QString &path, const QString &table) {
    MdbHandle *mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb)
        return -1;
    QByteArray name = table.toUtf8();
    MdbTableDef *t = mdb_read_table_by_name(mdb, name.data(), MDB_TABLE);
    std::vector<std::vector<QByteArray>> rows;
    if (t) {
        mdb_read_columns(t);
        mdb_rewind_table(t);
        std::vector<std::vector<char>> bufs(t->num_cols, std::vector<char>(MDB_BIND_SIZE));
        std::vector<int> lens(t->num_cols);
        for (unsigned i = 0; i < t->num_cols; ++i)
            mdb_bind_column(t, int(i) + 1, bufs[i].data(), &lens[i]);
        while (mdb_fetch_row(t)) {
            std::vector<QByteArray> r;
            for (unsigned i = 0; i < t->num_cols; ++i)
                r.emplace_back(bufs[i].data(), lens[i]);
            rows.push_back(std::move(r));
        }
        std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a[0] > b[0]; });
        mdb_free_tabledef(t);
    }
    mdb_close(mdb);
    return qint64(rows.size());
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QStringList files = app.arguments().mid(1);
    if (files.isEmpty())
        files = {QStringLiteral(QM_FIXTURES_DIR "/jet/DateTestDatabase.mdb"),
                 QStringLiteral(QM_FIXTURES_DIR "/jet/ASampleDatabase.accdb")};
    std::printf("%-24s %-14s %6s %10s %10s %10s %10s %7s\n", "file", "table", "rows", "first ms", "last ms",
                "export ms", "direct ms", "ratio");
    for (const QString &path : files) {
        qint64 rows = 0;
        const QString table = largestTable(path, &rows);
        page(path, table, true);   // warm the file cache for everyone alike
        const double first = timeMs([&] { page(path, table, false); });
        const double last = timeMs([&] { page(path, table, true); });
        const double exp = timeMs([&] { mdbExport(path, table); });
        const double direct = timeMs([&] { directSorted(path, table); });
        std::printf("%-24s %-14s %6lld %10.2f %10.2f %10.2f %10.2f %7.2f\n",
                    QFileInfo(path).fileName().toUtf8().constData(), table.toUtf8().constData(), rows, first, last,
                    exp, direct, std::max(first, last) / exp);
    }
    // Memory over page moves: after a warm-up, many more moves must not make the process grow.
    const QString path = files.last();
    qint64 rows = 0;
    const QString table = largestTable(path, &rows);
    for (int i = 0; i < 50; ++i)
        page(path, table, i % 2);
    const long before = testing_support::residentKb();
    for (int i = 0; i < 1000; ++i)
        page(path, table, i % 2);
    const long after = testing_support::residentKb();
    std::printf("memory: %ld KB after 50 page moves, %ld KB after 1050 (growth %ld KB)\n", before, after,
                after - before);
    return 0;
}
