/*
 * Declares the ODBC connection dialog: a data-source name box, a Cancel button, and an OK button
 * that connects the main window with dsn=<name>.
 */
#pragma once
// The ODBC data-source connection dialog.
#include "FormBase.h"
#include "ui/SecondaryWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TForm4 : public ui::SecondaryWindow {
    Q_OBJECT
public:
    TForm4();
    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *Button1;
    QPushButton *Button2;

    void Button1Click();
    void Button2Click();
    void Edit1KeyPress(QChar &key);
    QString connectionString() const;   // "dsn=" name
};

extern TForm4 *Form4;
