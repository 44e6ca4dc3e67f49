/*
 * Builds the SQL Server connection dialog on ServerDialog, with localhost, port 1433 and user sa
 * as starting values. Command2 reads the five boxes, builds an ODBC string with host and port
 * joined as one server value, and hands it to connectWith along with a status line and the kind
 * "mssql".
 */
#include "Form3.h"
#include "Logic.h"

Form3::Form3()
    : ServerDialog(QStringLiteral("Ms Sqlserver连接"), QStringLiteral("SQL SERVER  连接参数"),
                   0x00800000, QRect(120, 240, 5895, 2055), QSize(6195, 2535), Centred,
                   {QStringLiteral("localhost"), QStringLiteral("1433"), QStringLiteral("sa"), QString()}) {
    setObjectName(QStringLiteral("Form3"));
    setFocusOrder({Text1, Text2, Text3, Text4, Text5, Command1, Command2});
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void Form3::Command2_Click() {
    const QString host = Text1->text(), port = Text2->text(), database = Text5->text(),
                  user = Text3->text(), password = Text4->text();
    connectWith({wb::sqlServerConnectionString(host, port, database, user, password),
                 QStringLiteral("连接信息：SQLSERVER地址：") + host + QStringLiteral("    操作数据库：") + database,
                 QStringLiteral("mssql")});
}
