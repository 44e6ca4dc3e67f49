// Start-up, main window rules, the window lock, menus, about box, the connection dialogs' strings,
// the Access dialog's browse buttons.
#include "AssistantFixture.h"
#include <QMenu>
#include <QSplitter>
#include "ServerForm.h"
#include "support/DesktopEntry.h"
#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <QStyle>
#include <QTest>

using namespace assistant_test;

// The fixture's freshly built windows, before any input. The actions and search controls that need
// a connection start disabled and the lists start empty. The keyword box holds its word as real
// text, not as a placeholder, so it must be cleared before the user can type.
TEST_F(AssistantTest, StartState) {
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("Corviston   制作：Kelpwright"));
    EXPECT_FALSE(Form1->SQLS2->isEnabled());
    EXPECT_FALSE(Form1->R1->isEnabled());
    EXPECT_FALSE(Form1->Edit1->isEnabled());
    EXPECT_FALSE(Form1->SpeedButton1->isEnabled());
    EXPECT_EQ(Form1->ListBox1->count(), 0);
    EXPECT_EQ(Form1->ComboBox1->count(), 0);
    EXPECT_EQ(Form1->Edit1->text(), QStringLiteral("关键字"));
    // band(n) reads the n-th status bar section, and the third one starts with no text at all.
    EXPECT_EQ(band(0), QStringLiteral("当前没有连接"));
    EXPECT_EQ(band(1), QStringLiteral("支持类型：MYSQL，MSSQL，ACCESS及ODBC数据源"));
    EXPECT_EQ(band(2), QString());
    // The grid starts with no row header column and with a bold column header font.
    EXPECT_TRUE(grid()->verticalHeader()->isHidden());
    EXPECT_TRUE(grid()->horizontalHeader()->font().bold());
    // Menu captions and the secondary windows' captions, as the user reads them.
    const QList<QPair<QAction *, QString>> captions = {
        {Form1->Access2, "&Access文件"}, {Form1->SqlServer1, "&Sql Server"}, {Form1->MySQL1, "&My SQL"},
        {Form1->N2, "数据源(&O)"},       {Form1->MDB4, "新建MDB数据库"},    {Form1->MDB3, "压缩MDB数据库"},
        {Form1->SQLS2, "执行SQL语句(&S)"}, {Form1->R1, "刷新显示(&R)"},     {Form1->A3, "本程序(&A)"},
        {Form1->G1, "Kelpwright站(&G)"}};
    // Each caption is compared with its '&' mnemonic included, so a caption change must keep the
    // same accelerator letter.
    for (const auto &c : captions)
        EXPECT_EQ(c.first->text(), c.second);
    EXPECT_EQ(Form2->windowTitle(), QStringLiteral("MS SQL 连接参数"));
    EXPECT_EQ(Form3->windowTitle(), QStringLiteral("MY SQL 连接参数"));
    EXPECT_EQ(Form4->windowTitle(), QStringLiteral("ODBC连接参数"));
    EXPECT_EQ(Form6->windowTitle(), QStringLiteral("执行SQL语句"));
    EXPECT_EQ(Form7->windowTitle(), QStringLiteral("Access数据库管理"));
    // All six secondary windows are built up front but hidden, and each carries the stays-on-top
    // flag so it is not lost behind the main window.
    for (QWidget *w : QList<QWidget *>{Form2, Form3, Form4, Form5, Form6, Form7}) {
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    }
}

// The navigator sits 270 px left of the frame's right edge. A requested size below the minimum
// snaps to a 721 x 300 frame, so the navigator ends at 721 - 270 = 451.
TEST_F(AssistantTest, ResizeSnapsToMinimumAndPlacesNavigator) {
    Form1->resize(900, 600);
    // The resize event must be delivered before geometry is read, or the old layout would be
    // measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(Form1->DBNavigator1->x(), Form1->frameGeometry().width() - 270);
    Form1->resize(500, 200);
    QCoreApplication::processEvents();
    // The limit applies to frameGeometry, the outer size with the window frame, not to the client
    // size given to resize().
    EXPECT_EQ(Form1->frameGeometry().width(), 721);
    EXPECT_EQ(Form1->frameGeometry().height(), 300);
    EXPECT_EQ(Form1->DBNavigator1->x(), 451);
}

