/*
 * Builds the MySQL connection dialog on ServerDialog, starting at localhost and port 3306 and
 * placed by the system rather than centred. Command2 builds a MySQL ODBC driver string from host,
 * port, database, user and password and passes it to connectWith with the kind "mysql".
 */
#include "Form8.h"
#include "Logic.h"

Form8::Form8()
    : ServerDialog(QStringLiteral("MYSQL 连接参数 请确认装了MYSQL ODBC驱动"),
                   QStringLiteral("My SQL 连接参数"), 0x00808000, QRect(120, 120, 5895, 2055),
                   QSize(6210, 2445), SystemPlaced,
                   {QStringLiteral("localhost"), QStringLiteral("3306"), QString(), QString()}) {
    setObjectName(QStringLiteral("Form8"));
    setFocusOrder({Text1, Text3, Text4, Command2, Command1, Text2, Text5});
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void Form8::Command2_Click() {
    const QString host = Text1->text(), port = Text2->text(), database = Text5->text(),
                  user = Text3->text(), password = Text4->text();
    connectWith({wb::mySqlConnectionString(host, port, database, user, password),
                 QStringLiteral("连接信息：MY SQL server地址：") + host + QStringLiteral("    操作数据库：") + database,
                 QStringLiteral("mysql")});
}
