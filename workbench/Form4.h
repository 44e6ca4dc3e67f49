/*
 * Declares the ODBC dialog: labels, four entry boxes, Cancel and Connect.
 */
#pragma once
// ODBC data source connection dialog.
#include "ConnectionDialog.h"

class Form4 : public ConnectionDialog {
    Q_OBJECT
public:
    Form4();
    void Command2_Click();

    QLabel *Label1, *Label2, *Label3, *Label4;
    QLineEdit *Text1, *Text2, *Text3, *Text4;
    QPushButton *Command1, *Command2;
};
