/*
 * Builds and runs the main window: a search strip, a table list beside a data grid, a three-band
 * status bar, and menus that open the secondary windows. One db::Connection serves both a table
 * dataset and a query dataset. The DataSource that feeds the navigator and the grid is switched to
 * the table when a list item is chosen and to the query when a search runs. ConnectAction, called
 * from the connection dialogs, replaces the connection string and refills the table list, and
 * databaseWork wraps each blocking database call. The table, search, refresh, connect and close
 * paths first post a row left in edit, and stop when the database refuses it.
 */
#include "Unit1.h"
#include "FormBase.h"
#include "ui/SecondaryWindow.h"
#include "Settings.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "data/Connection.h"
#include "data/ConnectionString.h"
#include "data/Dataset.h"
#include "ui/DBGrid.h"
#include "ui/DBNavigator.h"
#include "ui/DataSource.h"
#include "ui/ErrorBox.h"
#include "ui/ProgramIcon.h"
#include "ui/Shell.h"
#include "ui/Busy.h"
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Set by CreateForms and cleared by DestroyForms. ConnectAction uses it without a null check, so
// it may only be called between the two.
TForm1 *Form1 = nullptr;
// The two %s placeholders, path first and password second, are filled by fillJetConnectionFormat,
// not by printf-style formatting.
const QString JetConnectionFormat =
    QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%s;Jet OLEDB:Database Password=%s;");
QString AccessPath;
QString AccessPassword;

namespace assistant {

QString fillJetConnectionFormat(const QString &path, const QString &password) {
    // A value that would change the keys (a ";" in a path, say) is put in quotes; others go in
    // unchanged.
    const QString qpath = db::ConnectionString::quoteValue(path, false);
    const QString qpassword = db::ConnectionString::quoteValue(password, false);
    QString out = JetConnectionFormat;
    // The search for the second placeholder starts after the inserted path, so a path that itself
    // contains "%s" is not taken for the password slot. Example: with the path C:\a%s.mdb, the
    // first %s is replaced and the next search begins past the whole path.
    const int first = out.indexOf(QLatin1String("%s"));
    out.replace(first, 2, qpath);
    const int second = out.indexOf(QLatin1String("%s"), first + qpath.size());
    out.replace(second, 2, qpassword);
    return out;
}

QString tableCommandText(const QString &band0, const QString &name, const db::Connection &conn) {
    // band0 is the connection kind written into the status bar's first band. MySQL and ODBC
    // connections quote only the names that need it; every other kind always quotes.
    if (band0 == QLatin1String("MY SQL") || band0 == QLatin1String("ODBC"))
        return conn.quoteIfNeeded(name);
    // Brackets, as the connection's dialect writes them: a single file cannot escape "]" inside
    // brackets, so such a name is quoted the standard way there.
    return conn.quote(name);
}

QString searchStatement(const QString &table, const QString &field, const QString &keyword,
                        const db::Connection &conn) {
    QString kw = keyword;
    // Where a backslash escapes inside a string literal (MySQL), it could end the literal early;
    // doubled twice it stays inside the literal and is looked for as itself.
    const bool backslashEscapes = conn.dialect() == db::Dialect::MySql ||
                                  conn.quoteIfNeeded(QStringLiteral("a b")).startsWith(QLatin1Char('`'));
    if (backslashEscapes)
        kw.replace(QLatin1String("\\"), QLatin1String("\\\\\\\\"));
    kw.replace(QLatin1String("'"), QLatin1String("''"));
    // The table goes in as it is, because CurrentTable already holds the quoted form. Example on
    // MySQL: the keyword O'a\b becomes like '%O''a\\\\b%', with four backslashes and a doubled
    // quote.
    return QStringLiteral("select * from ") + table + QStringLiteral(" where ") + conn.quoteIfNeeded(field) +
           QStringLiteral(" like '%") + kw + QStringLiteral("%'");
}

void CreateForms() {
    // Form1 comes first: its constructor registers it as the main window for every secondary
    // window, and ConnectAction and databaseWork read it.
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form4 = new TForm4;
    Form5 = new TForm5;
    Form6 = new TForm6;
    Form7 = new TForm7;
}

void DestroyForms() {
    // Forms are deleted in reverse order of creation, so the main window goes last with its
    // connection. Each pointer is nulled so that databaseWork falls back to plain runBusy.
    delete Form7;
    Form7 = nullptr;
    delete Form6;
    Form6 = nullptr;
    delete Form5;
    Form5 = nullptr;
    delete Form4;
    Form4 = nullptr;
    delete Form3;
    Form3 = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
}

} // namespace assistant

using namespace assistant;

