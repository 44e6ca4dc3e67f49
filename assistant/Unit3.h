/*
 * Declares the MySQL connection dialog: the shared server dialog with its own connection string
 * and the kind MY SQL.
 */
#pragma once
// The MySQL connection dialog.
#include "ServerForm.h"

class TForm3 : public assistant::ServerForm {
    Q_OBJECT
public:
    TForm3();
    // "server=...;port=...;database=...;uid=...;pwd=...;option=16386;driver={mysql}", as typed.
    QString connectionString() const override;

protected:
    QString kind() const override { return QStringLiteral("MY SQL"); }
};

extern TForm3 *Form3;
