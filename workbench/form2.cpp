/*
 * Lays out the Access dialog and switches it between connect and compact modes. The constructor
 * builds both action buttons in one place, and setMode hides the one the mode does not use. The
 * static opener sets the mode before showing, so the captions are right when the window appears.
 * Browse and compact are wired in connectFileTools; connect is wired here.
 */
#include "form2.h"
#include "Logic.h"

form2::form2()
    : ConnectionDialog(QStringLiteral("Ms Access 数据库"), "Frame1", QStringLiteral("Ms Access 数据库"),
                       0x000040C0, QRect(120, 240, 5775, 1575), QSize(6045, 2025), Centred) {
    setObjectName(QStringLiteral("form2"));
    Label1 = addLabel("Label1", QStringLiteral("数据库路径："), 120, 585, 1215, 255);
    Text1 = addBox("Text1", QStringLiteral("db.mdb"), 1200, 480, 3255, 375);
    Command1 = addButton("Command1", QStringLiteral("浏览(&B)"), 4560, 480, 1095, 375,
                         QStringLiteral("寻找本机的ACCESS文件"));
    Label2 = addLabel("Label2", QStringLiteral("数据库密码："), 120, 1080, 1095, 255);
    Text2 = addBox("Text2", QString(), 1200, 960, 1575, 375, true, QStringLiteral("如无密码请留空"));
    Command4 = addButton("Command4", QStringLiteral("取消(&R)"), 3360, 960, 1095, 375);
    Command2 = addButton("Command2", QStringLiteral("连接(&D)"), 4560, 960, 1095, 375,
                         QStringLiteral("填上数据库路径后点击连接ACCESS数据库"));
    // Command3 shares Command2's rectangle; only one of them is meant to be visible, and setMode
    // decides which.
    Command3 = addButton("Command3", QStringLiteral("压缩(&M)"), 4560, 960, 1095, 375,
                         QStringLiteral("填上数据库路径后点击进行压缩"));
    setFocusOrder({Command1, Text1, Text2, Command2, Command3, Command4});
    connect(Command4, &QPushButton::clicked, this, &QWidget::close);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connectFileTools();
}

void form2::setMode(Mode mode) {
    m_mode = mode;
    if (mode == ConnectMode) {
        frame()->setTitle(QStringLiteral("Ms Access数据库 连接参数"));
        setWindowTitle(QStringLiteral("Ms Access数据库 连接参数"));
        Command3->hide();
    } else {
        frame()->setTitle(QStringLiteral("Ms Access数据库 压缩"));
        setWindowTitle(QStringLiteral("Ms Access数据库 压缩参数"));
        Command2->hide();
    }
}

form2 *form2::openConnectMode() {
    // instance reuses the window when it is already open, which keeps what was typed; a closed
    // window is created anew.
    form2 *f = ui::SecondaryWindow::instance<form2>();
    f->setMode(ConnectMode);
    f->open();
    return f;
}

void form2::Command2_Click() {
    const QString path = Text1->text(), password = Text2->text();
    // Hands connectWith the string that wb::jetConnectionString builds from the typed path and
    // password, a status line naming the path, and the type key "access".
    connectWith({wb::jetConnectionString(path, password),
                 QStringLiteral("连接信息：ACCESS数据库地址：") + path, QStringLiteral("access")});
}
