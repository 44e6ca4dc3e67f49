/*
 * Builds the single-file database dialog: three tabs (connect, new and compact) made from one
 * table of per-tab widget slots. Connect keeps the path and password in AccessPath and
 * AccessPassword and passes the filled Jet connection string to ConnectAction. New and compact run
 * CreateAccessDatabase and CompactAccessDatabase through databaseWork. While the dialog exists, it
 * keeps releaseMainConnection registered as a fileplace release hook. That hook closes the main
 * window's connection when its file is the one named, and returns the step that opens it again.
 */
#include "Unit7.h"
#include "Unit1.h"
#include "ADO.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "file/FilePlacement.h"
#include "ui/DataSource.h"
#include "data/JetDriver.h"
#include "ui/Busy.h"
#include "ui/ErrorBox.h"
#include "ui/PasswordBox.h"
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

using namespace assistant;

TForm7 *Form7 = nullptr;

namespace {

// When the file being compacted is the one the main window is connected to, the connection and
// its datasets close first and open again on the compacted file afterwards, so that the next
// edit in the grid works. A row left in edit is posted first; when it cannot be, the compaction
// does not start.
fileplace::Reacquire releaseMainConnectionHere(const QString &file) {
    TForm1 *f = Form1;
    // With no main window, or with its connection closed, an empty Reacquire is returned and there
    // is nothing to reopen.
    if (!f || !f->ADOConnection1->IsOpen())
        return {};
    const QString cs = f->ADOConnection1->ConnectionString();
    try {
        // A connection string that route cannot read counts as another file. So does any other
        // kind of route, or a single file whose resolved path differs.
        const db::Route r = db::route(cs);
        if (r.kind != db::Route::SingleFile || fileplace::resolveTarget(r.path) != file)
            return {};
    } catch (const db::DbError &) {
        return {};
    }
    f->DataSource1->checkBrowseMode();
    // What was open is read before anything closes, so the returned step opens only that.
    const bool tableOpen = f->ADOTable1->Active();
    // Only a select is run again: the console may have left a statement with side effects there.
    const bool queryOpen = f->ADOQuery1->Active()
                           && f->ADOQuery1->sqlText().trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
    // The datasets close before their connection. The step below opens in the reverse order: the
    // connection first with the saved string, then the table, then the query.
    f->ADOTable1->Close();
    f->ADOQuery1->Close();
    f->ADOConnection1->Close();
    // The string and the flags are captured by value, because the step runs after this function
    // has returned.
    return [f, cs, tableOpen, queryOpen] {
        f->ADOConnection1->Open(cs);
        if (tableOpen)
            f->ADOTable1->Open();
        if (queryOpen)
            f->ADOQuery1->Open();
    };
}

// The compaction runs off the window thread: the window's part of this runs on the window thread;
// taking the file up again may run on either (the datasets show what they open on their own).
fileplace::Reacquire releaseMainConnection(const QString &file) {
    fileplace::Reacquire again;
    ui::onWindowThread([&] { again = releaseMainConnectionHere(file); });
    return again;
}

} // namespace