// Even before any event has run, the navigator is placed for the snapped width. With a frame
// narrower than 721 px the expected x is 721 - 270 = 451, not width - 270.
TEST_F(AssistantTest, NavigatorIsInPlaceFromTheFirstPaint) {
    // As shown by the program, before any event was handled.
    EXPECT_EQ(Form1->DBNavigator1->x(), qMax(Form1->frameGeometry().width(), 721) - 270);
    QCoreApplication::processEvents();
    EXPECT_EQ(Form1->DBNavigator1->x(), Form1->frameGeometry().width() - 270);
}

TEST_F(AssistantTest, SplitterRefusesTableListBelowFifty) {
    // Splitter1CanResize takes the proposed table list width and the accept flag by reference. 49
    // clears the flag, while 50 and 200 leave it set, so 50 is the smallest width allowed.
    for (auto [width, accepted] : {std::pair{49, false}, std::pair{50, true}, std::pair{200, true}}) {
        int w = width;
        bool accept = true;
        Form1->Splitter1CanResize(w, accept);
        EXPECT_EQ(accept, accepted) << width;
    }
    // Forcing the sizes and emitting splitterMoved by hand runs the moved handler, which must push
    // the list back to exactly 50 px.
    Form1->Splitter1->setSizes({10, 600});
    emit Form1->Splitter1->splitterMoved(10, 1);
    EXPECT_EQ(Form1->ListBox1->width(), 50);
}

// Each menu item shows its window and disables Form1, and closing that window gives Form1 back.
// Three items share Form7, so the lock must be taken and released again for the same window on
// every round.
TEST_F(AssistantTest, EverySecondaryWindowLocksTheMainWindow) {
    struct Case {
        QAction *item;
        QWidget *window;
    };
    const Case cases[] = {{Form1->SqlServer1, Form2}, {Form1->MySQL1, Form3}, {Form1->N2, Form4},
                          {Form1->A3, Form5},         {Form1->Access2, Form7}, {Form1->MDB4, Form7},
                          {Form1->MDB3, Form7}};
    for (const Case &c : cases) {
        // The loop repeats the same expectations, so failures are labelled with the action's
        // object name.
        SCOPED_TRACE(c.item->objectName().toStdString());
        c.item->trigger();
        EXPECT_TRUE(c.window->isVisible());
        EXPECT_FALSE(Form1->isEnabled());
        c.window->close();   // the close box
        EXPECT_FALSE(c.window->isVisible());
        EXPECT_TRUE(Form1->isEnabled());
    }
    // The console is reached only when connected; its own window locks the same way.
    Form1->SQLS2Click();
    // The slot is called directly because the SQLS2 action starts disabled without a connection.
    // Form6's Button3 must release the lock.
    EXPECT_FALSE(Form1->isEnabled());
    Form6->Button3->click();
    EXPECT_TRUE(Form1->isEnabled());
    // The cancel buttons.
    Form1->SqlServer1Click();
    // Button2 of the connection dialogs must end the lock just as the close box does.
    Form2->Button2->click();
    EXPECT_TRUE(Form1->isEnabled());
    Form1->N2Click();
    Form4->Button2->click();
    EXPECT_TRUE(Form1->isEnabled());
    // Form7 is reopened before each button, so a button that hid the dialog but kept Form1 locked
    // would fail the isEnabled check.
    for (QToolButton *cancel : {Form7->SpeedButton3, Form7->SpeedButton4, Form7->SpeedButton7}) {
        Form1->Access2Click();
        cancel->click();
        EXPECT_FALSE(Form7->isVisible());
        EXPECT_TRUE(Form1->isEnabled());
    }
}

