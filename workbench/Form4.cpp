/*
 * Builds the ODBC data-source dialog: the constructor places four labelled boxes (data source,
 * database, user, password) and the Cancel and Connect buttons at fixed twip positions. Command2
 * builds an ODBC string from the boxes and passes it to connectWith with a status line and the
 * kind "odbc".
 */
#include "Form4.h"
#include "Logic.h"

Form4::Form4()
    : ConnectionDialog(QStringLiteral("连接 ODBC 数据源"), "Frame3", QStringLiteral("ODBC 数据源 连接参数"),
                       0x00008000, QRect(240, 240, 5895, 2055), QSize(6375, 2520), Centred) {
    setObjectName(QStringLiteral("Form4"));
    Label1 = addLabel("Label1", QStringLiteral("数据源名称："), 120, 585, 1215, 255);
    Text1 = addBox("Text1", QStringLiteral("dsnname"), 1200, 480, 1575, 375);
    Label2 = addLabel("Label2", QStringLiteral("数据库名称："), 3075, 600, 1095, 255);
    Text2 = addBox("Text2", QStringLiteral("database"), 4200, 480, 1575, 375);
    Label3 = addLabel("Label3", QStringLiteral("数据库用户："), 120, 1080, 1215, 255);
    Text3 = addBox("Text3", QStringLiteral("sa"), 1200, 960, 1575, 375);
    Label4 = addLabel("Label4", QStringLiteral("数据库密码："), 3075, 1080, 1215, 255);
    Text4 = addBox("Text4", QString(), 4200, 960, 1575, 375, true);
    Command1 = addButton("Command1", QStringLiteral("取消(&R)"), 3600, 1560, 975, 375);
    Command2 = addButton("Command2", QStringLiteral("连接(&S)"), 4680, 1560, 975, 375);
    setFocusOrder({Text1, Text2, Text3, Text4, Command1, Command2});
    // Cancel only closes the window; nothing is read or connected.
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void Form4::Command2_Click() {
    const QString dsn = Text1->text(), database = Text2->text(), user = Text3->text(),
                  password = Text4->text();
    // Each of the four values goes through ODBC-style quoting inside wb::odbcConnectionString; the
    // status line shows the raw data source and database.
    connectWith({wb::odbcConnectionString(dsn, database, user, password),
                 QStringLiteral("连接信息：数据源：") + dsn + QStringLiteral("    操作数据库：") + database,
                 QStringLiteral("odbc")});
}
