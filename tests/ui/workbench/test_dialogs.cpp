// The six connection dialogs: captions, sizes and boxes, focus order, Esc, the main-window lock, one instance, and
// each connect action against a real database or up to the driver's own error.
#include "WorkbenchFixture.h"
#include "Form3.h"
#include "Form4.h"
#include "Form5.h"
#include "Form6.h"
#include "Form8.h"
#include "form2.h"
#include "file/SingleFileDb.h"
#include "ui/Twips.h"
#include <QPointer>
#include <QStyle>

using namespace wbtest;

// Adds helpers over WorkbenchTest for the six connection dialogs. The test reaches the dialogs
// through ui::SecondaryWindow instead of holding them itself.
class DialogTest : public WorkbenchTest {
protected:
    // Opens a dialog through its menu item and makes it the active window.
    template <class W> W *open(const char *menu) {
        // settle() lets the triggered action finish, so the window exists before existing<W>()
        // looks for it.
        find<QAction>(menu)->trigger();
        settle();
        // EXPECT rather than ASSERT is used, so a missing window is reported and nullptr is
        // returned for the caller to check.
        W *w = ui::SecondaryWindow::existing<W>();
        EXPECT_TRUE(w);
        if (w) {
            // The dialog is made the active window so focus and key clicks land in it.
            QApplication::setActiveWindow(w);
            settle();
        }
        return w;
    }
    // The focus order in dialog w from the focus at opening, following Tab. A focus outside w is
    // marked: the main window has boxes of the same names.
    static QStringList focusOrder(QWidget *w, int steps) {
        // Each step records the current focus and then presses Tab. The first entry is the focus
        // at opening, so in the tables below the last entry repeats the first when Tab wraps
        // around.
        QStringList names;
        for (int i = 0; i < steps; ++i) {
            QWidget *f = QApplication::focusWidget();
            if (!f)
                names << QStringLiteral("<none>");
            else if (f == w || w->isAncestorOf(f))
                names << f->objectName();
            else
                names << QStringLiteral("<outside>") + f->objectName();
            if (f)
                QTest::keyClick(f, Qt::Key_Tab);
        }
        return names;
    }
    // A missing box yields "<missing>", so the compare fails by name instead of dereferencing
    // null.
    static QString boxText(QWidget *w, const char *name) {
        auto *e = w->findChild<QLineEdit *>(QLatin1String(name));
        return e ? e->text() : QStringLiteral("<missing>");
    }
    // ASSERT_TRUE inside a void helper returns only from the helper; the calling test carries on.
    static void type(QWidget *w, const char *name, const QString &text) {
        auto *e = w->findChild<QLineEdit *>(QLatin1String(name));
        ASSERT_TRUE(e) << name;
        e->setText(text);
    }
};

