/*
 * Gives each assistant UI test a fresh set of windows and a single-file database to drive them
 * against. makeSingleFileDb creates and fills a file in the process's temp folder, and readRows
 * and execOn open connections of their own to check or change data behind the windows' back.
 * AssistantTest builds the forms in SetUp and destroys them in TearDown. Its helpers act through
 * the same widgets and slots a user reaches, so every test runs the program's own paths.
 */
#pragma once
// The assistant's seven windows, created as the program creates them, with the message box and
// file dialog replaced; helpers to make databases and read them back.
#include "Settings.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "data/Connection.h"
#include <QTest>
#include "data/Dataset.h"
#include "data/Recordset.h"
#include "file/SingleFileDb.h"
#include "support/FakeFileDialog.h"
#include "support/FakeMessageBox.h"
#include "support/FakeShell.h"
#include "support/TestEnv.h"
#include "ui/DBGrid.h"
#include "ui/DBNavigator.h"
#include "ui/DataSource.h"
#include "ui/ErrorBox.h"
#include <QAtomicInt>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace assistant_test {

// Keeps names unique across test processes that share the temp folder or a database server.
inline QString pidSuffix() { return QString::number(QCoreApplication::applicationPid()); }

// A new single-file database holding the given statements' work.
inline QString makeSingleFileDb(const QStringList &statements, const QString &password = {}) {
    // Shared across calls and threads; with pid 4242, the first two files are asst-4242-0.mdb and
    // asst-4242-1.mdb.
    static QAtomicInt n;
    const QString path = testing_support::tempDir() +
                         QStringLiteral("/asst-%1-%2.mdb").arg(pidSuffix()).arg(n.fetchAndAddRelaxed(1));
    sfdb::create(path, password);
    db::Connection c;
    c.Open(assistant::fillJetConnectionFormat(path, password));
    for (const QString &s : statements)
        c.Execute(s);
    c.Close();
    return path;
}

// Rows of a statement as text ("NULL" for NULL), columns joined by "|".
inline QStringList readRows(const QString &connectionString, const QString &sql) {
    db::Connection c;
    c.Open(connectionString);
    // A statement without rows gives no recordset, and the result is then an empty list; rows
    // (1,'a') and (2,NULL) give {"1|a", "2|NULL"}.
    auto rs = c.Execute(sql);
    QStringList out;
    if (!rs)
        return out;
    while (!rs->IsEOF()) {
        QStringList cols;
        for (int i = 0; i < rs->FieldCount(); ++i)
            cols << rs->value(i).value_or(QStringLiteral("NULL"));
        out << cols.join(QLatin1Char('|'));
        rs->MoveNext();
    }
    return out;
}

inline void execOn(const QString &connectionString, const QStringList &statements) {
    db::Connection c;
    c.Open(connectionString);
    for (const QString &s : statements)
        c.Execute(s);
}

class AssistantTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::setApplicationTitle(settings::ApplicationTitle());
        assistant::CreateForms();
        Form1->show();
    }
    void TearDown() override { assistant::DestroyForms(); }

    // Goes through the Access dialog as a user does: open it, fill in path and password, then
    // press connect.
    void connectSingleFile(const QString &path, const QString &password = {}) {
        Form1->Access2Click();
        Form7->Edit1->setText(path);
        Form7->MaskEdit1->setText(password);
        Form7->SpeedButton2->click();
    }
    enum class ConnectBy { Button, EnterInPasswordBox };
    void connectMySql(const testing_support::MySqlServer &srv, ConnectBy by = ConnectBy::Button) {
        Form1->MySQL1Click();
        Form3->Edit1->setText(srv.host);
        Form3->Edit4->setText(QString::number(srv.port));
        Form3->Edit2->setText(srv.database);
        Form3->Edit3->setText(srv.user);
        Form3->Edit5->setText(srv.password);
        if (by == ConnectBy::Button)
            Form3->Button1->click();
        else
            QTest::keyClick(Form3->Edit5, Qt::Key_Return);
        // A failed ASSERT here ends only this helper. The streamed text, the last box's message,
        // is built only on failure, when a box exists.
        ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.last().text.toStdString();
    }
    // Opens the listed table by making it the list's current item, as a click does.
    bool openTable(const QString &name) {
        // Only an exact name counts; the result is false when the list holds no such table.
        const auto items = Form1->ListBox1->findItems(name, Qt::MatchExactly);
        if (items.isEmpty())
            return false;
        Form1->ListBox1->setCurrentItem(items.first());
        return true;
    }
    QString band(int i) const { return Form1->CoolBar1->band(i); }
    ui::DBGrid *grid() const { return Form1->DBGrid1; }
    QString cell(int row, int col) const { return Form1->DBGrid1->cellText(row, col); }
    // The table's rows in the grid (read so far while the table is still being counted).
    qint64 gridRows() const { return Form1->DBGrid1->rowCount(); }
    void navigate(ui::DBNavigator::Button b) { Form1->DBNavigator1->BtnClick(b); }
    void search(const QString &field, const QString &keyword) {
        // findText gives -1 for an unknown field, which leaves the combo box with no current item.
        Form1->ComboBox1->setCurrentIndex(Form1->ComboBox1->findText(field));
        Form1->Edit1->setText(keyword);
        Form1->SpeedButton1->click();
    }

    // As members, they exist from before SetUp until after TearDown, covering the whole life of
    // every window.
    testing_support::FakeMessageBox boxes;
    testing_support::FakeFileDialog files;
    testing_support::FakeShell shell;
};

} // namespace assistant_test
