/*
 * Builds the main window: controls placed in twips, menus, and the signal wiring that routes each
 * click or key to a handler. Every handler reads and writes the one WorkbenchState that Module1()
 * returns, so connection text, table, fields, query mode and paging persist between clicks. Paged
 * results come from renderView, which runs wb::renderPage off the window thread and then copies
 * its texts into the labels and boxes. Resizes of the client area go through Form_Resize to
 * applyLayout, which replays wb::layoutSteps onto controls found by object name. The constructor
 * must build controls, then menus, then run Form_Load, because Form_Load's resetdata disables menu
 * actions.
 */
#include "Form1.h"
#include "ui/Busy.h"
#include "Form3.h"
#include "Form4.h"
#include "Form5.h"
#include "Form6.h"
#include "Form7.h"
#include "Form8.h"
#include "Form9.h"
#include "HelpMenu.h"
#include "Logic.h"
#include "Module1.h"
#include "Module2.h"
#include "PageView.h"
#include "data/Connection.h"
#include "data/SqlShape.h"
#include "data/Recordset.h"
#include "form2.h"
#include "frmAbout.h"
#include "ui/MessageBox.h"
#include "ui/ProgramIcon.h"
#include "ui/SecondaryWindow.h"
#include "ui/Twips.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>

namespace {
// The window returned by instance(). QPointer turns null when that Form1 is destroyed, so
// instance() then returns null instead of a dangling pointer.
QPointer<Form1> g_form1;

// Line break used between the help lines in Text2 and after the SQL box's first line.
const QString kCRLF = QStringLiteral("\r\n");

// Each control gets an object name because applyLayout finds controls by name. Auto-default is off
// so a button never acts as a default button for the Enter key, which the event filter handles
// itself.
QPushButton *button(QWidget *parent, const char *name, const QString &text, int l, int t, int w,
                    int h) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    ui::placeTwips(b, l, t, w, h);
    return b;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, int l, int t, int w, int h) {
    auto *lb = new QLabel(text, parent);
    lb->setObjectName(QLatin1String(name));
    ui::placeTwips(lb, l, t, w, h);
    return lb;
}

wb::ComboBox *combo(QWidget *parent, const char *name, int l, int t, int w, int h) {
    auto *c = new wb::ComboBox(parent);
    c->setObjectName(QLatin1String(name));
    ui::placeTwips(c, l, t, w, h);
    return c;
}
} // namespace

// Null when no Form1 exists.
Form1 *Form1::instance() { return g_form1.data(); }

Form1::Form1(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    g_form1 = this;
    ui::SecondaryWindow::setMainWindow(this);   // the window the secondary windows' lock disables
    setWindowIcon(ui::programIcon(QStringLiteral("quillmere")));
    // Controls first: the menu handlers built next refer to Text2 and Text3.
    buildControls();
    buildMenus();
    // Client area at start: 10620 x 8580 twips.
    const QSize clientSize(ui::twipsToPixels(10620), ui::twipsToPixels(8580));
    // The window's height adds the menu bar so the client area, not the whole window, gets the
    // 8580 twips.
    resize(clientSize.width(), clientSize.height() + menuBar()->sizeHint().height());
    Form_Load();
}

Form1::~Form1() {
    // Clears the pointer only if it still names this window, so destroying an older Form1 cannot
    // clear a newer one.
    if (g_form1 == this)
        g_form1 = nullptr;
}

