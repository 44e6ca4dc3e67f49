/*
 * Builds databases and runs the workbench main window for the UI tests. It makes SQLite files and
 * Jet strings, and creates and drops a MariaDB database of this process's own. SetUp resets the
 * shared Module1 state before building Form1, so each test starts from the same state with a fresh
 * FakeMessageBox. TearDown closes secondary windows before destroying the form and the message box
 * fake. settle drains posted events and deferred deletes, and SetUp, TearDown and openByMenu call
 * it so shown and closed windows have taken effect.
 */
#include "WorkbenchFixture.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include "data/Connection.h"
#include "data/Recordset.h"
#include <QRandomGenerator>
#include "support/Sqlite.h"

namespace wbtest {

QString makeSqliteDb(const QString &name, const QString &sql) {
    const QString path = testing_support::tempDir() + "/" + name;
    // Any file from an earlier run is removed first. All statements then run in one transaction,
    // and with no sql a table is created and dropped so the file is a valid database with no
    // tables.
    QFile::remove(path);
    testing_support::sqlExecFile(path, "begin;" + (sql.isEmpty() ? QStringLiteral("create table t0 (x integer); drop table t0;") : sql) + "commit;");
    return path;
}

QString jetString(const QString &path, const QString &password) {
    // Path and password are pasted in as they are, and the string has no trailing ';'.
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Jet OLEDB:Database Password=" + password;
}

MariaDb::MariaDb(const testing_support::MySqlServer &srv, const QString &sql) : server(srv) {
    // The name combines the process id with a random number below 1000000, so parallel test
    // processes are unlikely to share it.
    name = QStringLiteral("wb_%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->bounded(1000000));
    db::Connection admin;
    admin.Open(server.connectionString());
    admin.Execute("create database " + name + " character set utf8mb4");
    admin.Close();
    db::Connection c;
    c.Open(connectionString());
    // Statements are split on ';', so none may contain ';' inside a literal. Blank pieces are
    // skipped.
    for (const QString &stmt : sql.split(';', Qt::SkipEmptyParts))
        if (!stmt.trimmed().isEmpty())
            c.Execute(stmt);
    c.Close();
}

// Drops the database through a fresh admin connection and swallows any exception, because an
// exception thrown from a destructor would end the test run.
MariaDb::~MariaDb() {
    try {
        db::Connection admin;
        admin.Open(server.connectionString());
        admin.Execute("drop database if exists " + name);
    } catch (...) {
    }
}

void WorkbenchTest::SetUp() {
    Module1() = WorkbenchState{};
    boxes = std::make_unique<testing_support::FakeMessageBox>();
    form = std::make_unique<Form1>();
    form->show();
    settle();
}

void WorkbenchTest::TearDown() {
    // Secondary windows are closed while the main window still exists, before form.reset().
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<ui::SecondaryWindow *>(w))
            w->close();
    settle();
    form.reset();
    boxes.reset();
    settle();
}

void WorkbenchTest::settle() {
    // Three rounds are run because deleting one object can queue further deferred deletes or
    // events.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QWidget *WorkbenchTest::openByMenu(const char *menu) {
    find<QAction>(menu)->trigger();
    settle();
    // After the trigger, returns the first visible secondary window in topLevelWidgets order.
    for (QWidget *t : QApplication::topLevelWidgets())
        if (qobject_cast<ui::SecondaryWindow *>(t) && t->isVisible())
            return t;
    return nullptr;
}

void WorkbenchTest::click(QWidget *button) {
    ASSERT_TRUE(button);
    // A failed ASSERT here only returns from this helper, and the caller goes on.
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

void WorkbenchTest::connectWith(const QString &connStr) {
    form->Combo2->setText(connStr);
    const qsizetype before = boxes->shown.size();
    click(form->Command1);
    // Exactly one new box titled 提示 is expected. It is then dropped, so later counts of
    // boxes->shown start from where they stood.
    ASSERT_EQ(boxes->shown.size(), before + 1);
    ASSERT_EQ(boxes->last().title, QStringLiteral("提示")) << boxes->last().text.toStdString();
    boxes->shown.removeLast();
}

void WorkbenchTest::pickTable(const QString &name) {
    const int i = form->Combo1->findText(name);
    ASSERT_GE(i, 0) << name.toStdString();
    form->Combo1->setCurrentIndex(i);
    // setCurrentIndex alone doesn't emit activated, the signal a user's pick sends, so it is
    // emitted by hand.
    emit form->Combo1->activated(i);
}

} // namespace wbtest
