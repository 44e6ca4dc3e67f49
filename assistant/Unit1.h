#pragma once
// The assistant's main window: the connection, the table and query datasets, the table list,
// the editable grid with its navigator, the keyword search strip, the status bands and the menu.
#include <QFrame>
#include <QMainWindow>
#include <functional>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QSplitter;
class QToolButton;

namespace db {
class Connection;
class Dataset;
class TableDataset;
class QueryDataset;
}
namespace ui {
class DataSource;
class DBGrid;
class DBNavigator;
}

// The status line: three bands of text along the bottom.
class TCoolBar : public QFrame {
    Q_OBJECT
public:
    explicit TCoolBar(QWidget *parent = nullptr);
    QString band(int i) const;
    void setBand(int i, const QString &text);
    QLabel *bandLabel(int i) const { return m_bands[i]; }

private:
    QLabel *m_bands[3] = {};
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    ui::DataSource *DataSource1;
    db::Connection *ADOConnection1;
    db::TableDataset *ADOTable1;
    db::QueryDataset *ADOQuery1;
    QListWidget *ListBox1;
    ui::DBGrid *DBGrid1;
    QGroupBox *GroupBox1;
    ui::DBNavigator *DBNavigator1;
    QLineEdit *Edit1;
    QComboBox *ComboBox1;
    QToolButton *SpeedButton1;
    QSplitter *Splitter1;
    QLabel *Label1;
    TCoolBar *CoolBar1;
    QMenuBar *MainMenu1;
    QMenu *sdfsdf1;
    QAction *Access2;
    QAction *SqlServer1;
    QAction *MySQL1;
    QAction *N2;
    QMenu *T2;
    QAction *R1;
    QAction *SQLS2;
    QAction *MDB3;
    QAction *MDB4;
    QMenu *A2;
    QAction *G1;
    QAction *A3;

    // Handlers. Those that reach the database throw db::DbError; the menu, list and button
    // connections show it in the default error box.
    void Edit1Click();
    void FormCreate();
    void Edit1KeyPress(QChar &key);
    void R1Click();
    void SpeedButton1Click();
    void FormResize();
    void Splitter1CanResize(int &newSize, bool &accept);
    void ListBox1Click();
    void Access2Click();
    void SqlServer1Click();
    void MySQL1Click();
    void N2Click();
    void MDB3Click();
    void MDB4Click();
    void SQLS2Click();
    void G1Click();
    void A3Click();

    QString currentTable() const { return CurrentTable; }
    // Posts a row left in edit in the grid before the grid is pointed elsewhere. False (after the
    // error box) when the database refused it: the caller stops, and the row stays in edit.
    bool postPendingEdit();
    // Band 2 as before + record count + after. The rows are shown before a long result is
    // counted: then the band is written when the count is in (for the last open only).
    void setCountBand(db::Dataset *dataset, const QString &before, const QString &after);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QString CurrentTable;
    bool m_listChangedInPress = false;
    QMetaObject::Connection m_countBand;
};

extern TForm1 *Form1;

// Format of the single-file database's connection string: path, then password.
extern const QString JetConnectionFormat;
extern QString AccessPath;
extern QString AccessPassword;

namespace assistant {

// The command text of a listed table, by the kind of database in band 0: MY SQL and ODBC take
// the name as listed, quoted only when it needs it; the others take it in square brackets.
QString tableCommandText(const QString &band0, const QString &name, const db::Connection &conn);
// "select * from <table> where <field> like '%<keyword>%'", the keyword kept inside the literal.
QString searchStatement(const QString &table, const QString &field, const QString &keyword,
                        const db::Connection &conn);
QString fillJetConnectionFormat(const QString &path, const QString &password);

// Creates the seven windows in order (the first is the main window) and deletes them again.
void CreateForms();
void DestroyForms();

} // namespace assistant

namespace assistant {
// The database part of a handler, run off the window thread with the main window's connection
// lent to it: the window goes on painting under the wait cursor and drops clicks and keys made
// meanwhile. Its errors come back here. The grid is repainted afterwards, with the rows it could
// not read while the work had the connection.
void databaseWork(const std::function<void()> &work);

// The connect action the four connection dialogs share: clears the lists, switches the commands
// off, connects with the string, lists the tables, switches the commands on and writes the three
// status bands. Throws db::DbError (the dialog shows it and stays open).
void ConnectAction(const QString &connectionString, const QString &band0, const QString &band1);
} // namespace assistant