TEST_F(DialogTest, CaptionsSizesBoxesAndFocusOrderOfEachDialog) {
    // One row per dialog: menu action name, window title, frame object name with its caption and
    // colour, client size in twips, the expected Tab sequence, the opening box texts, and the
    // boxes that hide input.
    struct D {
        const char *menu, *title, *frame, *frameCaption;
        QColor colour;
        int clientW, clientH;
        QStringList focus;
        QList<QPair<const char *, const char *>> texts;
        QStringList passwordBoxes;
    };
    const D dialogs[] = {
        {"dataaccess", "Ms Access数据库 连接参数", "Frame1", "Ms Access数据库 连接参数", QColor(192, 64, 0), 6045, 2025,
         {"Command1", "Text1", "Text2", "Command2", "Command4", "Command1"},
         {{"Text1", "db.mdb"}, {"Text2", ""}}, {"Text2"}},
        {"datamssql", "Ms Sqlserver连接", "Frame1", "SQL SERVER  连接参数", QColor(0, 0, 128), 6195, 2535,
         {"Text1", "Text2", "Text3", "Text4", "Text5", "Command1", "Command2", "Text1"},
         {{"Text1", "localhost"}, {"Text2", "1433"}, {"Text3", "sa"}, {"Text4", ""}, {"Text5", ""}}, {"Text4"}},
        {"dataodbc", "连接 ODBC 数据源", "Frame3", "ODBC 数据源 连接参数", QColor(0, 128, 0), 6375, 2520,
         {"Text1", "Text2", "Text3", "Text4", "Command1", "Command2", "Text1"},
         {{"Text1", "dsnname"}, {"Text2", "database"}, {"Text3", "sa"}, {"Text4", ""}}, {"Text4"}},
        {"datadb2", "DB2 数据库连接", "Frame1", "DB2  连接参数", QColor(0, 0, 128), 6165, 2460,
         {"Text1", "Text3", "Text4", "Command2", "Command1", "Text2", "Text5", "Text1"},
         {{"Text1", "127.0.0.1"}, {"Text2", "1142"}, {"Text3", "User Id"}, {"Text4", ""}, {"Text5", "MyDB"}}, {"Text4"}},
        {"dataoracle", "Oracle 数据库连接", "Frame3", "Oracle 数据库 连接参数", QColor(128, 0, 128), 6390, 2580,
         {"Text3", "Text2", "Text1", "Command2", "Command1", "Command3", "Text3"},
         {{"Text1", ""}, {"Text2", ""}, {"Text3", ""}}, {"Text3"}},
        {"datamysql", "MYSQL 连接参数 请确认装了MYSQL ODBC驱动", "Frame1", "My SQL 连接参数", QColor(0, 128, 128), 6210, 2445,
         {"Text1", "Text3", "Text4", "Command2", "Command1", "Text2", "Text5", "Text1"},
         {{"Text1", "localhost"}, {"Text2", "3306"}, {"Text3", ""}, {"Text4", ""}, {"Text5", ""}}, {"Text4"}},
    };
    for (const D &d : dialogs) {
        SCOPED_TRACE(d.menu);
        QWidget *w = openByMenu(d.menu);
        ASSERT_TRUE(w);
        QApplication::setActiveWindow(w);
        settle();
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(d.title));
        // The client size is given in twips and converted with the same twipsToPixels used
        // elsewhere.
        EXPECT_EQ(w->size(), QSize(ui::twipsToPixels(d.clientW), ui::twipsToPixels(d.clientH)));
        EXPECT_EQ(w->minimumSize(), w->maximumSize());
        auto *frame = w->findChild<wb::Frame *>(QLatin1String(d.frame));
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->title(), QString::fromUtf8(d.frameCaption));
        EXPECT_EQ(frame->captionColour(), d.colour);
        for (const auto &t : d.texts)
            EXPECT_EQ(boxText(w, t.first), QString::fromUtf8(t.second)) << t.first;
        // Each password box must echo as Password, with its style giving '#' as the masking
        // character.
        for (const QString &p : d.passwordBoxes) {
            auto *box = w->findChild<QLineEdit *>(p);
            EXPECT_EQ(box->echoMode(), QLineEdit::Password);
            EXPECT_EQ(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box), '#');
        }
        // No push button in any dialog may be default or auto-default.
        for (auto *b : w->findChildren<QPushButton *>())
            EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->objectName().toStdString();
        EXPECT_EQ(focusOrder(w, int(d.focus.size())), d.focus);
        // The main form is locked while the dialog is open and unlocked after close; the next
        // iteration relies on this unlock.
        EXPECT_FALSE(form->isEnabled());
        w->close();
        settle();
        EXPECT_TRUE(form->isEnabled());
    }
}

