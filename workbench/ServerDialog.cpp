/*
 * Builds the five-box server connection layout inside the frame that ConnectionDialog creates. The
 * subclass supplies the caption, colour, sizes and the starting host, port, user and database
 * texts through Texts. The password box always starts empty, whatever the subclass passes.
 */
#include "ServerDialog.h"

ServerDialog::ServerDialog(const QString &caption, const QString &frameCaption, quint32 colour,
                           QRect frameTwips, QSize clientTwips, Placement placement,
                           const Texts &t)
    : ConnectionDialog(caption, "Frame1", frameCaption, colour, frameTwips, clientTwips, placement) {
    Label1 = addLabel("Label1", QStringLiteral("服务器地址："), 120, 585, 1215, 255);
    Text1 = addBox("Text1", t.host, 1200, 480, 2895, 375);
    Label2 = addLabel("Label2", QStringLiteral("端口："), 4320, 600, 615, 375);
    Text2 = addBox("Text2", t.port, 4920, 480, 735, 375);
    Label3 = addLabel("Label3", t.userLabel, 120, 1080, 1215, 255);
    Text3 = addBox("Text3", t.user, 1200, 960, 1455, 375);
    Label4 = addLabel("Label4", QStringLiteral("数据库密码："), 3120, 1080, 1215, 255);
    Text4 = addBox("Text4", QString(), 4200, 960, 1455, 375, true);
    Label5 = addLabel("Label5", QStringLiteral("数据库名称："), 120, 1560, 1215, 255);
    Text5 = addBox("Text5", t.database, 1200, 1500, 1455, 375);
    Command1 = addButton("Command1", QStringLiteral("取消(&R)"), 3600, 1500, 975, 375);
    Command2 = addButton("Command2", QStringLiteral("连接(&D)"), 4680, 1500, 975, 375);
    // Only cancel is wired here, and it closes the window; Command2 gets no handler in this
    // constructor.
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
}
