/*
 * Makes the MySQL connection dialog from the shared server dialog. Its base is handed the dialog's
 * title, sizes and default texts. The connection string is built from the five text boxes.
 */
#include "Unit3.h"
#include "data/ConnectionString.h"
#include <QLineEdit>

TForm3 *Form3 = nullptr;

TForm3::TForm3()
    : ServerForm({QStringLiteral("MY SQL 连接参数"), 332, 137, 432, 399, QStringLiteral("3306"),
                  QStringLiteral("test"), QStringLiteral("test"), QRect(243, 43, 81, 43),
                  QStringLiteral("MySQL"), true}) {
    setObjectName(QStringLiteral("Form3"));
}

QString TForm3::connectionString() const {
    // A value that would change the keys (a ";" in a password, say) is put in braces.
    auto v = [](const QString &s) { return db::ConnectionString::quoteValue(s, true); };
    // Here the port is a key of its own, and option=16386 and the driver name are fixed text that
    // is never quoted.
    return QStringLiteral("server=") + v(Edit1->text()) + QStringLiteral(";port=") + v(Edit4->text()) +
           QStringLiteral(";database=") + v(Edit2->text()) + QStringLiteral(";uid=") + v(Edit3->text()) +
           QStringLiteral(";pwd=") + v(Edit5->text()) + QStringLiteral(";option=16386;driver={mysql}");
}
