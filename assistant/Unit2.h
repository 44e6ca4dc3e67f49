#pragma once
// The SQL Server connection dialog.
#include "ServerForm.h"

class TForm2 : public assistant::ServerForm {
    Q_OBJECT
public:
    TForm2();
    // "server=host,port;database=...;uid=...;pwd=...;driver={sql server}", values as typed.
    QString connectionString() const override;

protected:
    QString kind() const override { return QStringLiteral("MS SQL"); }
};

extern TForm2 *Form2;
