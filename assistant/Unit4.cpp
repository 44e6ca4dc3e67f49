/*
 * Builds the ODBC dialog: one data-source name box, OK and Cancel. OK, or Enter in the box,
 * connects the main window through ConnectAction with the string dsn=<name> and the band texts
 * ODBC and the labelled name, then hides the dialog. Cancel only hides it.
 */
#include "Unit4.h"
#include "Unit1.h"
#include "data/ConnectionString.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace assistant;

TForm4 *Form4 = nullptr;

TForm4::TForm4() : SecondaryWindow(MainWindowLock::WhileShown, OnClose::Hide) {
    setUpDialogFrame(this, QStringLiteral("ODBC连接参数"), 350, 49, 328, 146);
    setObjectName(QStringLiteral("Form4"));
    Label1 = new QLabel(QStringLiteral("DSN名称："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 16, 59, 17);
    Edit1 = new QLineEdit(QStringLiteral("test"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(71, 14, 121, 21);
    Button1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(276, 13, 60, 21);
    Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(212, 13, 60, 21);
    // Neither button turns default when focused; Enter in the box is handled by Edit1KeyPress.
    for (auto *b : {Button1, Button2})
        b->setAutoDefault(false);
    QWidget::setTabOrder(Edit1, Button1);
    QWidget::setTabOrder(Button1, Button2);
    connect(Button1, &QPushButton::clicked, this, [this] { runHandler(this, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Enter goes through runHandler as well, since it runs the same connect as the OK button.
    onKeyPress(Edit1, [this](QChar &key) { runHandler(this, [this, &key] { Edit1KeyPress(key); }); });
}

QString TForm4::connectionString() const {
    return QStringLiteral("dsn=") + db::ConnectionString::quoteValue(Edit1->text(), true);
}

void TForm4::Button1Click() {
    ConnectAction(connectionString(), QStringLiteral("ODBC"), QStringLiteral("数据源：") + Edit1->text());
    // Reached only when ConnectAction returned. A throw skips it, so a failed connect leaves the
    // dialog open.
    hide();
}

void TForm4::Button2Click() { hide(); }

void TForm4::Edit1KeyPress(QChar &key) {
    // Only Enter connects; every other key goes on to the box as typed.
    if (key == QChar('\r'))
        Button1Click();
}