// A fixed-height strip of three sunken labels. Bands 0 and 1 have fixed widths; band 2 has a
// minimum of 67 pixels and takes all the stretch, so widening the window grows only the last band.
TCoolBar::TCoolBar(QWidget *parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    setFont(songti(12));
    setFixedHeight(21);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const int widths[3] = {117, 504, 67};
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(this);
        l->setObjectName(QStringLiteral("Band%1").arg(i));
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setContentsMargins(4, 0, 4, 0);
        if (i < 2)
            l->setFixedWidth(widths[i]);
        else
            l->setMinimumWidth(widths[i]);
        layout->addWidget(l, i == 2 ? 1 : 0);
        m_bands[i] = l;
    }
}

// Index i must be 0, 1 or 2; there is no bounds check.
QString TCoolBar::band(int i) const { return m_bands[i]->text(); }
void TCoolBar::setBand(int i, const QString &text) { m_bands[i]->setText(text); }

TForm1::TForm1(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    ui::SecondaryWindow::setMainWindow(this);   // the window every secondary window locks
    setFont(sansSerif(11));
    resize(700, 504);

    DataSource1 = new ui::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    // The connection has no QObject parent; the destructor deletes it after both datasets.
    ADOConnection1 = new db::Connection;
    ADOTable1 = new db::TableDataset(this);
    ADOTable1->setObjectName(QStringLiteral("ADOTable1"));
    ADOTable1->setConnection(ADOConnection1);
    ADOQuery1 = new db::QueryDataset(this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery1->setConnection(ADOConnection1);
    // The grid starts on the table dataset; ListBox1Click and SpeedButton1Click switch it between
    // the table and the query.
    DataSource1->setDataSet(ADOTable1);

    auto *central = new QWidget(this);
    auto *vbox = new QVBoxLayout(central);
    vbox->setContentsMargins(0, 0, 0, 0);
    vbox->setSpacing(0);

    // The search strip.
    GroupBox1 = new QGroupBox(central);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setFixedHeight(34);
    Label1 = new QLabel(QStringLiteral("数据表显示区"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(songti(12));
    Label1->setGeometry(22, 14, 74, 13);
    Edit1 = new QLineEdit(QStringLiteral("关键字"), GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFont(songti(12));
    Edit1->setGeometry(120, 9, 149, 20);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setFont(songti(12));
    ComboBox1->setEditable(false);
    ComboBox1->setGeometry(272, 9, 83, 20);
    SpeedButton1 = new QToolButton(GroupBox1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("搜索(S)"));
    SpeedButton1->setFont(songti(12));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    SpeedButton1->setIconSize(QSize(16, 16));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton1->setGeometry(359, 8, 71, 23);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);   // a speed button never takes the focus
    DBNavigator1 = new ui::DBNavigator(GroupBox1);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setGeometry(451, 8, 260, 22);
    DBNavigator1->setDataSource(DataSource1);
    vbox->addWidget(GroupBox1);

    // The table list and the grid.
    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    ListBox1 = new QListWidget(Splitter1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFrameShape(QFrame::NoFrame);
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setFont(fontFamily(QStringLiteral("Arial"), 13, true));
    ListBox1->setStyleSheet(QStringLiteral("QListWidget { background: rgb(241,244,236); }"));
    // A width of 1 lets the handle be dragged almost to the edge; the splitterMoved handler below
    // then resets the list to 50 pixels.
    ListBox1->setMinimumWidth(1);
    DBGrid1 = new ui::DBGrid(Splitter1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFont(fontFamily(QStringLiteral("Arial"), 12));
    DBGrid1->horizontalHeader()->setFont(fontFamily(QStringLiteral("Arial"), 13, true));
    DBGrid1->setStyleSheet(QStringLiteral(
        "QTableView { background: white; } QHeaderView::section { background: rgb(241,244,236); "
        "border: 0px; border-right: 1px solid #b8bcb0; border-bottom: 1px solid #b8bcb0; padding: 1px 4px; }"));
    DBGrid1->setDataSource(DataSource1);
    Splitter1->addWidget(ListBox1);
    Splitter1->addWidget(DBGrid1);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({117, 572});
    vbox->addWidget(Splitter1, 1);

    CoolBar1 = new TCoolBar(central);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    CoolBar1->setBand(0, QStringLiteral("当前没有连接"));
    CoolBar1->setBand(1, QStringLiteral("支持类型：MYSQL，MSSQL，ACCESS及ODBC数据源"));
    vbox->addWidget(CoolBar1);
    setCentralWidget(central);

    // The menu.
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Each menu action calls its member handler through runHandler, so an exception from a menu
    // command ends in an error box and does not leave the event loop.
    auto item = [this](QMenu *menu, const char *name, const QString &caption, void (TForm1::*handler)()) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { runHandler(this, [this, handler] { (this->*handler)(); }); });
        return a;
    };
    sdfsdf1 = MainMenu1->addMenu(QStringLiteral("连接(&C)"));
    sdfsdf1->setObjectName(QStringLiteral("sdfsdf1"));
    Access2 = item(sdfsdf1, "Access2", QStringLiteral("&Access文件"), &TForm1::Access2Click);
    SqlServer1 = item(sdfsdf1, "SqlServer1", QStringLiteral("&Sql Server"), &TForm1::SqlServer1Click);
    MySQL1 = item(sdfsdf1, "MySQL1", QStringLiteral("&My SQL"), &TForm1::MySQL1Click);
    N2 = item(sdfsdf1, "N2", QStringLiteral("数据源(&O)"), &TForm1::N2Click);
    T2 = MainMenu1->addMenu(QStringLiteral("工具(&T)"));
    T2->setObjectName(QStringLiteral("T2"));
    MDB4 = item(T2, "MDB4", QStringLiteral("新建MDB数据库"), &TForm1::MDB4Click);
    MDB3 = item(T2, "MDB3", QStringLiteral("压缩MDB数据库"), &TForm1::MDB3Click);
    SQLS2 = item(T2, "SQLS2", QStringLiteral("执行SQL语句(&S)"), &TForm1::SQLS2Click);
    R1 = item(T2, "R1", QStringLiteral("刷新显示(&R)"), &TForm1::R1Click);
    A2 = MainMenu1->addMenu(QStringLiteral("关于(&A)"));
    A2->setObjectName(QStringLiteral("A2"));
    A3 = item(A2, "A3", QStringLiteral("本程序(&A)"), &TForm1::A3Click);
    G1 = item(A2, "G1", QStringLiteral("Kelpwright站(&G)"), &TForm1::G1Click);

    // Events of the controls.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { runHandler(this, [this] { SpeedButton1Click(); }); });
    // A mouse press on the enabled box empties it, which removes the starting keyword text.
    onClick(Edit1, [this] { Edit1Click(); });
    onKeyPress(Edit1, [this](QChar &key) { runHandler(this, [this, &key] { Edit1KeyPress(key); }); });
    // The list raises its click on every change of the focused item, by mouse or keys, and on
    // a click on the item that already has it.
    ListBox1->viewport()->installEventFilter(this);
    // m_listChangedInPress records that ListBox1Click has already run for this press, so the
    // itemClicked that follows is skipped. Example: clicking a new item fires currentItemChanged
    // (click, flag set) and then itemClicked (skipped, flag cleared). Clicking the item that is
    // already current fires only itemClicked, which raises the click.
    connect(ListBox1, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current) {
        m_listChangedInPress = true;
        if (current)
            runHandler(this, [this] { ListBox1Click(); });
    });
    connect(ListBox1, &QListWidget::itemClicked, this, [this] {
        if (!m_listChangedInPress)
            runHandler(this, [this] { ListBox1Click(); });
        m_listChangedInPress = false;
    });
    // The check runs after the move. When the list would be narrower than 50 pixels, the sizes are
    // reset; for example, a splitter 689 pixels wide with a 3-pixel handle becomes 50 and 636.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
        int width = ListBox1->width();
        bool accept = true;
        Splitter1CanResize(width, accept);
        if (!accept) {
            const int total = Splitter1->width() - Splitter1->handleWidth();
            Splitter1->setSizes({50, total - 50});
        }
    });

    // Tab order: the table list, the grid, then the search strip (its navigator takes no focus).
    QWidget::setTabOrder(ListBox1, DBGrid1);
    QWidget::setTabOrder(DBGrid1, Edit1);
    QWidget::setTabOrder(Edit1, ComboBox1);
    ListBox1->setFocus();

    // Runs last, because it disables menu actions and search controls that must already exist.
    FormCreate();
}

