#pragma once
// DB2 connection dialog.
#include "ServerDialog.h"

class Form5 : public ServerDialog {
    Q_OBJECT
public:
    Form5();
    void Command2_Click();
};