// The main window comes back when a secondary window hides, but for the Access dialog only when
// it closes.
TEST_F(AssistantTest, MainWindowLockEndsOnHideOrForTheAccessDialogOnClose) {
    Form1->N2Click();
    ASSERT_TRUE(Form4->isVisible());
    EXPECT_FALSE(Form1->isEnabled());
    // For the connection dialogs a plain hide(), with no close event, is enough to end the lock.
    Form4->hide();
    EXPECT_TRUE(Form1->isEnabled());

    Form1->Access2Click();
    ASSERT_TRUE(Form7->isVisible());
    EXPECT_FALSE(Form1->isEnabled());
    Form7->hide();
    // Form7 alone stays locked when merely hidden. It is shown again and then closed, and only
    // that close brings Form1 back.
    EXPECT_FALSE(Form1->isEnabled());
    Form7->show();
    Form7->close();
    EXPECT_FALSE(Form7->isVisible());
    EXPECT_TRUE(Form1->isEnabled());
}

// Each Access menu item picks its own tab on every opening. Access2 gives tab 0 even after tab 2
// was left current, so the last tab is never restored.
TEST_F(AssistantTest, AccessMenuItemsChooseTheTab) {
    Form1->MDB3->trigger();
    EXPECT_EQ(Form7->PageControl1->currentIndex(), 2);
    Form7->close();
    Form1->Access2->trigger();
    EXPECT_EQ(Form7->PageControl1->currentIndex(), 0);
    Form7->PageControl1->setCurrentIndex(2);
    Form7->close();
    Form1->MDB4->trigger();
    EXPECT_EQ(Form7->PageControl1->currentIndex(), 1);
    EXPECT_EQ(Form7->PageControl1->tabText(0), QStringLiteral("连接"));
    EXPECT_EQ(Form7->PageControl1->tabText(1), QStringLiteral("新建"));
    EXPECT_EQ(Form7->PageControl1->tabText(2), QStringLiteral("压缩"));
}

TEST_F(AssistantTest, AboutBoxAndHomePage) {
    Form1->A3->trigger();
    EXPECT_EQ(Form5->Label1->text(), QStringLiteral("Corviston"));
    const QStringList lines = Form5->Memo1->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 8);
    // The first memo line embeds settings::HomePageUrl() in square brackets, and the memo has
    // exactly eight lines.
    EXPECT_EQ(lines[0], QStringLiteral("程序制作：Kelpwright [") + settings::HomePageUrl() + "]");
    EXPECT_EQ(lines[2], QStringLiteral("功能：各种数据库的连接,管理,Access数据库"));
    EXPECT_EQ(lines[7], QStringLiteral("欢迎大伙有时间到Kelpwright站聊聊"));
    EXPECT_FALSE(Form5->Memo1->isEnabled());
    EXPECT_TRUE(Form5->Memo1->isReadOnly());
    Form5->close();
    // shell is the fixture's fake shell. Making it report failure shows that G1 still passes
    // exactly the home page URL and raises no message box.
    shell.result = false;   // a failure goes unreported
    Form1->G1->trigger();
    EXPECT_EQ(shell.opened, QStringList{settings::HomePageUrl()});
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(AssistantTest, KeywordBoxEmptiesOnEveryClick) {
    Form1->Edit1->setEnabled(true);
    // The box is emptied by every click, not only the first, so typed text is lost when the user
    // clicks back into it.
    QTest::mouseClick(Form1->Edit1, Qt::LeftButton);
    EXPECT_EQ(Form1->Edit1->text(), QString());
    QTest::keyClicks(Form1->Edit1, "abc");
    QTest::mouseClick(Form1->Edit1, Qt::LeftButton);
    EXPECT_EQ(Form1->Edit1->text(), QString());
}

