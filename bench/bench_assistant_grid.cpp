// Opening a 1,000,000-row table in the assistant's grid: time to the first rows on screen, peak
// memory, and a jump to the last row. Run by hand: bench_assistant_grid [folder]
#include "Settings.h"
#include "Unit1.h"
#include "Unit7.h"
#include "file/SingleFileDb.h"
#include "support/ProcessMemory.h"
#include "support/Sqlite.h"
#include "ui/DBGrid.h"
#include "ui/ErrorBox.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QToolButton>
#include <cstdio>

namespace {

const int kRows = 1000000;

void makeBigDb(const QString &path) {
    if (QFile::exists(path))
        return;
    sfdb::create(path, {});
    try {
        testing_support::sqlExecFile(
            path, "create table big (id integer primary key, name text, amount real, note text);"
                  "insert into big with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000) "
                  "select i, 'name ' || i, i * 0.25, '备注 ' || (i % 97) from n;");
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
    }
}

} // namespace

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const QString path = dir + "/bench_assistant_big.mdb";
    makeBigDb(path);
    std::printf("peak after making the file: %ld KB\n", testing_support::peakResidentKb());

    ui::setApplicationTitle(settings::ApplicationTitle());
    assistant::CreateForms();
    Form1->resize(1000, 700);
    Form1->show();
    app.processEvents();

    Form7->Edit1->setText(path);
    Form7->SpeedButton2Click();
    app.processEvents();

    QElapsedTimer t;
    t.start();
    Form1->ListBox1->setCurrentItem(Form1->ListBox1->findItems("big", Qt::MatchExactly).value(0));
    Form1->DBGrid1->viewport()->repaint();
    const qint64 openMs = t.elapsed();
    std::printf("band 2: %s\n", qPrintable(Form1->CoolBar1->band(2)));
    std::printf("first rows shown in %lld ms (goal 300): first row \"%s\"\n", openMs,
                qPrintable(Form1->DBGrid1->cellText(0, 1)));

    t.restart();
    const int last = Form1->DBGrid1->model()->rowCount() - 1;
    Form1->DBGrid1->setCurrentIndex(Form1->DBGrid1->model()->index(last, 1));
    Form1->DBGrid1->scrollToBottom();
    Form1->DBGrid1->viewport()->repaint();
    std::printf("last row (%d) shown in %lld ms: \"%s\"\n", last + 1, t.elapsed(),
                qPrintable(Form1->DBGrid1->cellText(last, 1)));

    t.restart();
    Form1->DBGrid1->verticalScrollBar()->setValue(Form1->DBGrid1->verticalScrollBar()->maximum() / 2);
    Form1->DBGrid1->viewport()->repaint();
    std::printf("middle shown in %lld ms\n", t.elapsed());

    const long peak = testing_support::peakResidentKb();
    std::printf("peak memory: %ld KB (goal under 100 MB = 102400 KB)\n", peak);
    const bool ok = openMs < 300 && peak < 102400 && Form1->DBGrid1->cellText(last, 1) == "name 1000000";
    assistant::DestroyForms();
    std::printf("%s\n", ok ? "OK" : "GOALS NOT MET");
    return ok ? 0 : 1;
}
