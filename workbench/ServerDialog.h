#pragma once
// The layout that the SQL Server, DB2 and MySQL dialogs share: five boxes (host, port, user,
// password, database), a cancel and a connect button.
#include "ConnectionDialog.h"

class ServerDialog : public ConnectionDialog {
    Q_OBJECT
public:
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5;
    QPushButton *Command1, *Command2;

protected:
    struct Texts {
        QString host, port, user, database;
        QString userLabel = QStringLiteral("数据库用户：");
    };
    ServerDialog(const QString &caption, const QString &frameCaption, quint32 colour,
                 QRect frameTwips, QSize clientTwips, Placement placement, const Texts &texts);
};
