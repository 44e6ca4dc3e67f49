/*
 * Builds the shared server-connection dialog from a Design: labels and line edits at fixed
 * positions, a masked password box, a coloured logo label, and two buttons. Subclasses supply
 * connectionString() and kind(). OK, or Enter in the password box, passes these to ConnectAction
 * and then hides the dialog. Both go through runHandler, so a failed connect shows an error box
 * and leaves the dialog open.
 */
#include "ServerForm.h"
#include "Unit1.h"
#include "ui/PasswordBox.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace assistant {

ServerForm::ServerForm(const Design &d)
    : SecondaryWindow(MainWindowLock::WhileShown, OnClose::Hide) {
    setUpDialogFrame(this, d.caption, d.clientWidth, d.clientHeight, d.left, d.top);
    auto label = [this](const char *name, const QString &text, int x, int y, int w, int h) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, w, h + 4);
        return l;
    };
    auto edit = [this](const char *name, const QString &text, int x, int y, int w, int h) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(x, y, w, h);
        return e;
    };
    Label1 = label("Label1", QStringLiteral("主     机："), 8, 16, 51, 13);
    Edit1 = edit("Edit1", QStringLiteral("localhost"), 64, 16, 121, 21);
    Label2 = label("Label2", QStringLiteral("端口："), 200, 16, 36, 13);
    Edit4 = edit("Edit4", d.port, 240, 13, 85, 21);
    Label3 = label("Label3", QStringLiteral("数据库："), 8, 48, 48, 13);
    Edit2 = edit("Edit2", d.database, 65, 45, 121, 21);
    Label4 = label("Label4", QStringLiteral("用户名："), 8, 76, 48, 13);
    Edit3 = edit("Edit3", d.user, 64, 73, 121, 21);
    Label5 = label("Label5", QStringLiteral("密    码："), 9, 104, 48, 13);
    // The host always starts as "localhost" and the password box always starts empty; only port,
    // database and user come from the Design.
    Edit5 = edit("Edit5", QString(), 64, 101, 121, 21);
    ui::makePasswordBox(Edit5);
    noSelectOnEntry(Edit5);
    Image1 = new QLabel(d.logoText, this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(d.logo);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setStyleSheet(QStringLiteral("QLabel { background: #1d4f7c; color: white; font: bold 13px; }"));
    Button1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(269, 96, 60, 25);
    Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(202, 96, 60, 25);
    // With both flags cleared, neither button acts as a default button; Enter is handled only by
    // the password box's own handler.
    for (auto *b : {Button1, Button2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    QWidget::setTabOrder(Edit1, Edit4);
    QWidget::setTabOrder(Edit4, Edit2);
    QWidget::setTabOrder(Edit2, Edit3);
    QWidget::setTabOrder(Edit3, Edit5);
    // With cancelBeforeOk the order ends Edit5, Cancel, OK; otherwise it ends Edit5, OK, Cancel.
    // The edits always run host, port, database, user, password.
    if (d.cancelBeforeOk) {
        QWidget::setTabOrder(Edit5, Button2);
        QWidget::setTabOrder(Button2, Button1);
    } else {
        QWidget::setTabOrder(Edit5, Button1);
        QWidget::setTabOrder(Button1, Button2);
    }
    connect(Button1, &QPushButton::clicked, this, [this] { runHandler(this, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    onKeyPress(Edit5, [this](QChar &key) { runHandler(this, [this, &key] { Edit5KeyPress(key); }); });
}

void ServerForm::Button1Click() {
    // kind() becomes the status bar's band 0, which later decides how table names are quoted. The
    // summary fills band 1, for example the host caption followed by localhost, then the database
    // caption followed by the database name.
    ConnectAction(connectionString(), kind(),
                  QStringLiteral("主机地址：") + Edit1->text() + QStringLiteral(",数据库名称：") + Edit2->text());
    // This is reached only when ConnectAction returns; when it throws, the dialog stays up so the
    // fields can be corrected.
    hide();
}

void ServerForm::Button2Click() { hide(); }

void ServerForm::Edit5KeyPress(QChar &key) {
    if (key == QChar('\r'))
        Button1Click();
}

} // namespace assistant
