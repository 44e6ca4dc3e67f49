/*
 * Builds the DB2 connection dialog on ServerDialog with its own starting texts. Command2 turns the
 * boxes into a DB2OLEDB provider string and gives it to connectWith with a status line and the
 * kind "db2".
 */
#include "Form5.h"
#include "Logic.h"

Form5::Form5()
    : ServerDialog(QStringLiteral("DB2 数据库连接"), QStringLiteral("DB2  连接参数"), 0x00800000,
                   QRect(120, 240, 5895, 2055), QSize(6165, 2460), Centred,
                   {QStringLiteral("127.0.0.1"), QStringLiteral("1142"), QStringLiteral("User Id"),
                    QStringLiteral("MyDB"), QStringLiteral("连接用户名：")}) {
    setObjectName(QStringLiteral("Form5"));
    // The focus runs host, user, password and the buttons first, so the CCSID box Text2 and the
    // database box Text5 come last.
    setFocusOrder({Text1, Text3, Text4, Command2, Command1, Text2, Text5});
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void Form5::Command2_Click() {
    // The box labelled as the port carries the host code page (CCSID); no port is sent.
    const QString host = Text1->text(), ccsid = Text2->text(), database = Text5->text(),
                  user = Text3->text(), password = Text4->text();
    connectWith({wb::db2ConnectionString(host, ccsid, database, user, password),
                 QStringLiteral("连接信息：DB2数据库地址：") + host + QStringLiteral("    操作数据库：") + database,
                 QStringLiteral("db2")});
}
