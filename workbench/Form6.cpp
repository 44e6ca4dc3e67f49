/*
 * Builds the Oracle connection dialog: three boxes (data source, user, password) and two connect
 * buttons whose strings differ only in the provider. Command2 uses OraOLEDB, records the kind
 * "oracle" and sets closes to false. Command3 uses msdaora, sets statusBeforeConnect and leaves
 * kind at its default. Both hand their ConnectAction to connectWith.
 */
#include "Form6.h"
#include "Logic.h"

Form6::Form6()
    : ConnectionDialog(QStringLiteral("Oracle 数据库连接"), "Frame3", QStringLiteral("Oracle 数据库 连接参数"),
                       0x00800080, QRect(240, 240, 5895, 2055), QSize(6390, 2580), Centred) {
    setObjectName(QStringLiteral("Form6"));
    Label1 = addLabel("Label1", QStringLiteral("数据源名称："), 120, 585, 1215, 255);
    Text1 = addBox("Text1", QString(), 1200, 480, 2175, 375);
    Label3 = addLabel("Label3", QStringLiteral("数据库用户："), 120, 1080, 1215, 255);
    Text2 = addBox("Text2", QString(), 1200, 960, 2175, 375);
    Label4 = addLabel("Label4", QStringLiteral("数据库密码："), 120, 1560, 1215, 255);
    Text3 = addBox("Text3", QString(), 1200, 1440, 2175, 375, true);
    Command1 = addButton("Command1", QStringLiteral("取消(&R)"), 3600, 480, 2055, 375);
    Command3 = addButton("Command3", QStringLiteral("MS驱动连接(&M)"), 3600, 960, 2055, 375);
    Command2 = addButton("Command2", QStringLiteral("Oracle驱动连接(&O)"), 3600, 1440, 2055, 375);
    // Focus starts on the password box and runs upward, then through the buttons.
    setFocusOrder({Text3, Text2, Text1, Command2, Command1, Command3});
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

void Form6::Command2_Click() {
    const QString source = Text1->text(), user = Text2->text(), password = Text3->text();
    ConnectAction a;
    a.connectionString = wb::oracleConnectionString(source, user, password);
    a.status = QStringLiteral("连接信息：数据源：") + source + QStringLiteral("使用ORACLE驱动连接");
    a.kind = QStringLiteral("oracle");
    // Only this path sets closes to false; Command3 leaves it at the ConnectAction default.
    a.closes = false;
    connectWith(a);
}

void Form6::Command3_Click() {
    const QString source = Text1->text(), user = Text2->text(), password = Text3->text();
    ConnectAction a;
    a.connectionString = wb::oracleMsConnectionString(source, user, password);
    a.status = QStringLiteral("连接信息： 数据源：") + source + QStringLiteral("使用MS驱动连接");
    // Only the MS-provider path sets this flag, and its status text differs slightly from
    // Command2's.
    a.statusBeforeConnect = true;
    connectWith(a);
}