TEST_F(AssistantTest, ConnectionStringsTakeValuesAsTyped) {
    // These are the dialogs' default field values. An empty password still produces its key with
    // an empty value, as the Jet string shows.
    EXPECT_EQ(Form2->connectionString(),
              QStringLiteral("server=localhost,1433;database=msdb;uid=sa;pwd=;driver={sql server}"));
    EXPECT_EQ(Form3->connectionString(),
              QStringLiteral("server=localhost;port=3306;database=test;uid=test;pwd=;option=16386;driver={mysql}"));
    EXPECT_EQ(Form4->connectionString(), QStringLiteral("dsn=test"));
    EXPECT_EQ(assistant::fillJetConnectionFormat("/data/a.mdb", ""),
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/a.mdb;Jet OLEDB:Database Password=;"));
    // Typed values go into the string exactly as entered, with no trimming or case change.
    Form3->Edit1->setText("db.example");
    Form3->Edit5->setText("secret");
    EXPECT_EQ(Form3->connectionString(),
              QStringLiteral("server=db.example;port=3306;database=test;uid=test;pwd=secret;option=16386;driver={mysql}"));
    // A value that would add keys of its own stays one value.
    Form3->Edit5->setText("a;driver={x}");
    // The built string is read back with db::ConnectionString::parse. Any quoting the builder
    // applies to ';' or '=' inside a value must survive that round trip, and the real driver key
    // must keep its value.
    const auto parsed = db::ConnectionString::parse(Form3->connectionString());
    EXPECT_EQ(parsed.value("pwd"), QStringLiteral("a;driver={x}"));
    EXPECT_EQ(parsed.value("driver"), QStringLiteral("mysql"));
    // The Jet builder is held to the same rule: a path with ';' and a password with a quote and a
    // trailing ';'.
    const auto jet = db::ConnectionString::parse(assistant::fillJetConnectionFormat("/d/x;y.mdb", "p\"w;"));
    EXPECT_EQ(jet.value("Data Source"), QStringLiteral("/d/x;y.mdb"));
    EXPECT_EQ(jet.value("Jet OLEDB:Database Password"), QStringLiteral("p\"w;"));
}

// The three browse buttons all go through the fixture's fake file dialog `files`. A cancelled
// dialog leaves the edit untouched, and an accepted one writes the path only into the clicked
// button's own edit.
TEST_F(AssistantTest, BrowseButtonsShareTheFileDialog) {
    Form1->Access2Click();
    Form7->Edit1->setText("kept");
    // cancel() and accept() script the answer to the next request before the button is clicked.
    files.cancel();
    Form7->SpeedButton1->click();
    EXPECT_EQ(Form7->Edit1->text(), QStringLiteral("kept"));
    ASSERT_EQ(files.requests.size(), 1);
    EXPECT_EQ(files.last().mode, ui::FileDialogMode::Open);
    // The dialog is an Open dialog that still accepts a name that doesn't exist yet. It adds the
    // mdb suffix and offers two filters, *.mdb first.
    EXPECT_FALSE(files.last().mustExist);
    EXPECT_EQ(files.last().defaultSuffix, QStringLiteral("mdb"));
    ASSERT_EQ(files.last().filters.size(), 2);
    EXPECT_EQ(files.last().filters[0].second, QStringLiteral("*.mdb"));

    files.accept("/tmp/one.mdb");
    Form7->SpeedButton6->click();
    EXPECT_EQ(Form7->Edit2->text(), QStringLiteral("/tmp/one.mdb"));
    files.accept("/tmp/two.mdb");
    Form7->SpeedButton9->click();
    // The dialog starts at the last file chosen by any of the buttons: SpeedButton9 on the compact
    // tab opens at the file picked through SpeedButton6.
    EXPECT_EQ(files.last().fileName, QStringLiteral("/tmp/one.mdb"));   // starts at the last file
    EXPECT_EQ(Form7->Edit3->text(), QStringLiteral("/tmp/two.mdb"));
    files.accept("/tmp/three.mdb");
    Form7->SpeedButton1->click();
    EXPECT_EQ(Form7->Edit1->text(), QStringLiteral("/tmp/three.mdb"));
    // Edit2 keeps one.mdb, because a pick never writes into the other tabs' edits.
    EXPECT_EQ(Form7->Edit2->text(), QStringLiteral("/tmp/one.mdb"));
}

TEST_F(AssistantTest, PasswordBoxesHideWhatIsTyped) {
    // All five password edits hide their text, and their style's password character hint is '#'.
    for (QLineEdit *e : {Form2->Edit5, Form3->Edit5, Form7->MaskEdit1, Form7->MaskEdit2, Form7->MaskEdit3}) {
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
        EXPECT_EQ(e->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, e), '#');
    }
}

