#pragma once
// The SQL console.
#include "FormBase.h"
#include "ui/SecondaryWindow.h"

class QPlainTextEdit;
class QPushButton;

class TForm6 : public ui::SecondaryWindow {
    Q_OBJECT
public:
    TForm6();
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *Button3;
    QPlainTextEdit *Memo1;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Memo1KeyPress(QChar &key);

    // The memo's text: each of its lines followed by CR LF, the last one included.
    QString statementText() const;
};

extern TForm6 *Form6;
