#pragma once
// The workbench's one connect routine and its error box.
#include <QString>

namespace db { class Recordset; }
class QComboBox;

// Connects with the text of Form1's connection box: opens it, works out the kind of database,
// lists the tables, enables the query controls and confirms. Throws on error (callers trap).
void ConnectDatabase();

// Reports the error being handled (call inside a catch block): its description in a box with the
// exclamation icon, OK alone and the title "错误提示！".
void ShowErrorMessage();
void ShowErrorMessage(const QString &description);

// The description of the error being handled.
QString currentErrorDescription();

// Lists the user tables of a tables-schema rowset ("TABLE" rows, in schema order) into the table
// box; returns how many were listed.
int listTables(db::Recordset *schema, QComboBox *combo);