TForm1::~TForm1() {
    // The datasets read through the connection: they go first.
    DataSource1->setDataSet(nullptr);
    delete ADOQuery1;
    delete ADOTable1;
    delete ADOConnection1;
}

bool TForm1::eventFilter(QObject *o, QEvent *e) {
    if (o == ListBox1->viewport() && e->type() == QEvent::MouseButtonPress)
        m_listChangedInPress = false;
    return QMainWindow::eventFilter(o, e);
}

void TForm1::FormCreate() {
    setWindowTitle(settings::ApplicationTitle());
    setWindowIcon(ui::programIcon(QStringLiteral("sql")));
    // Refresh, SQL execution and search stay disabled until a connection is made. ConnectAction
    // enables the first two; ListBox1Click enables the search controls.
    R1->setEnabled(false);
    SQLS2->setEnabled(false);
    Edit1->setEnabled(false);
    SpeedButton1->setEnabled(false);
}

void TForm1::resizeEvent(QResizeEvent *e) {
    QMainWindow::resizeEvent(e);
    FormResize();
}

void TForm1::closeEvent(QCloseEvent *e) {
    // A row left in edit is posted first; when the database refuses it the window stays open
    // with what was typed.
    if (!postPendingEdit()) {
        e->ignore();
        return;
    }
    // The main window's end is the program's end, whatever else is open.
    QMainWindow::closeEvent(e);
    // Quits only when the event is still accepted after the base handler.
    if (e->isAccepted())
        QApplication::quit();
}