TEST_F(DialogTest, AccessDialogInConnectMode) {
    form2 *f = open<form2>("dataaccess");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->Command2->isVisible());
    // In connect mode Command3 is hidden, while the browse button Command1 and the connect button
    // Command2 are shown.
    EXPECT_FALSE(f->Command3->isVisible());
    EXPECT_TRUE(f->Command1->isVisible());
    EXPECT_EQ(f->Command1->text(), QStringLiteral("浏览(&B)"));
    EXPECT_EQ(f->Command1->toolTip(), QStringLiteral("寻找本机的ACCESS文件"));
    EXPECT_EQ(f->Text2->toolTip(), QStringLiteral("如无密码请留空"));
    EXPECT_EQ(f->Command2->toolTip(), QStringLiteral("填上数据库路径后点击连接ACCESS数据库"));
    EXPECT_EQ(f->Label1->text(), QStringLiteral("数据库路径："));
    EXPECT_EQ(f->Label2->text(), QStringLiteral("数据库密码："));
}

TEST_F(DialogTest, EscCancelAndReopening) {
    Form3 *f = open<Form3>("datamssql");
    ASSERT_TRUE(f);
    EXPECT_FALSE(form->isEnabled());
    // Opening again while open: still one window.
    ui::SecondaryWindow::openWindow<Form3>();
    // Asking to open the dialog while it is already open must reuse it, so counting Form3
    // top-levels gives 1.
    int count = 0;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (qobject_cast<Form3 *>(t))
            ++count;
    EXPECT_EQ(count, 1);
    // F4 reaches nothing while the main window is locked.
    QTest::keyClick(f, Qt::Key_F4);
    settle();
    // The dialog must still be the existing Form3 after F4, so the key closed nothing.
    EXPECT_EQ(ui::SecondaryWindow::existing<Form3>(), f);

    f->Text1->setText("typed");
    // Esc from Text3 closes and destroys the dialog, drops the typed text and shows no box.
    QTest::keyClick(f->Text3, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(ui::SecondaryWindow::existing<Form3>());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_TRUE(boxes->shown.isEmpty());

    f = open<Form3>("datamssql");
    // Text1 is back to its default, which shows the earlier window was destroyed rather than
    // hidden.
    EXPECT_EQ(f->Text1->text(), "localhost");   // created anew
    // Command1 closes this dialog and unlocks the main form, as Esc did.
    click(f->Command1);
    settle();
    EXPECT_FALSE(ui::SecondaryWindow::existing<Form3>());
    EXPECT_TRUE(form->isEnabled());

    // Esc in every other dialog, from its first box.
    for (const char *menu : {"dataaccess", "dataodbc", "datadb2", "dataoracle", "datamysql"}) {
        QWidget *w = openByMenu(menu);
        ASSERT_TRUE(w) << menu;
        QApplication::setActiveWindow(w);
        // The QPointer shows whether Esc destroyed the window rather than only hiding it.
        QPointer<QWidget> alive = w;
        QTest::keyClick(w->findChild<QLineEdit *>("Text1"), Qt::Key_Escape);
        settle();
        EXPECT_TRUE(form->isEnabled()) << menu;
        EXPECT_TRUE(alive.isNull()) << menu;
    }
}

TEST_F(DialogTest, AccessDialogConnectsToASingleFileDatabase) {
    const QString path = makeSqliteDb("dlg.db", kUsersSql);
    form2 *f = open<form2>("dataaccess");
    f->Text1->setText(path);
    // Command2 connects; exactly one box with the success title is expected before the dialog
    // closes.
    click(f->Command2);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->last().title, QStringLiteral("提示"));
    settle();
    EXPECT_FALSE(ui::SecondaryWindow::existing<form2>());
    EXPECT_TRUE(form->isEnabled());
    // The dialog builds a Jet-style string from the path with an empty password and puts it into
    // the main window's box.
    EXPECT_EQ(form->Combo2->text(), "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Jet OLEDB:Database Password=");
    EXPECT_EQ(form->Text4->text(), QStringLiteral("连接信息：ACCESS数据库地址：") + path);
    EXPECT_EQ(Module1().DbKind, "access");
    EXPECT_EQ(form->Combo1->count(), 1);
}

