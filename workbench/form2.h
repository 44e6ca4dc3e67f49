#pragma once
// The single-file ("Access") database dialog. One window serves several modes; the opening menu
// puts it into one before it is shown (captions, and which action button shows).
#include "ConnectionDialog.h"

class form2 : public ConnectionDialog {
    Q_OBJECT
public:
    enum Mode { ConnectMode, CompactMode };

    form2();
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }

    // The menu opening: create the window when needed, put it into connect mode and show it.
    static form2 *openConnectMode();
    // The same in compact mode.
    static form2 *openCompactMode();

    void Command2_Click();   // connect
    void Command1_Click();   // browse
    void Command3_Click();   // compact in place

    QLabel *Label1, *Label2;
    QLineEdit *Text1, *Text2;
    QPushButton *Command1;   // browse
    QPushButton *Command4;   // cancel
    QPushButton *Command2;   // connect (connect mode)
    QPushButton *Command3;   // compact (compact mode)

private:
    void connectFileTools();
    Mode m_mode = ConnectMode;
};
