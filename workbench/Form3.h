#pragma once
// SQL Server connection dialog.
#include "ServerDialog.h"

class Form3 : public ServerDialog {
    Q_OBJECT
public:
    Form3();
    void Command2_Click();
};