TEST_F(DialogTest, AccessDialogPasswordsAndMissingFiles) {
    const QString path = testing_support::tempDir() + "/pw.db";
    QFile::remove(path);
    // The file is created with the password "a;b ", which serves both the wrong-password case and
    // the later whole-password case.
    sfdb::create(path, QStringLiteral("a;b "));
    form2 *f = open<form2>("dataaccess");
    // Wrong password, then a missing file: error box, the dialog stays with what was typed.
    for (const QString &p : {path, testing_support::tempDir() + "/absent.db"}) {
        boxes->clear();
        f->Text1->setText(p);
        f->Text2->setText("wrong");
        click(f->Command2);
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->last().title, QStringLiteral("错误提示！"));
        EXPECT_EQ(boxes->last().icon, ui::Icon::Exclamation);
        settle();
        // After the failure the dialog stays open and the main window stays locked.
        EXPECT_EQ(ui::SecondaryWindow::existing<form2>(), f);
        EXPECT_FALSE(form->isEnabled());
        EXPECT_EQ(f->Text2->text(), "wrong");
        EXPECT_TRUE(form->Combo2->text().contains(p));   // the string that was tried
    }
    // The failed attempt must not create the absent file.
    EXPECT_FALSE(QFile::exists(testing_support::tempDir() + "/absent.db"));
    // A password with ";" and a trailing space reaches the engine whole.
    boxes->clear();
    f->Text1->setText(path);
    f->Text2->setText("a;b ");
    click(f->Command2);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->last().title, QStringLiteral("提示")) << boxes->last().text.toStdString();
    // The password is wrapped in double quotes in the string, so the ';' and the trailing space
    // stay part of it.
    EXPECT_TRUE(form->Combo2->text().endsWith("Password=\"a;b \""));
}

