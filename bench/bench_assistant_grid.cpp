// The assistant's grid on a 10,000,000-row single-file table: time to the first rows on screen,
// Ctrl+End (which waits for the count), a scroll through the whole table in big steps, and the
// peak memory of the process after it. Each run is a process of its own; min and median are given.
// Run by hand: bench_assistant_grid [folder] [runs]   (the table is made once in the folder)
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
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <cstdio>

namespace {

// Ids run from 1 to kRows, so the last row (index kRows-1) has the name name 10000000 that the
// Ctrl+End check expects.
const qint64 kRows = 10000000;
// The goal for the median peak: 100 × 1024 = 102400 kB.
const long kGoalKb = 100 * 1024;

void makeBigDb(const QString &path) {
    // A file already there is used as it is, so the table is made once per folder.
    if (QFile::exists(path))
        return;
    std::printf("making %s (once)...\n", qPrintable(path));
    std::fflush(stdout);
    // Built under a .part name and renamed only once filled, so a build cut short never leaves a
    // file the check above would accept.
    const QString part = path + ".part";
    QFile::remove(part);
    sfdb::create(part, {});
    // One recursive count from 1 to kRows fills the table. Row i gets the name 'name i', the
    // amount i × 0.25 and one of 97 notes by i mod 97; row 4, for example, gets amount 1 and note
    // 4.
    testing_support::sqlExecFile(
        part, QStringLiteral("create table big (id integer primary key, name text, amount real, note text);"
                             "insert into big with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                             "select i, 'name ' || i, i * 0.25, '备注 ' || (i % 97) from n;")
                  .arg(kRows));
    QFile::rename(part, path);
}

// Press then release, sent straight to the widget and handled before sendEvent returns.
void pressCtrl(QWidget *w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
    QApplication::sendEvent(w, &release);
}

// One run: prints "RESULT <peak kB> <first rows ms> <Ctrl+End ms> <scroll ms> <ok>".
int oneRun(QApplication &app, const QString &path) {
    ui::setApplicationTitle(settings::ApplicationTitle());
    assistant::CreateForms();
    // A fixed size keeps the number of visible rows, and so the work of each repaint, the same
    // from run to run.
    Form1->resize(1000, 700);
    Form1->show();
    app.processEvents();
    Form7->Edit1->setText(path);
    // Called directly, not through runHandler: a failed connect ends this process without a RESULT
    // line, and the parent reports the missing result.
    Form7->SpeedButton2Click();
    app.processEvents();
    ui::DBGrid *grid = Form1->DBGrid1;

    QElapsedTimer t;
    t.start();
    // Timed from selecting big in the table list to a forced, synchronous repaint of the grid.
    Form1->ListBox1->setCurrentItem(Form1->ListBox1->findItems("big", Qt::MatchExactly).value(0));
    grid->viewport()->repaint();
    const qint64 openMs = t.elapsed();
    bool ok = grid->cellText(0, 1) == QLatin1String("name 1");

    t.restart();
    grid->setFocus();
    pressCtrl(grid, Qt::Key_End);
    grid->viewport()->repaint();
    const qint64 endMs = t.elapsed();
    // The current row must be the last one, and its name must be that of id 10000000.
    ok = ok && grid->dataSource()->currentRow() == kRows - 1 && grid->cellText(kRows - 1, 1) == QLatin1String("name 10000000");
    pressCtrl(grid, Qt::Key_Home);

    // Through the whole table in big steps, each step painted.
    t.restart();
    QScrollBar *bar = grid->rowScrollBar();
    const int steps = 500;
    for (int i = 1; i <= steps; ++i) {
        // The product is taken in 64 bits. With a maximum of 10,000,000, step 250 sets 10,000,000
        // × 250 / 500 = 5,000,000.
        bar->setValue(int(qint64(bar->maximum()) * i / steps));
        grid->viewport()->repaint();
    }
    const qint64 scrollMs = t.elapsed();
    // The check passes only if the last step reached the end and the model holds at most 200 rows
    // after the whole scroll.
    ok = ok && bar->value() == bar->maximum() && grid->model()->rowCount() <= 200;
    app.processEvents();
    const long peak = testing_support::peakResidentKb();
    assistant::DestroyForms();
    std::printf("RESULT %ld %lld %lld %lld %d\n", peak, openMs, endMs, scrollMs, ok ? 1 : 0);
    return ok ? 0 : 1;
}

template <typename T> T median(QList<T> v) {
    std::sort(v.begin(), v.end());
    // For an even count this is the upper middle: of four sorted values, the one at index 2.
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    // Uses the offscreen platform unless one is already set, so runs need no display; the child
    // processes inherit the setting.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--one"))
        return oneRun(app, args.value(2));

    const QString dir = args.size() > 1 ? args[1] : QDir::tempPath();
    // A missing count means 5, and a count that is not a number reads as 0 and becomes 1.
    const int runs = qMax(1, args.value(2, QStringLiteral("5")).toInt());
    const QString path = dir + "/bench_assistant_10m.mdb";
    try {
        makeBigDb(path);
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 2;
    }

    QList<long> peaks;
    QList<qint64> opens, ends, scrolls;
    bool allOk = true;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(app.applicationFilePath(), {QStringLiteral("--one"), path});
        p.waitForFinished(-1);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // Only the last RESULT line is read: 'RESULT peak open end scroll ok' splits into six
        // fields, f[0] being the word RESULT.
        const int at = out.lastIndexOf(QLatin1String("RESULT "));
        const QStringList f = out.mid(at).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '));
        if (at < 0 || f.size() < 6) {
            std::printf("run %d: no result (exit %d)\n%s", i + 1, p.exitCode(), qPrintable(out));
            allOk = false;
            continue;
        }
        peaks << f[1].toLong();
        opens << f[2].toLongLong();
        ends << f[3].toLongLong();
        scrolls << f[4].toLongLong();
        // A run with wrong rows still adds its timings but makes the whole bench fail.
        allOk = allOk && f[5] == QLatin1String("1");
        std::printf("run %d: peak %s KB, first rows %s ms, Ctrl+End %s ms, scroll through %s ms%s\n", i + 1,
                    qPrintable(f[1]), qPrintable(f[2]), qPrintable(f[3]), qPrintable(f[4]),
                    f[5] == QLatin1String("1") ? "" : "  (WRONG ROWS)");
        std::fflush(stdout);
    }
    if (peaks.isEmpty())
        return 1;
    std::printf("peak memory: min %ld KB, median %ld KB (goal under %ld KB)\n",
                *std::min_element(peaks.begin(), peaks.end()), median(peaks), kGoalKb);
    std::printf("first rows: min %lld ms, median %lld ms\n", *std::min_element(opens.begin(), opens.end()), median(opens));
    std::printf("Ctrl+End: min %lld ms, median %lld ms\n", *std::min_element(ends.begin(), ends.end()), median(ends));
    std::printf("scroll through: min %lld ms, median %lld ms\n", *std::min_element(scrolls.begin(), scrolls.end()),
                median(scrolls));
    const bool ok = allOk && median(peaks) < kGoalKb;
    std::printf("%s\n", ok ? "OK" : "GOALS NOT MET");
    return ok ? 0 : 1;
}
