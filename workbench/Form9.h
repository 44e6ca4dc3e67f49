#pragma once
// The MD5 window: a text and its digest, 32 characters and the 16-character middle part.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class Form9 : public QWidget {
    Q_OBJECT
public:
    explicit Form9(QWidget *parent = nullptr);

    QLabel *Label1, *Label2, *Label3;
    QLineEdit *Text1, *Text2, *Text3;
    QPushButton *Command1, *Command2;

private:
    void Command1_Click();
    void Command2_Click();
};
