// Long database work runs off the window thread: the window goes on handling its events, shows
// the wait cursor, and a click made meanwhile is dropped rather than run after the work.
#include "WorkbenchFixture.h"
#include "ui/Busy.h"
#include <QTimer>

using namespace wbtest;

TEST_F(WorkbenchTest, SlowPageKeepsTheWindowAliveAndDropsClicksMadeMeanwhile) {
    const QString path = makeSqliteDb("busy.db", kUsersSql);
    connectWith(jetString(path));
    boxes->clear();
    // Counting two million generated rows takes the database a noticeable moment.
    const QString slow = "select x from (with recursive c(x) as (select 1 union all select x + 1 from c "
                         "where x < 2000000) select x from c) q";
    form->Text3->setText(slow);

    bool firedWhileBusy = false;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!ui::busy() || firedWhileBusy)
            return;
        firedWhileBusy = true;
        cursor = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        // The user clears the SQL box and asks for the next page while the page is read.
        QTest::mouseClick(form->Command6, Qt::LeftButton);
        QTest::mouseClick(form->nextpage, Qt::LeftButton);
    });
    probe.start();
    click(form->Command5);
    probe.stop();
    settle();

    EXPECT_TRUE(firedWhileBusy);
    EXPECT_EQ(cursor, Qt::WaitCursor);
    EXPECT_FALSE(ui::busy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(form->Text3->text(), slow);   // the click on "清空" was not run afterwards
    EXPECT_EQ(Module1().CurrentPage, 1);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("搜索记录条数：2000000 页码：1/200000"));
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_TRUE(form->nextpage->isEnabled());
}
