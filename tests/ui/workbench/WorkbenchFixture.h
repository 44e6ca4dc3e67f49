#pragma once
// Test fixture for the workbench's windows: a fresh main window and state, message boxes answered
// by a script, and small SQLite database files built on the spot.
#include "Form1.h"
#include "Module1.h"
#include "ui/SecondaryWindow.h"
#include "support/FakeMessageBox.h"
#include "support/Printers.h"
#include "support/TestEnv.h"
#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace wbtest {

// A new SQLite database file under the test folder, built by the given statements.
QString makeSqliteDb(const QString &name, const QString &sql = {});

// A small table to page through: users (ID number, Name text) with (1, Bob), (2, Ann), (3, Tom).
inline const char *kUsersSql =
    "create table users (ID integer, Name text);"
    "insert into users values (1,'Bob'),(2,'Ann'),(3,'Tom');";

// The connection string of a single-file database as the Access dialog builds it.
QString jetString(const QString &path, const QString &password = {});

// A MariaDB database of this process's own, dropped with the object.
struct MariaDb {
    testing_support::MySqlServer server;
    QString name;
    MariaDb(const testing_support::MySqlServer &srv, const QString &sql);
    ~MariaDb();
    QString connectionString() const { return server.connectionString(name); }
};

class WorkbenchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Connects through the connection box and its button; the success box is answered and
    // forgotten.
    void connectWith(const QString &connStr);
    // Triggers a menu item of the main window; the secondary window it shows, or nullptr.
    QWidget *openByMenu(const char *menu);
    // Picks a table in Combo1 as a user's click does.
    void pickTable(const QString &name);
    // Lets queued events run (shown windows, deferred deletes).
    static void settle();
    // A widget or action of the main window by its name.
    template <class T> T *find(const char *name) const {
        return form->findChild<T *>(QLatin1String(name));
    }
    // Clicks a button with the mouse.
    static void click(QWidget *button);

    std::unique_ptr<testing_support::FakeMessageBox> boxes;
    std::unique_ptr<Form1> form;
};

} // namespace wbtest