TEST_F(DialogTest, ServersWithoutADriverOrServerGiveTheDriversError) {
    // Each case gives the dialog, its connect button, the boxes to type into, and the exact
    // connection string the dialog should build.
    struct Case {
        const char *menu, *button;
        QList<QPair<const char *, QString>> typed;
        QString string;
    };
    // No server or driver is expected to answer, so each connect fails with the driver's error,
    // yet the built string still reaches Combo2.
    const Case cases[] = {
        {"datamssql", "Command2", {{"Text1", "127.0.0.1"}, {"Text2", "1"}},
         "server=127.0.0.1,1;database=;uid=sa;pwd=;driver={sql server}"},
        {"datadb2", "Command2", {}, "Provider=DB2OLEDB;Network Transport Library=TCPIP;Network Address=127.0.0.1;"
                                    "Package Collection=MyPackage;Host CCSID=1142;Initial Catalog=MyDB;User ID=User Id;Password="},
        {"dataoracle", "Command2", {{"Text1", "orcl"}}, "Provider=OraOLEDB.Oracle;Data Source=orcl;User Id=;Password=;"},
        {"dataoracle", "Command3", {{"Text1", "orcl"}}, "Provider=msdaora;Data Source=orcl;User Id=;Password=;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.menu) + " " + c.button);
        boxes->clear();
        // DbKind and the status text are set to marker values, to show that a failed connect
        // leaves them alone except where noted below.
        Module1().DbKind = "before";
        form->Text4->setText("status before");
        QWidget *w = openByMenu(c.menu);
        ASSERT_TRUE(w);
        for (const auto &t : c.typed)
            type(w, t.first, t.second);
        click(w->findChild<QPushButton *>(QLatin1String(c.button)));
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->last().title, QStringLiteral("错误提示！"));
        EXPECT_FALSE(boxes->last().text.isEmpty());
        EXPECT_EQ(form->Combo2->text(), c.string);
        EXPECT_EQ(Module1().DbKind, "before");
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(form->isEnabled());
        // The MS-provider button writes its status before connecting, so it stays after a failure.
        if (QString(c.button) == "Command3")
            EXPECT_EQ(form->Text4->text(), QStringLiteral("连接信息： 数据源：orcl使用MS驱动连接"));
        else
            EXPECT_EQ(form->Text4->text(), "status before");
        w->close();
        settle();
    }
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(DialogTest, MySqlDialogConnectsAndPagesTablesOnMariaDb) {
    // Needs a MySQL-compatible server from QM_REQUIRE_MYSQL. The test database is set up from this
    // script and reached through maria.name.
    auto srv = QM_REQUIRE_MYSQL();
    MariaDb maria(srv, "create table users (ID int, Name varchar(20));"
                       "insert into users values (1,'Bob'),(2,'Ann'),(3,'Tom');"
                       "create table `Order Details` (`Unit Price` decimal(6,2), Qty int);"
                       "insert into `Order Details` values (2.50, 3)");
    Form8 *f = open<Form8>("datamysql");
    f->Text1->setText(srv.host);
    f->Text2->setText(QString::number(srv.port));
    f->Text5->setText(maria.name);
    f->Text3->setText(srv.user);
    f->Text4->setText(srv.password);   // holds ";": enclosed in braces
    click(f->Command2);
    ASSERT_EQ(boxes->shown.size(), 1);
    ASSERT_EQ(boxes->last().title, QStringLiteral("提示")) << boxes->last().text.toStdString();
    boxes->clear();
    settle();
    EXPECT_FALSE(ui::SecondaryWindow::existing<Form8>());
    EXPECT_EQ(Module1().DbKind, "mysql");
    EXPECT_EQ(form->Text4->text(), QStringLiteral("连接信息：MY SQL server地址：") + srv.host +
                                       QStringLiteral("    操作数据库：") + maria.name);
    // The dialog wraps the password in braces and appends the option value and the driver name
    // after it.
    EXPECT_EQ(form->Combo2->text(), "server=" + srv.host + ";port=" + QString::number(srv.port) + ";database=" +
                                        maria.name + ";uid=" + srv.user + ";pwd={" + srv.password +
                                        "};option=16386;driver={mysql}");
    EXPECT_EQ(form->Combo1->count(), 2);

    pickTable("users");
    // A page size of 2 over three rows gives two pages, and the generated query orders by the
    // first column descending, so page 1 shows IDs 3 and 2 and page 2 shows 1.
    form->Combo3->setText("2");
    click(form->Command2);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->last().text.toStdString();
    EXPECT_EQ(form->Text2->text(), QStringLiteral("查询字段：\r\n  [0]ID  [1]Name\r\n\r\n1】  ■3  ■Tom\r\n\r\n2】  ■2  ■Ann\r\n\r\n"));
    EXPECT_EQ(form->Label2->text(), QStringLiteral("记录条数：3 页码：1/2"));
    click(form->nextpage);
    EXPECT_EQ(form->Text2->text(), QStringLiteral("查询字段：\r\n  [0]ID  [1]Name\r\n\r\n3】  ■1  ■Bob\r\n\r\n"));
    EXPECT_EQ(form->Label2->text(), QStringLiteral("记录条数：3 页码：2/2"));

    // A table name with a space is quoted with backticks in the generated query, as the Text3
    // check shows.
    pickTable("Order Details");
    click(form->Command2);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->last().text.toStdString();
    EXPECT_EQ(form->Text3->text(), "select * from `Order Details` order by 1 desc");
    // The decimal 2.50 keeps both of its places in the page text.
    EXPECT_TRUE(form->Text2->text().endsWith(QStringLiteral("1】  ■2.50  ■3\r\n\r\n"))) << form->Text2->text().toStdString();

    // SQL error from the server through the SQL box.
    form->Text3->setText("select nosuchcolumn from users");
    // Command5 runs the SQL in Text3, and the server's error text, including the bad column name,
    // reaches the error box.
    click(form->Command5);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_TRUE(boxes->last().text.contains("nosuchcolumn")) << boxes->last().text.toStdString();
}

TEST_F(DialogTest, OdbcDialogOnMariaDbAndSqliteDataSources) {
    auto srv = QM_REQUIRE_MYSQL();
    MariaDb maria(srv, "create table users (ID int, Name varchar(20)); insert into users values (1,'Bob')");
    // The process id makes the DSN names differ between processes.
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    // The registered DSN name is typed into the dialog's Text1 and reappears in the status text.
    const QString mariaDsn = testing_support::addOdbcDsn("wb_maria_" + suffix,
        {{"Driver", "MariaDB Unicode"}, {"Server", srv.host}, {"Port", QString::number(srv.port)}, {"Database", maria.name}});
    const QString file = makeSqliteDb("odbc.db", "create table things (a int); insert into things values (42);");
    const QString sqliteDsn = testing_support::addOdbcDsn("wb_sqlite_" + suffix, {{"Driver", "SQLite3"}, {"Database", file}});

    Form4 *f = open<Form4>("dataodbc");
    f->Text1->setText(mariaDsn);
    f->Text2->setText(maria.name);
    f->Text3->setText(srv.user);
    f->Text4->setText(srv.password);
    click(f->Command2);
    ASSERT_EQ(boxes->shown.size(), 1);
    ASSERT_EQ(boxes->last().title, QStringLiteral("提示")) << boxes->last().text.toStdString();
    boxes->clear();
    settle();
    EXPECT_EQ(Module1().DbKind, "odbc");
    // The status text joins the DSN name and the database name.
    EXPECT_EQ(form->Text4->text(), QStringLiteral("连接信息：数据源：") + mariaDsn + QStringLiteral("    操作数据库：") + maria.name);
    pickTable("users");
    click(form->Command2);
    EXPECT_TRUE(form->Text2->text().endsWith(QStringLiteral("1】  ■1  ■Bob\r\n\r\n")));

    // The dialog is opened again because the successful connect closed it.
    f = open<Form4>("dataodbc");
    f->Text1->setText(sqliteDsn);
    // The SQLite source is named entirely by its DSN, so the database and user boxes are emptied.
    f->Text2->setText("");
    f->Text3->setText("");
    click(f->Command2);
    ASSERT_EQ(boxes->shown.size(), 1);
    ASSERT_EQ(boxes->last().title, QStringLiteral("提示")) << boxes->last().text.toStdString();
    boxes->clear();
    pickTable("things");
    click(form->Command2);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->last().text.toStdString();
    EXPECT_TRUE(form->Text2->text().endsWith(QStringLiteral("1】  ■42\r\n\r\n")));

    // A data source that does not exist: the driver manager's own text.
    f = open<Form4>("dataodbc");
    // A data source that does not exist fails in the driver manager, before any driver is reached.
    f->Text1->setText("no_such_dsn_" + suffix);
    click(f->Command2);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->last().title, QStringLiteral("错误提示！"));
    // After the failed connect the Form4 dialog stays open.
    EXPECT_TRUE(ui::SecondaryWindow::existing<Form4>());
}

TEST_F(DialogTest, MainWindowLockHoldsUntilHiddenClosedOrDestroyed) {
    using ui::SecondaryWindow;
    using Lock = SecondaryWindow::MainWindowLock;
    {
        // With WhileOpen the main form is locked from construction, before show, and hiding the
        // window releases the lock.
        SecondaryWindow w(Lock::WhileOpen, SecondaryWindow::OnClose::Hide);
        EXPECT_FALSE(form->isEnabled());
        w.show();
        settle();
        EXPECT_FALSE(form->isEnabled());
        w.hide();
        EXPECT_TRUE(form->isEnabled());
    }
    {
        // Deleting a window that was never shown releases the lock as well.
        auto *w = new SecondaryWindow(Lock::WhileOpen, SecondaryWindow::OnClose::Delete);
        EXPECT_FALSE(form->isEnabled());
        delete w;
        EXPECT_TRUE(form->isEnabled());
    }
    // A window with Lock::None leaves the main form enabled even while shown.
    SecondaryWindow free(Lock::None, SecondaryWindow::OnClose::Hide);
    free.show();
    EXPECT_TRUE(form->isEnabled());
}