void Form1::buildControls() {
    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    // Resizes of the client area reach eventFilter, which lays the controls out again.
    client->installEventFilter(this);

    Frame1 = new wb::Frame(client);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    ui::placeTwips(Frame1, 0, 0, 10600, 645);
    Label6 = label(Frame1, "Label6", QStringLiteral("连接参数："), 120, 270, 975, 255);
    Command1 = button(Frame1, "Command1", QStringLiteral("确定(&E)"), 9650, 220, 855, 300);

    Combo2 = combo(client, "Combo2", 1020, 230, 8520, 300);
    Combo2->raise();   // lies in front of the frame

    const QColor slate = wb::bgrColour(0x007C5A47);
    const QColor white = wb::bgrColour(0x00FFFFFF);
    const QColor inactiveCaptionText = wb::bgrColour(0x80000013);

    Combo1 = combo(client, "Combo1", 120, 840, 2000, 300);
    wb::setColours(Combo1, slate, white);
    Label1 = label(client, "Label1", QString(), 120, 1250, 1935, 195);
    wb::setColours(Label1, QColor(), wb::bgrColour(0x00000080));
    List1 = new QListWidget(client);
    List1->setObjectName(QStringLiteral("List1"));
    ui::placeTwips(List1, 120, 1560, 2000, 1920);
    // Each click toggles one field; Command2_Click collects every selected field.
    List1->setSelectionMode(QAbstractItemView::MultiSelection);
    wb::setColours(List1, slate, white);
    Label3 = label(client, "Label3", QStringLiteral("每页显示数："), 120, 3645, 1335, 195);
    Combo3 = combo(client, "Combo3", 1200, 3600, 915, 300);
    Label5 = label(client, "Label5", QStringLiteral("字段分隔符："), 120, 4080, 1095, 255);
    Combo4 = combo(client, "Combo4", 1200, 4020, 915, 300);
    for (const char *item : {"回车★", "回车☆", "回车▲", "回车●", "回车□", "回车※", "回车◆", "回车", " ●"})
        Combo4->addListItem(QString::fromUtf8(item));
    // The starting separator is not one of the list items above; it only fills the box.
    Combo4->setText(QStringLiteral("  ■"));
    Command2 = button(client, "Command2", QStringLiteral("显示所选字段内容"), 120, 4440, 1995, 350);

    Text3 = new wb::TextBox(client);
    Text3->setObjectName(QStringLiteral("Text3"));
    ui::placeTwips(Text3, 120, 4920, 2055, 2655);
    wb::setColours(Text3, slate, wb::bgrColour(0x00E0E0E0));
    Text3->setText(QStringLiteral("SQL语句输入框") + kCRLF);

    Text2 = new wb::TextBox(client);
    Text2->setObjectName(QStringLiteral("Text2"));
    ui::placeTwips(Text2, 2280, 840, 8295, 6735);
    wb::setColours(Text2, inactiveCaptionText, slate);
    Text2->setReadOnly(true);
    // Text2 is read-only but its text can still be selected and copied.
    Text2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    Command6 = button(client, "Command6", QStringLiteral("清空(&C)"), 120, 7680, 975, 300);
    Command5 = button(client, "Command5", QStringLiteral("执行(&S)"), 1200, 7680, 975, 300);
    firstpage = button(client, "firstpage", QStringLiteral("第一页"), 2280, 7680, 855, 300);
    prevpage = button(client, "prevpage", QStringLiteral("<<"), 3240, 7680, 495, 300);
    // The page line keeps its place; a long line shrinks, then keeps only its numbers.
    Label2 = new wb::FitLabel(client);
    Label2->setObjectName(QStringLiteral("Label2"));
    ui::placeTwips(Label2, 3795, 7695, 3765, 255);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    wb::setColours(Label2, inactiveCaptionText, QColor());
    nextpage = button(client, "nextpage", QStringLiteral(">>"), 7680, 7680, 495, 300);
    lastpage = button(client, "lastpage", QStringLiteral("最末页"), 8280, 7680, 855, 300);
    Text1 = new QLineEdit(QStringLiteral("1"), client);
    Text1->setObjectName(QStringLiteral("Text1"));
    ui::placeTwips(Text1, 9300, 7680, 375, 300);
    Text1->setAlignment(Qt::AlignCenter);
    wb::keepTextReadable(Text1);   // page numbers up to six digits and more
    Command4 = button(client, "Command4", QStringLiteral("指定页"), 9800, 7680, 735, 300);

    Text4 = new QLineEdit(client);
    Text4->setObjectName(QStringLiteral("Text4"));
    ui::placeTwips(Text4, 0, 8200, 10600, 320);
    Text4->setAlignment(Qt::AlignCenter);
    Text4->setReadOnly(true);
    wb::setColours(Text4, inactiveCaptionText, wb::bgrColour(0x00404040));

    // Tab order: connection, SQL box, tables and fields, then the page area and the status line.
    const QList<QWidget *> order = {Combo2, Command1, Text3, Command5, Command6, Combo1,
                                    List1,  Combo3,   Combo4, Command2, Text2, firstpage,
                                    prevpage, nextpage, lastpage, Text1, Command4, Text4};
    // Chains each control to the next, so Tab walks the list from front to back.
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    Combo2->setFocus();

    // Command1 follows the box: enabled only while the connection text is not empty.
    connect(Combo2, &QComboBox::editTextChanged, this, [this] { Combo2_Change(); });
    Combo2->installEventFilter(this);
    // Both the combo and its editor are watched, since key presses may reach either one.
    Combo2->lineEdit()->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // activated gives the chosen index; Combo1_Click uses the box's text when the index is -1.
    connect(Combo1, &QComboBox::activated, this, [this](int i) { Combo1_Click(i); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(firstpage, &QPushButton::clicked, this, [this] { goToPage(1); });
    // The page number comes from the shared state; goToPage stores it and renders again in the
    // current query mode.
    connect(prevpage, &QPushButton::clicked, this, [this] { goToPage(Module1().CurrentPage - 1); });
    connect(nextpage, &QPushButton::clicked, this, [this] { goToPage(Module1().CurrentPage + 1); });
    connect(lastpage, &QPushButton::clicked, this, [this] { goToPage(Module1().PageTotal); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    // Enter in the page box acts like the 指定页 button.
    Text1->installEventFilter(this);
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
}

void Form1::buildMenus() {
    QMenuBar *bar = menuBar();
    // The menu and its title action get the same object name.
    auto menu = [&](QMenu *&m, const char *name, const QString &caption) {
        m = bar->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
    };
    auto item = [&](QMenu *m, QAction *&a, const char *name, const QString &caption,
                    const QKeySequence &key = {}) {
        a = m->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        // Shortcuts act while this window is active, not only while the menu has focus.
        a->setShortcutContext(Qt::WindowShortcut);
    };

    menu(datamenu, "datamenu", QStringLiteral("连接(&C)"));
    item(datamenu, dataaccess, "dataaccess", QStringLiteral("Ms Access数据库(&A)"), Qt::Key_F3);
    item(datamenu, datamssql, "datamssql", QStringLiteral("Ms Sqlserver数据库(&S)"), Qt::Key_F4);
    item(datamenu, dataodbc, "dataodbc", QStringLiteral("ODBC 数据源(&B)"), Qt::Key_F5);
    item(datamenu, datadb2, "datadb2", QStringLiteral("DB2 数据库(&D)"), Qt::Key_F6);
    item(datamenu, dataoracle, "dataoracle", QStringLiteral("Oracle 数据库(&O)"), Qt::Key_F7);
    item(datamenu, datamysql, "datamysql", QStringLiteral("My SQL数据库(&M)"), Qt::Key_F8);
    item(datamenu, fileexit, "fileexit", QStringLiteral("断开连接(&X)"), Qt::CTRL | Qt::Key_Q);

    menu(optionmenu, "optionmenu", QStringLiteral("操作(&O)"));
    item(optionmenu, optiontable, "optiontable", QStringLiteral("新建数据表(&T)"),
         Qt::CTRL | Qt::SHIFT | Qt::Key_F1);
    item(optionmenu, optiondrop, "optiondrop", QStringLiteral("删除当前数据表(&D)"),
         Qt::CTRL | Qt::SHIFT | Qt::Key_F2);
    item(optionmenu, optiondcol, "optiondcol", QStringLiteral("删除选中的字段(&C)"),
         Qt::CTRL | Qt::SHIFT | Qt::Key_F3);

    menu(sqlmenu, "sqlmenu", QStringLiteral("SQL语法(&S)"));
    struct Template {
        QAction **action;
        const char *name;
        const char *caption;
        Qt::Key key;
        const char *text;
    };
    // Each SQL menu item, reached with Ctrl plus its function key, replaces the SQL box's text
    // with its template.
    const Template templates[] = {
        {&sqlselect, "sqlselect", "查询数据表(&S)", Qt::Key_F1, "select * from [表名] [where 条件]"},
        {&sqladd, "sqladd", "插入数据(&I)", Qt::Key_F2,
         "insert into [表名](字段一,字段二,……) values(字段一值,字段二值,……)"},
        {&sqlmodify, "sqlmodify", "更新数据(&U)", Qt::Key_F3,
         "update [表名] set 字段一=字段一的值,…… [where 条件]"},
        {&sqldel, "sqldel", "删除数据(&D)", Qt::Key_F4, "delete from [表名] [where 条件]"},
        {&sqlnew, "sqlnew", "新建数据表(&C)", Qt::Key_F5,
         "create table [新表名](ID int IDENTITY (1, 1) NOT NULL, 字段二 字段类型,……)"},
        {&sqldr, "sqldr", "删除数据表(&P)", Qt::Key_F6, "drop table [表名]"},
        {&sqltabad, "sqltabad", "添加表字段(&A)", Qt::Key_F7, "alter table [表名] add column 字段名 字段类型"},
        {&sqltabdr, "sqltabdr", "删除表字段(&B)", Qt::Key_F8, "alter table [表名] drop column 字段名"},
    };
    for (const Template &t : templates) {
        item(sqlmenu, *t.action, t.name, QString::fromUtf8(t.caption), Qt::CTRL | t.key);
        const QString text = QString::fromUtf8(t.text);
        // The template text is captured by value, because the table lives only until buildMenus
        // returns.
        connect(*t.action, &QAction::triggered, this, [this, text] { Text3->setText(text); });
    }

    menu(showmenu, "showmenu", QStringLiteral("文本显示区(&V)"));
    item(showmenu, showlock, "showlock", QStringLiteral("只读锁定(&L)"), Qt::CTRL | Qt::Key_R);
    showlock->setCheckable(true);
    // Starts checked, matching Text2, which starts read-only.
    showlock->setChecked(true);
    item(showmenu, showbg, "showbg", QStringLiteral("背景颜色(&B)"), Qt::CTRL | Qt::Key_B);
    item(showmenu, showfont, "showfont", QStringLiteral("字体颜色(&F)"), Qt::CTRL | Qt::Key_F);
    item(showmenu, showclear, "showclear", QStringLiteral("清空文本(&C)"), Qt::Key_F2);
    item(showmenu, showopen, "showopen", QStringLiteral("导入文本(&O)"), Qt::CTRL | Qt::Key_O);
    item(showmenu, showsave, "showsave", QStringLiteral("导出文本(&S)"), Qt::CTRL | Qt::Key_S);

    menu(othermenu, "othermenu", QStringLiteral("工具(&T)"));
    item(othermenu, otheraccess, "otheraccess", QStringLiteral("新建ACCESS数据库(&D)"),
         Qt::SHIFT | Qt::Key_F1);
    item(othermenu, othercom, "othercom", QStringLiteral("压缩ACCESS数据库(&C)"), Qt::SHIFT | Qt::Key_F2);
    item(othermenu, otherscan, "otherscan", QStringLiteral("扫描MSSQL服务器(&S)"), Qt::SHIFT | Qt::Key_F3);
    item(othermenu, othermd5, "othermd5", QStringLiteral("用MD5加密字符串(&M)"), Qt::SHIFT | Qt::Key_F4);

    menu(helpmenu, "helpmenu", QStringLiteral("帮助(&H)"));
    item(helpmenu, helpabout, "helpabout", QStringLiteral("关于本软件(&A)"));
    item(helpmenu, helphelp, "helphelp", QStringLiteral("如何使用(&H)"), Qt::Key_F1);
    item(helpmenu, mysite, "mysite", QStringLiteral("Kelpwright站(&G)"), Qt::CTRL | Qt::Key_G);
    item(helpmenu, helpforum, "helpforum", QStringLiteral("技术讨论(&F)"));
    item(helpmenu, helptools, "helptools", QStringLiteral("留言本(&T)"));

    connect(dataaccess, &QAction::triggered, this, [] { form2::openConnectMode(); });
    connect(datamssql, &QAction::triggered, this, [] { ui::SecondaryWindow::openWindow<Form3>(); });
    connect(dataodbc, &QAction::triggered, this, [] { ui::SecondaryWindow::openWindow<Form4>(); });
    connect(datadb2, &QAction::triggered, this, [] { ui::SecondaryWindow::openWindow<Form5>(); });
    connect(dataoracle, &QAction::triggered, this, [] { ui::SecondaryWindow::openWindow<Form6>(); });
    connect(datamysql, &QAction::triggered, this, [] { ui::SecondaryWindow::openWindow<Form8>(); });
    connect(fileexit, &QAction::triggered, this, [this] { fileexit_Click(); });
    connect(optiontable, &QAction::triggered, this, [] { ui::SecondaryWindow::openWindow<Form7>(); });
    connect(othermd5, &QAction::triggered, this, [] { ui::SecondaryWindow::openWindow<Form9>(); });
    connect(helpabout, &QAction::triggered, this, [] { ui::SecondaryWindow::openWindow<frmAbout>(); });
    connect(otherscan, &QAction::triggered, this, [this] { ShowNoScanMessage(this); });
    connect(helphelp, &QAction::triggered, this, [this] { Text2->setText(UsageText()); });
    connect(mysite, &QAction::triggered, this, [this] { OpenHomePage(this); });
    connect(helpforum, &QAction::triggered, this, [this] { OpenForumPage(this); });
    // The guestbook item opens the same page as the forum item.
    connect(helptools, &QAction::triggered, this, [this] { OpenForumPage(this); });
    connectFileTools();
}

// Disables everything that needs a connection: table operations, the connect, run and clear
// buttons, the page controls and Command2. Command1 is enabled again by Combo2_Change once the box
// has text.
void Form1::resetdata() {
    optiontable->setEnabled(false);
    optiondrop->setEnabled(false);
    optiondcol->setEnabled(false);
    for (QPushButton *b : {Command1, firstpage, prevpage, nextpage, lastpage, Command4, Command5, Command6})
        b->setEnabled(false);
    Text1->setEnabled(false);
    Label2->setText(QString());
    Command2->setEnabled(false);
}

void Form1::Form_Load() {
    // Any throw during setup is shown by ShowErrorMessage instead of leaving the constructor.
    try {
        resetdata();
        setWindowTitle(QStringLiteral("Quillmere  V4"));
        // File dialogs start in the program's folder until a later choice changes LastFolder.
        Module1().LastFolder = QCoreApplication::applicationDirPath();
        Label1->setText(QStringLiteral("字段列表显示区"));
        Combo1->setText(QStringLiteral("你尚未连接数据库"));
        List1->addItem(QStringLiteral("数据表字段显示区"));
        Text4->setText(QStringLiteral("提示:你必须与数据库建立连接后才能进行数据库操作。"));
        Combo2->setText(QString());
        const QStringList lines = {
            QStringLiteral("F1:帮助"), QStringLiteral("F3:连接ACCESS数据库"),
            QStringLiteral("F4:连接MSSQL数据库"), QStringLiteral("F5:连接ODBC数据源"),
            QStringLiteral("F6:连接DB2数据库"), QStringLiteral("F7:连接Oracle数据库"),
            QStringLiteral("F8:连接MYSQL"), QStringLiteral("Shift + F1 新建Access数据库文件"),
            QStringLiteral("Shift + F2 压缩ACCESS数据库"), QStringLiteral("Shift + F4 查询字符串的MD5码")};
        // Text2 starts with one empty line, then one shortcut per line.
        Text2->setText(kCRLF + lines.join(kCRLF));
        // The default page size is 10; the list offers 1 and 5 through 100 in steps of 5, 21
        // values in all.
        Combo3->setText(QStringLiteral("10"));
        Combo3->addListItem(QStringLiteral("1"));
        for (int n = 5; n <= 100; n += 5)
            Combo3->addListItem(QString::number(n));
    } catch (...) {
        ShowErrorMessage();
    }
}

// Every event is still passed to QMainWindow, so the watched controls also get their keys.
bool Form1::eventFilter(QObject *watched, QEvent *event) {
    if (watched == client && event->type() == QEvent::Resize) {
        Form_Resize();
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The Enter key still reaches the box after Combo2_Enter has run.
        if (enter && (watched == Combo2 || watched == Combo2->lineEdit()))
            Combo2_Enter();   // the key then goes on to the box
        else if (enter && watched == Text1)
            Command4_Click();
    }
    return QMainWindow::eventFilter(watched, event);
}

bool Form1::event(QEvent *event) {
    const bool done = QMainWindow::event(event);
    // The window's frame is known only once the window is on screen; a layout made before took
    // no borders. Lay out again then, so the first layout equals any later one of this size.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Move) &&
        m_layoutBorders != windowBorders())
        Form_Resize();
    return done;
}

// The frame's extra width beyond the client geometry, 0 before the window has a frame, never
// negative.
int Form1::windowBorders() const { return qMax(0, frameGeometry().width() - geometry().width()); }

// W and H are the client size in twips; V adds the border width, so layout steps can size controls
// to the whole window width. The border width is stored so event() can tell when the frame has
// changed since this layout.
void Form1::Form_Resize() {
    const int W = ui::pixelsToTwips(client->width());
    const int H = ui::pixelsToTwips(client->height());
    m_layoutBorders = windowBorders();
    applyLayout(W, H, W + ui::pixelsToTwips(m_layoutBorders));
}

// Each step changes one edge or size of one named control, starting from the geometry earlier
// steps left. moveLeft keeps the width and setWidth keeps the left edge, so a Left step then a
// Width step yields both. Steps for names not found among the client's children are skipped.
void Form1::applyLayout(int W, int H, int V) {
    for (const wb::LayoutStep &s : wb::layoutSteps(W, H, V)) {
        auto *w = client->findChild<QWidget *>(s.control);
        if (!w)
            continue;
        QRect g = w->geometry();
        const int px = ui::twipsToPixels(s.value);
        switch (s.property) {
        case wb::LayoutStep::Left: g.moveLeft(px); break;
        case wb::LayoutStep::Top: g.moveTop(px); break;
        case wb::LayoutStep::Width: g.setWidth(px); break;
        case wb::LayoutStep::Height: g.setHeight(px); break;
        }
        w->setGeometry(g);
    }
}

// ---- connection box, connect button, disconnect

void Form1::Combo2_Change() { Command1->setEnabled(!Combo2->text().isEmpty()); }

// An empty box does nothing; otherwise Command1 is enabled and the connection is tried, and
// failures are shown as an error box.
void Form1::Combo2_Enter() {
    if (Combo2->text().isEmpty())
        return;
    try {
        Command1->setEnabled(true);
        ConnectDatabase();
    } catch (...) {
        ShowErrorMessage();
    }
}

void Form1::Command1_Click() {
    try {
        ConnectDatabase();
    } catch (...) {
        ShowErrorMessage();
    }
}

void Form1::fileexit_Click() {
    try {
        // Every field of the shared state is cleared or zeroed, so no later render or table click
        // can reuse the old connection, table or paging.
        WorkbenchState &st = Module1();
        st.ConnStr.clear();
        st.TableName.clear();
        st.FieldList.clear();
        st.QuerySql.clear();
        st.QueryMode.clear();
        st.FieldSeparator.clear();
        st.RowNumber = 0;
        st.FieldCount = 0;
        st.RowsPerPage = 0;
        st.CurrentPage = 0;
        st.PageTotal = 0;
        List1->clear();
        Combo1->clearList();
        Text1->setText(QStringLiteral("0"));
        Text4->setText(QStringLiteral("当前状态：未连接"));
        Label1->setText(QStringLiteral("字段列表显示区"));
        Label2->setText(QString());
        Combo1->setText(QStringLiteral("你尚未连接数据库"));
        Combo2->setText(QString());
        const QStringList lines = {
            QStringLiteral("F1:帮助"), QStringLiteral("F3:连接ACCESS数据库"),
            QStringLiteral("F4:连接MSSQL数据库"), QStringLiteral("F5:连接ODBC数据源"),
            QStringLiteral("F6:连接DB2数据库"), QStringLiteral("F7:连接Oracle数据库"),
            QStringLiteral("F8 连接MY Sql数据库")};
        // The disconnected help list is shorter than the one Form_Load shows.
        Text2->setText(kCRLF + lines.join(kCRLF));
        Text3->setText(QString());
        // Called last, so the controls end disabled as at start.
        resetdata();
    } catch (...) {
        ShowErrorMessage();
    }
}

// ---- table and field lists, paged view

void Form1::Combo1_Click(int index) {
    // A fresh connection is opened from ConnStr for each click and closed at the end; on a failure
    // ShowErrorMessage runs and the shared state may keep the new TableName and QuerySql.
    WorkbenchState &st = Module1();
    try {
        wb::WaitCursor wait;
        db::Connection conn;
        conn.Open(st.ConnStr);
        st.TableName = index >= 0 ? Combo1->itemText(index) : Combo1->text();
        // A name that is not a plain identifier is quoted in the connection's dialect.
        st.QuerySql = QStringLiteral("select * from ") + conn.quoteIfNeeded(st.TableName);
        // Only the columns are wanted: ask for no rows, so a large table is not read through.
        auto rs = conn.Execute(st.QuerySql + QStringLiteral(" where 1=0"));
        // FieldCount is stored in the shared state as well as used for the field list.
        st.FieldCount = rs->FieldCount();
        List1->clear();
        Label1->setText(st.TableName + QStringLiteral("表的字段"));
        QStringList names;
        names.reserve(st.FieldCount);
        for (int i = 0; i < st.FieldCount; ++i)
            names.append(rs->FieldName(i));
        List1->addItems(names);
        // The recordset is released before its connection closes.
        rs.reset();
        conn.Close();
        // A new table starts at page 1, while the page box shows 0 until a page is rendered.
        st.CurrentPage = 1;
        Text1->setText(QStringLiteral("0"));
        Text4->setText(QStringLiteral("字段总数：") + QString::number(st.FieldCount) +
                       QStringLiteral("    如果不选择直接查询则查询全部字段。如果单笔数据较大，可以将分页设小一点。"));
    } catch (...) {
        ShowErrorMessage();
    }
}

// Collects the selected field names in list order; with none selected the field list is "*",
// meaning all columns.
void Form1::Command2_Click() {
    WorkbenchState &st = Module1();
    QStringList selected;
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->isSelected())
            selected.append(List1->item(i)->text());
    st.FieldList = selected.isEmpty() ? QStringList{QStringLiteral("*")} : selected;
    ShowFieldPage();
    // The statement as rendered (names quoted where needed), also when the render failed.
    Text3->setText(m_lastStatement.isEmpty()
                       ? QStringLiteral("select ") + st.FieldList.join(QLatin1Char(',')) + QStringLiteral(" from ") +
                             st.TableName + QStringLiteral(" order by 1 desc")
                       : m_lastStatement);
}

void Form1::renderView(bool manual) {
    // Cleared first so a statement from an earlier render is never shown for this one.
    m_lastStatement.clear();
    try {
        // The database work runs off the window thread; the page buttons change on it.
        wb::PageResult r;
        QString statement;
        // Read on the window thread before the work starts, since widgets are only touched from
        // that thread.
        const QString pageSize = Combo3->text(), separator = Combo4->text();
        try {
            ui::runBusy([&] {
                r = wb::renderPage(Module1(), manual ? wb::PageMode::Manual : wb::PageMode::Automatic, pageSize,
                                   separator, [this] { ui::onWindowThread([this] { UpdatePageButtons(); }); },
                                   &statement);
            });
        } catch (...) {
            // The statement built before a failure is kept for Command2_Click, then the error goes
            // on to the outer catch and its error box.
            m_lastStatement = statement;
            throw;
        }
        m_lastStatement = statement;
        // The widgets are written only after runBusy returns, back on the window thread.
        Label2->setText(r.pageLine);
        Text1->setText(r.pageBox);
        Text2->setText(r.text);
        Text4->setText(r.status);
    } catch (...) {
        ShowErrorMessage();
    }
}

void Form1::ShowFieldPage() { renderView(false); }
void Form1::ShowSqlPage() { renderView(true); }

// Command5_Click sets the query mode to 手工查询 for a typed select; any other mode renders the chosen
// fields of the table.
void Form1::RefreshPage() {
    if (Module1().QueryMode == QStringLiteral("手工查询"))
        ShowSqlPage();
    else
        ShowFieldPage();
}

void Form1::UpdatePageButtons() {
    const WorkbenchState &st = Module1();
    // No states leaves every page control as it is.
    const auto states = wb::pageButtonStates(st.CurrentPage, st.PageTotal);
    if (!states)
        return;
    // The order matches the six flags of the page button states.
    QWidget *controls[] = {firstpage, prevpage, nextpage, lastpage, Command4, Text1};
    for (int i = 0; i < 6; ++i)
        controls[i]->setEnabled((*states)[i]);
}

void Form1::goToPage(qint64 page) {
    // The number is stored as given; this method itself does no bounds check.
    Module1().CurrentPage = page;
    RefreshPage();
}

void Form1::Command4_Click() {
    try {
        // Anything thrown while reading the page box is shown by ShowErrorMessage and the page
        // does not change.
        const qint64 page = wb::pageNumberFrom(Text1->text());
        goToPage(page);
    } catch (...) {
        ShowErrorMessage();
    }
}

// ---- SQL box

void Form1::Command5_Click() {
    WorkbenchState &st = Module1();
    // Spaces are trimmed before the statement is checked or stored.
    const QString statement = wb::trimSpaces(Text3->text());
    try {
        wb::WaitCursor wait;
        db::Connection conn;
        conn.Open(st.ConnStr);
        // Several statements are refused before anything runs: the select test, the question
        // and the pages each look at one statement only.
        db::requireSingleStatement(statement, conn.dialect());
        // A statement that is not a select on a read-only driver is refused before the
        // confirmation question, since it could not run anyway.
        if (!wb::passesSelectTest(statement) && conn.driver().readOnly())
            throw db::DbError(db::readOnlyMessage());   // before the question: nothing can run
        if (wb::passesSelectTest(statement)) {
            // A typed select restarts the paging: rows per page, current page, page count and row
            // number are zeroed before the first manual page is rendered.
            st.QuerySql = statement;
            st.RowsPerPage = 0;
            st.CurrentPage = 0;
            st.PageTotal = 0;
            st.RowNumber = 0;
            st.QueryMode = QStringLiteral("手工查询");
            // The wait cursor is released before the page render and before the question, so
            // neither runs under it.
            wait.release();
            ShowSqlPage();
            return;
        }
        wait.release();
        // The question defaults to Yes; any other answer returns without running anything.
        const ui::Answer answer = ui::showMessage(
            QApplication::activeWindow(),
            statement + QStringLiteral("语句执行后会对数据库数据进行改动，确认还要执行吗？"),
            QStringLiteral("操作确认!"), ui::Icon::None, ui::Buttons::YesNo, ui::Answer::Yes);
        if (answer != ui::Answer::Yes)
            return;
        // Run to its end, whatever rows it gives: a procedure's step that fails after rows came
        // back is this statement's failure.
        ui::runBusy([&] {
            conn.driver().execute(statement);
            conn.Close();
        });
        // The wait cursor covers the reload of the table list.
        wb::WaitCursor running;

        db::Connection again;
        // The connection text is read from Combo2 again and stored, then the table list is
        // rebuilt, since the statement may have created or dropped tables.
        st.ConnStr = wb::trimSpaces(Combo2->text());
        again.Open(st.ConnStr);
        auto schema = again.OpenSchema(db::adSchemaTables);
        Combo1->clearList();
        List1->clear();
        Text2->setText(QString());
        Text1->setText(QString());
        Label1->setText(QString());
        Label2->setText(QString());
        Combo1->setText(QStringLiteral("请选择数据表"));
        listTables(schema.get(), Combo1);
        // The schema recordset is released before the connection closes.
        schema.reset();
        again.Close();
        Text4->setText(statement + QStringLiteral("  语句执行成功！"));
    } catch (...) {
        ShowErrorMessage();
    }
}

// Clears only the SQL box; the shared query state is unchanged.
void Form1::Command6_Click() { Text3->setText(QString()); }