TForm7::TForm7() : SecondaryWindow(MainWindowLock::UntilClosed, OnClose::Hide) {
    setUpDialogFrame(this, QStringLiteral("Access数据库管理"), 264, 160, 399, 118);
    setObjectName(QStringLiteral("Form7"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 0, 264, 160);

    // The glyphs common to every tab are made once, outside the loop.
    const QIcon browseGlyph = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon cancelGlyph = style()->standardIcon(QStyle::SP_DialogCancelButton);
    // Each slot is a reference to a member pointer, so what the loop assigns to t.path and the
    // others lands in Edit1, Edit2 and so on.
    struct Tab {
        QWidget *&sheet;
        const char *sheetName;
        QString title;
        QLabel *&pathLabel;
        const char *pathLabelName;
        QLineEdit *&path;
        const char *pathName;
        QToolButton *&browse;
        const char *browseName;
        QLabel *&passwordLabel;
        const char *passwordLabelName;
        QLineEdit *&password;
        const char *passwordName;
        QSize passwordSize;
        QFrame *&rule;
        const char *ruleName;
        QToolButton *&cancel;
        const char *cancelName;
        QToolButton *&action;
        const char *actionName;
        QString actionText;
        QStyle::StandardPixmap actionGlyph;
    };
    // The rows follow tab order. The action buttons are SpeedButton2, 5 and 8; the cancel buttons
    // are 3, 4 and 7; the browse buttons are 1, 6 and 9.
    Tab tabs[3] = {
        {TabSheet1, "TabSheet1", QStringLiteral("连接"), Label1, "Label1", Edit1, "Edit1", SpeedButton1,
         "SpeedButton1", Label2, "Label2", MaskEdit1, "MaskEdit1", QSize(163, 21), Panel1, "Panel1",
         SpeedButton3, "SpeedButton3", SpeedButton2, "SpeedButton2", QStringLiteral("连接(&O)"),
         QStyle::SP_DialogApplyButton},
        {TabSheet2, "TabSheet2", QStringLiteral("新建"), Label3, "Label3", Edit2, "Edit2", SpeedButton6,
         "SpeedButton6", Label4, "Label4", MaskEdit2, "MaskEdit2", QSize(163, 20), Panel2, "Panel2",
         SpeedButton4, "SpeedButton4", SpeedButton5, "SpeedButton5", QStringLiteral("建立(&O)"),
         QStyle::SP_FileIcon},
        {TabSheet3, "TabSheet3", QStringLiteral("压缩"), Label5, "Label5", Edit3, "Edit3", SpeedButton9,
         "SpeedButton9", Label6, "Label6", MaskEdit3, "MaskEdit3", QSize(162, 21), Panel3, "Panel3",
         SpeedButton7, "SpeedButton7", SpeedButton8, "SpeedButton8", QStringLiteral("压缩(&O)"),
         QStyle::SP_BrowserReload},
    };
    for (Tab &t : tabs) {
        // Made without a parent; addTab gives the page to the tab widget.
        t.sheet = new QWidget;
        t.sheet->setObjectName(QString::fromLatin1(t.sheetName));
        PageControl1->addTab(t.sheet, t.title);
        t.pathLabel = new QLabel(QStringLiteral("路径："), t.sheet);
        t.pathLabel->setObjectName(QString::fromLatin1(t.pathLabelName));
        t.pathLabel->setGeometry(8, 25, 36, 15);
        t.path = new QLineEdit(t.sheet);
        t.path->setObjectName(QString::fromLatin1(t.pathName));
        t.path->setGeometry(47, 21, 163, 21);
        t.browse = new QToolButton(t.sheet);
        t.browse->setObjectName(QString::fromLatin1(t.browseName));
        t.browse->setGeometry(218, 21, 23, 22);
        t.browse->setAutoRaise(true);
        t.browse->setIcon(browseGlyph);
        t.browse->setIconSize(QSize(16, 16));
        t.passwordLabel = new QLabel(QStringLiteral("密码："), t.sheet);
        t.passwordLabel->setObjectName(QString::fromLatin1(t.passwordLabelName));
        t.passwordLabel->setGeometry(8, 54, 36, 15);
        t.password = new QLineEdit(t.sheet);
        t.password->setObjectName(QString::fromLatin1(t.passwordName));
        // Placed at (48, 51) with the row's own size: 163×21, 163×20 or 162×21.
        t.password->setGeometry(QRect(QPoint(48, 51), t.passwordSize));
        ui::makePasswordBox(t.password);
        t.rule = new QFrame(t.sheet);
        t.rule->setObjectName(QString::fromLatin1(t.ruleName));
        t.rule->setGeometry(14, 87, 233, 2);
        t.rule->setFrameShape(QFrame::HLine);
        t.rule->setFrameShadow(QFrame::Sunken);
        t.cancel = new QToolButton(t.sheet);
        t.cancel->setObjectName(QString::fromLatin1(t.cancelName));
        t.cancel->setText(QStringLiteral("取消(&C)"));
        t.action = new QToolButton(t.sheet);
        t.action->setObjectName(QString::fromLatin1(t.actionName));
        t.action->setText(t.actionText);
        // Both bottom buttons share one 94×25 frame at y 96, cancel at x 30 and the action at x
        // 138, each with its glyph beside the text.
        for (auto [b, x, glyph] : {std::tuple{t.cancel, 30, cancelGlyph},
                                   std::tuple{t.action, 138, style()->standardIcon(t.actionGlyph)}}) {
            b->setGeometry(x, 96, 94, 25);
            b->setAutoRaise(true);
            b->setIcon(glyph);
            b->setIconSize(QSize(16, 16));
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        QWidget::setTabOrder(t.path, t.password);
        // Every tab's cancel calls SpeedButton3Click, so SpeedButton4 and SpeedButton7 have no
        // handler of their own.
        connect(t.cancel, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    }

    // One request serves all three browse buttons, so the file name picked on one tab stays in it
    // for the next browse on any tab.
    OpenDialog1.mode = ui::FileDialogMode::Open;
    OpenDialog1.defaultSuffix = QStringLiteral("mdb");
    OpenDialog1.filters = {{QStringLiteral("*.mdb"), QStringLiteral("*.mdb")},
                           {QStringLiteral("*.*"), QStringLiteral("*")}};
    OpenDialog1.mustExist = false;   // the name of a file still to be made can be typed

    // Only the connect button runs inside runHandler; the other buttons call their handlers
    // directly.
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { runHandler(this, [this] { SpeedButton2Click(); }); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
    connect(SpeedButton9, &QToolButton::clicked, this, [this] { SpeedButton9Click(); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    connect(SpeedButton8, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });
    // The id returned here is what the destructor hands back to removeReleaseHook.
    m_releaseHook = fileplace::addReleaseHook(releaseMainConnection);
}

TForm7::~TForm7() { fileplace::removeReleaseHook(m_releaseHook); }

void TForm7::SpeedButton2Click() {
    // Stored before connecting, so they hold the typed values even when ConnectAction throws.
    AccessPath = Edit1->text();
    AccessPassword = MaskEdit1->text();
    ConnectAction(fillJetConnectionFormat(AccessPath, AccessPassword), QStringLiteral("ACCESS"),
                  QStringLiteral("文件地址：") + AccessPath);
    // Reached only when the connect returned without throwing.
    close();
}

void TForm7::browse(QLineEdit *pathBox) {
    const ui::FileDialogResult r = ui::runFileDialog(this, OpenDialog1);
    // A cancelled dialog changes neither the box nor the kept file name.
    if (!r.accepted)
        return;
    OpenDialog1.fileName = r.path;
    pathBox->setText(r.path);
}

void TForm7::SpeedButton1Click() { browse(Edit1); }
void TForm7::SpeedButton6Click() { browse(Edit2); }
void TForm7::SpeedButton9Click() { browse(Edit3); }
void TForm7::SpeedButton3Click() { close(); }

// The new and compact tabs: a message on success only; a failure shows nothing.
void TForm7::SpeedButton5Click() {
    const QString password = MaskEdit2->text();
    const QString path = Edit2->text();
    bool made = false;
    // made is written inside the work and read once databaseWork has returned; false leaves no
    // message.
    databaseWork([&] { made = CreateAccessDatabase(path, password); });
    if (made)
        ui::showTextMessage(this, Edit2->text() + QStringLiteral("建立成功！"));
}

void TForm7::SpeedButton8Click() {
    // The compact tab has a single password box, so its text serves as both the source's and the
    // compacted file's password.
    const QString destPassword = MaskEdit3->text();
    const QString sourcePassword = MaskEdit3->text();
    const QString path = Edit3->text();
    // A Jet/ACE file is only ever read: say so rather than fail without a word.
    if (db::isJetFile(path)) {
        ui::showTextMessage(this, db::jetCompactRefusal());
        return;
    }
    bool compacted = false;
    databaseWork([&] { compacted = CompactAccessDatabase(path, sourcePassword, destPassword); });
    if (compacted)
        ui::showTextMessage(this, Edit3->text() + QStringLiteral("压缩成功！"));
}