// Keeps the outer frame at least 721 by 300 pixels by turning the minimum into client size: the
// frame's extra width and height are subtracted. Example: a frame adding 8 pixels gives a client
// width of 713, and the navigator sits at 721 − 270 = 451.
void TForm1::FormResize() {
    const QRect outer = frameGeometry();
    const int dw = outer.width() - width();
    const int dh = outer.height() - height();
    // The navigator goes where the final width puts it even while this width is about to be
    // snapped to the minimum: the handler the snap runs again may come only after a paint.
    DBNavigator1->move(qMax(outer.width(), 721) - 270, DBNavigator1->y());
    if (outer.width() < 721)
        resize(721 - dw, height());
    if (outer.height() < 300)
        resize(width(), 300 - dh);
}

// Only refuses; a size of 50 or more leaves accept as the caller set it.
void TForm1::Splitter1CanResize(int &newSize, bool &accept) {
    if (newSize < 50)
        accept = false;
}

void TForm1::Access2Click() {
    // Access2, MDB4 and MDB3 open the same Access window on pages 0, 1 and 2.
    Form7->PageControl1->setCurrentIndex(0);
    Form7->show();
}

void TForm1::SqlServer1Click() { Form2->show(); }
void TForm1::MySQL1Click() { Form3->show(); }
void TForm1::N2Click() { Form4->show(); }

void TForm1::MDB3Click() {
    Form7->PageControl1->setCurrentIndex(2);
    Form7->show();
}

void TForm1::MDB4Click() {
    Form7->PageControl1->setCurrentIndex(1);
    Form7->show();
}

void TForm1::SQLS2Click() { Form6->show(); }
void TForm1::A3Click() { Form5->show(); }

void TForm1::G1Click() {
    // Nothing is reported either way.
    ui::openUrl(this, settings::HomePageUrl());
}

bool TForm1::postPendingEdit() {
    try {
        // checkBrowseMode posts a pending row. A DbError is shown here and returned as false;
        // other exceptions pass through to the caller.
        DataSource1->checkBrowseMode();
        return true;
    } catch (const db::DbError &e) {
        ui::showErrorBox(this, e.description());
        return false;
    }
}

void TForm1::Edit1Click() { Edit1->clear(); }

void TForm1::Edit1KeyPress(QChar &key) {
    if (key == QChar('\r'))
        SpeedButton1Click();
}

// Shows the dataset's record count in band 2 between before and after; a table whose command text
// is T and that has 12 rows shows "T (12)". Disconnecting m_countBand first keeps a late count
// from an earlier dataset out of the band.
void TForm1::setCountBand(db::Dataset *dataset, const QString &before, const QString &after) {
    disconnect(m_countBand);
    if (dataset->countKnown()) {
        CoolBar1->setBand(2, before + QString::number(dataset->RecordCount()) + after);
        return;
    }
    // The count is not known yet, so this one-shot connection waits for countChanged and
    // disconnects itself after the first update.
    m_countBand = connect(dataset, &db::Dataset::countChanged, this, [this, dataset, before, after] {
        disconnect(m_countBand);
        CoolBar1->setBand(2, before + QString::number(dataset->RecordCount()) + after);
    });
}

