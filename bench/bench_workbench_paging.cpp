// From a click of the next-page button to the text area written, against the data layer's own
// read of the same page, on a table of 1,000,000 rows in a single-file database.
//   bench_workbench_paging [rows]      (QT_QPA_PLATFORM=offscreen is set when unset)
#include "Form1.h"
#include "Module1.h"
#include "data/Connection.h"
#include "data/Recordset.h"
#include "support/FakeMessageBox.h"
#include "support/Sqlite.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// What the last box said, so that an error shows up in the output.
QString lastBox(const testing_support::FakeMessageBox &boxes) {
    return boxes.shown.isEmpty() ? QString() : boxes.last().title + ": " + boxes.last().text;
}

void build(const QString &path, int rows) {
    try {
        testing_support::sqlExecFile(path, QStringLiteral(
            "begin; create table big (id integer primary key, name text, amount real, note text);"
            "with recursive c(i) as (select 1 union all select i+1 from c where i < %1) "
            "insert into big select i, 'name ' || i, i * 0.25, 'a note of some length for row ' || i from c;"
            "commit;").arg(rows));
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "build failed: %s\n", qPrintable(e.description()));
        std::exit(1);
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The layer alone: open, count, page size, position, read the page's values, close.
double layerPage(const QString &conn, qint64 page, int pageSize) {
    QElapsedTimer t;
    t.start();
    db::Connection c;
    c.Open(conn);
    db::Recordset rs;
    rs.Open("select * from big order by 1 desc", c);
    rs.RecordCount();
    rs.setPageSize(pageSize);
    if (rs.PageCount() > 1)
        rs.setAbsolutePage(page);
    QString sink;
    for (int n = 0; n < pageSize && !rs.IsEOF(); ++n) {
        for (int j = 0; j < rs.FieldCount(); ++j)
            sink += rs.text(j);
        rs.MoveNext();
    }
    rs.Close();
    c.Close();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString path = dir.path() + "/big.db";
    std::printf("building %d rows...\n", rows);
    build(path, rows);
    const QString conn = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Jet OLEDB:Database Password=";

    testing_support::FakeMessageBox boxes;   // answers every box
    Form1 form;
    form.show();
    form.Combo2->setText(conn);
    form.Command1->click();
    const int pick = form.Combo1->findText("big");
    form.Combo1->setCurrentIndex(pick);
    emit form.Combo1->activated(pick);
    form.Command2->click();   // page 1 of all fields, 10 a page
    if (boxes.shown.size() != 1) {
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(lastBox(boxes)));
        return 1;
    }

    const int pageSize = 10;
    const int runs = 15;
    for (qint64 target : {qint64(2), qint64(50000)}) {
        std::vector<double> ui, layer;
        for (int r = 0; r < runs; ++r) {
            layer.push_back(layerPage(conn, target, pageSize));
            Module1().CurrentPage = target - 1;
            QElapsedTimer t;
            t.start();
            form.nextpage->click();   // renders synchronously: Text2 is written when it returns
            ui.push_back(t.nsecsElapsed() / 1e6);
        }
        if (Module1().CurrentPage != target || boxes.shown.size() != 1) {
            std::fprintf(stderr, "render failed: %s\n", qPrintable(lastBox(boxes)));
            return 1;
        }
        const double u = median(ui), l = median(layer);
        std::printf("page %6lld: nextpage to Text2 %8.2f ms, layer page read %8.2f ms, ratio %.2f %s\n",
                    static_cast<long long>(target), u, l, u / l, u / l <= 1.5 ? "(within 1.5x)" : "(OVER 1.5x)");
    }
    return 0;
}
