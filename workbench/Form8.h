#pragma once
// MySQL connection dialog.
#include "ServerDialog.h"

class Form8 : public ServerDialog {
    Q_OBJECT
public:
    Form8();
    void Command2_Click();
};