void TForm1::ListBox1Click() {
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item || !postPendingEdit())
        return;
    // Search stays off until the table opens, so a table that fails to open leaves it off.
    Edit1->setEnabled(false);
    SpeedButton1->setEnabled(false);
    // A table that does not open is reported with the database's text.
    try {
        ADOTable1->Close();
        DataSource1->setDataSet(ADOTable1);
        // Band 0 holds the connection kind that ConnectAction wrote, and it chooses the quoting.
        ADOTable1->setCommandText(tableCommandText(CoolBar1->band(0), item->text(), *ADOConnection1));
        databaseWork([this] { ADOTable1->Open(); });
        ComboBox1->clear();
        ComboBox1->addItems(ADOTable1->GetFieldNames());
        // No field is preselected, so a search does nothing until a field is picked, because
        // SpeedButton1Click returns on empty text.
        ComboBox1->setCurrentIndex(-1);
        Edit1->setEnabled(true);
        SpeedButton1->setEnabled(true);
        // The quoted command text is kept for searches, which insert it unchanged.
        CurrentTable = ADOTable1->CommandText();
        setCountBand(ADOTable1, CurrentTable + QStringLiteral(" ("), QStringLiteral(")"));
    } catch (const db::DbError &e) {
        ui::showErrorBox(this, e.description());
    }
}

void TForm1::SpeedButton1Click() {
    if (ComboBox1->currentText().isEmpty())
        return;
    if (!postPendingEdit())
        return;
    // A search the database refuses is reported with its text.
    try {
        // The grid moves to the query before the query reopens, and stays on it until a table is
        // chosen again.
        DataSource1->setDataSet(ADOQuery1);
        ADOQuery1->Close();
        ADOQuery1->SQL().clear();
        ADOQuery1->SQL().append(searchStatement(CurrentTable, ComboBox1->currentText(), Edit1->text(), *ADOConnection1));
        databaseWork([this] { ADOQuery1->Open(); });
        setCountBand(ADOQuery1, QStringLiteral(" 共找到记录：("), QStringLiteral(")"));
        DBGrid1->viewport()->update();
    } catch (const db::DbError &e) {
        ui::showErrorBox(this, e.description());
    }
}

void TForm1::R1Click() {
    if (!postPendingEdit())
        return;
    {
        // Signals are blocked while the list is cleared and refilled, so currentItemChanged does
        // not raise ListBox1Click for items that are removed or added.
        const QSignalBlocker block(ListBox1);
        ListBox1->clear();
    }
    // Only the table dataset is closed here; the query dataset is left as it is.
    ADOTable1->Close();
    QStringList names;
    databaseWork([this, &names] { names = ADOConnection1->GetTableNames(false); });
    {
        const QSignalBlocker block(ListBox1);
        ListBox1->addItems(names);
    }
    disconnect(m_countBand);   // a count still coming in no longer belongs in the band
    // The band asks for a table to be chosen again, because the list has no current item after the
    // refill.
    CoolBar1->setBand(2, QStringLiteral("请选择数据表"));
}

namespace assistant {

// Runs work while the busy indicator shows. With a main window, it lends that window's connection
// to runBusyLending, and the Repaint guard repaints the grid whether work returns or throws.
// Without Form1, before CreateForms or after DestroyForms, it uses plain runBusy.
void databaseWork(const std::function<void()> &work) {
    TForm1 *f = Form1;
    if (!f) {
        ui::runBusy(work);
        return;
    }
    struct Repaint {
        TForm1 *f;
        ~Repaint() { f->DBGrid1->viewport()->update(); }
    } repaint{f};
    ui::runBusyLending(f->ADOConnection1, work);
}

void ConnectAction(const QString &connectionString, const QString &band0, const QString &band1) {
    TForm1 *f = Form1;
    // The datasets read through the connection that is about to go: a row left in edit in the
    // grid is posted first (or the connect stops before anything changed).
    f->DataSource1->checkBrowseMode();
    {
        const QSignalBlocker block(f->ListBox1);
        f->ListBox1->clear();
    }
    f->ComboBox1->clear();
    // Refresh and SQL stay disabled until the new connection has listed its tables. If the
    // connection fails, the exception leaves them disabled, the list empty and both datasets
    // closed, while the bands keep their old text.
    f->SQLS2->setEnabled(false);
    f->R1->setEnabled(false);
    f->ADOTable1->Close();
    f->ADOQuery1->Close();
    QStringList names;
    // Closing the connection, setting the new string and listing the tables run as one blocking
    // unit; the list is filled only when all three succeed.
    databaseWork([&] {
        f->ADOConnection1->Close();
        f->ADOConnection1->setConnectionString(connectionString);
        names = f->ADOConnection1->GetTableNames(false);
    });
    {
        const QSignalBlocker block(f->ListBox1);
        f->ListBox1->addItems(names);
    }
    f->SQLS2->setEnabled(true);
    f->R1->setEnabled(true);
    // Band 0 is set only on success; tableCommandText later reads it to choose how names are
    // quoted.
    f->CoolBar1->setBand(0, band0);
    f->CoolBar1->setBand(1, band1);
    f->CoolBar1->setBand(2, QStringLiteral("请选择数据表"));
}

} // namespace assistant
