#pragma once
// Oracle connection dialog, with a button for each of the two providers.
#include "ConnectionDialog.h"

class Form6 : public ConnectionDialog {
    Q_OBJECT
public:
    Form6();
    void Command2_Click();   // Oracle's provider: stays open after connecting
    void Command3_Click();   // the MS provider: records no kind of its own

    QLabel *Label1, *Label3, *Label4;
    QLineEdit *Text1, *Text2, *Text3;
    QPushButton *Command1, *Command2, *Command3;
};
