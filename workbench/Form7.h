#pragma once
// The table-row designer: a table name and 1 to 20 field rows laid out in the window. It only
// lays out; nothing entered here is read elsewhere and nothing is sent to the database.
#include <QList>
#include <optional>
#include "ui/SecondaryWindow.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Form7 : public ui::SecondaryWindow {
    Q_OBJECT
public:
    // Opening: disables the main window while the designer is open, shows the kind of database.
    Form7();

    // The number of field rows now shown.
    int rowCount() const { return int(Label4.size()); }

    QLabel *Label1, *Label2, *Label3;
    QLineEdit *Text1, *Text2;
    QPushButton *Command1, *Command2;
    QGroupBox *Frame1;

    // One element per field row, row 0 first; every group holds the same count.
    QList<QLabel *> Label4, Label5, Label6;
    QList<QLineEdit *> Text3, Text4, Text5;
    QList<QComboBox *> Combo2;
    QList<QCheckBox *> Check1, Check2;

private:
    void FillTypeList();
    void Command1_Click();
    void addRow(int i);
    void removeRow(int i);
    void growBy(int twips);
};

// The row count typed in the count box: a number rounded to a whole 16-bit number, within 1 to
// 20; anything else gives no count.
std::optional<int> DesignerRowCount(const QString &typed);