// errorBoxText adds '.' unless the text is empty or already ends in '.', '!', ')', '。' or '！'.
// Letters, CJK characters and '/' get the stop, so "x/" becomes "x/.".
TEST(ErrorBoxText, FullStopAfterCharactersAboveIt) {
    const QList<QPair<QString, QString>> cases = {
        {"no such table", "no such table."}, {"ends.", "ends."}, {"bang!", "bang!"}, {"表不存在", "表不存在."},
        {"", ""}, {"(x)", "(x)"}, {"x)", "x)"}, {"x/", "x/."}, {"只读。", "只读。"}, {"好！", "好！"}};
    for (const auto &c : cases)
        EXPECT_EQ(ui::errorBoxText(c.first), c.second) << c.first.toStdString();
}

TEST_F(AssistantTest, TabOrderStartsInTheTableListAndSkipsTheSpeedButton) {
    Form1->activateWindow();
    // Focus only lands once the window is really active, hence the wait before the first check.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    EXPECT_EQ(Form1->focusWidget(), Form1->ListBox1);
    // Disabled widgets are skipped by Tab, so Edit1 and SpeedButton1 are enabled first to prove
    // the order: DBGrid1, Edit1, ComboBox1, back to ListBox1.
    Form1->Edit1->setEnabled(true);
    Form1->SpeedButton1->setEnabled(true);
    QStringList visited;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, (QStringList{"DBGrid1", "Edit1", "ComboBox1", "ListBox1"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), Form1->ComboBox1);
    // The search button never takes the focus, also not when clicked.
    EXPECT_EQ(Form1->SpeedButton1->focusPolicy(), Qt::NoFocus);
    // A mouse click on the NoFocus button leaves the focus in ComboBox1.
    QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), Form1->ComboBox1);
}

// Both server dialogs are cast to their ServerForm base. Tabbing into the Edit5 password box
// leaves its text unselected, while backtabbing into Edit3 selects all of it.
TEST_F(AssistantTest, PasswordBoxesKeepTheirTextUnselectedOnTab) {
    for (assistant::ServerForm *f : {static_cast<assistant::ServerForm *>(Form2),
                                     static_cast<assistant::ServerForm *>(Form3)}) {
        SCOPED_TRACE(f->windowTitle().toStdString());
        f->show();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        f->Edit5->setText("secret");
        f->Edit3->setFocus(Qt::MouseFocusReason);
        // The Tab key goes to Edit3, which was given the focus first, so the move is a real focus
        // change into Edit5.
        QTest::keyClick(f->Edit3, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), f->Edit5);
        EXPECT_FALSE(f->Edit5->hasSelectedText());
        // The other boxes select their text on entry, as before.
        QTest::keyClick(f->Edit5, Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), f->Edit3);
        EXPECT_EQ(f->Edit3->selectedText(), f->Edit3->text());
        f->hide();
    }
}

TEST_F(AssistantTest, AboutBoxTextIsTheGreyOfADisabledControl) {
    Form1->A3->trigger();
    // The memo's area is grabbed from Form5 and its darkest pixel grey is found. If the disabled
    // text grey is 120, darkest values from 96 to 144 pass, and anything up to 40 fails as near
    // black.
    const QImage img = Form5->grab(Form5->Memo1->geometry()).toImage();
    int darkest = 255;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            darkest = qMin(darkest, qGray(img.pixel(x, y)));
    const int grey = qGray(Form5->palette().color(QPalette::Disabled, QPalette::WindowText).rgb());
    EXPECT_GT(darkest, 40);   // not black
    EXPECT_LE(std::abs(darkest - grey), 24) << darkest << " vs " << grey;
}

TEST_F(AssistantTest, ProgramIconAndDesktopEntry) {
    // The main window's icon and the desktop entry are both checked against the "sql" name by the
    // shared support helper.
    testing_support::expectIconAndDesktopEntry(Form1->windowIcon(), "sql");
}
