#pragma once
// The about box.
#include "FormBase.h"
#include "ui/SecondaryWindow.h"

class QLabel;
class QFrame;
class QTextEdit;

class TForm5 : public ui::SecondaryWindow {
    Q_OBJECT
public:
    TForm5();
    QLabel *Image1;
    QTextEdit *Memo1;
    QLabel *Label1;
    QFrame *Panel2;
};

extern TForm5 *Form5;
