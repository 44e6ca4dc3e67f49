#pragma once
// The SQL Server and MySQL dialogs share their controls; only texts, defaults and the string differ.
#include "FormBase.h"
#include "ui/SecondaryWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace assistant {

class ServerForm : public ui::SecondaryWindow {
    Q_OBJECT
public:
    struct Design {
        QString caption;
        int clientWidth, clientHeight, left, top;
        QString port, database, user;
        QRect logo;
        QString logoText;
        bool cancelBeforeOk;   // tab order of the two buttons
    };
    explicit ServerForm(const Design &d);

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
    QLabel *Image1;
    QPushButton *Button1, *Button2;

    void Button1Click();
    void Button2Click();
    void Edit5KeyPress(QChar &key);

protected:
    virtual QString connectionString() const = 0;
    virtual QString kind() const = 0;
};

} // namespace assistant
