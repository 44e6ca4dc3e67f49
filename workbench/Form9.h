#pragma once
// The MD5 window: a text and its digest, 32 characters and the 16-character middle part.
#include "ui/SecondaryWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

class Form9 : public ui::SecondaryWindow {
    Q_OBJECT
public:
    // Leaves the main window enabled: both can be used side by side.
    Form9();

    QLabel *Label1, *Label2, *Label3;
    QLineEdit *Text1, *Text2, *Text3;
    QPushButton *Command1, *Command2;

private:
    void Command1_Click();
    void Command2_Click();
};
