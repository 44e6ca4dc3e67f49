/*
 * Makes the SQL Server connection dialog from the shared server dialog. Its base is handed the
 * dialog's title, sizes and default texts. The connection string is built from the five text
 * boxes.
 */
#include "Unit2.h"
#include "data/ConnectionString.h"
#include <QLineEdit>

TForm2 *Form2 = nullptr;

TForm2::TForm2()
    : ServerForm({QStringLiteral("MS SQL 连接参数"), 333, 135, 264, 309, QStringLiteral("1433"),
                  QStringLiteral("msdb"), QStringLiteral("sa"), QRect(225, 44, 101, 34),
                  QStringLiteral("SQL Server"), false}) {
    setObjectName(QStringLiteral("Form2"));
}

QString TForm2::connectionString() const {
    // A value that would change the keys (a ";" in a password, say) is put in braces.
    auto v = [](const QString &s) { return db::ConnectionString::quoteValue(s, true); };
    // The host (Edit1) and port (Edit4) are joined before quoting, so the comma stays inside one
    // server value: db1 and 1433 give server=db1,1433.
    return QStringLiteral("server=") + v(Edit1->text() + QStringLiteral(",") + Edit4->text()) +
           QStringLiteral(";database=") + v(Edit2->text()) + QStringLiteral(";uid=") + v(Edit3->text()) +
           QStringLiteral(";pwd=") + v(Edit5->text()) + QStringLiteral(";driver={sql server}");
}
