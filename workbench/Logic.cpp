/*
 * Holds the main window's helpers that need no widgets: guessing a database kind from a connection
 * string, checking for a select, and turning box texts into a field separator, a page size or a
 * page number. It also decides which page buttons are enabled, gives the Resize layout rule, and
 * builds each provider's connection string. The number readers throw db::DbError with a
 * type-mismatch or overflow message. Every user value in a connection string goes through
 * db::ConnectionString::quoteValue, in either ODBC or OLE DB style.
 */
#include "Logic.h"
#include "data/ConnectionString.h"
#include "base/DbError.h"
#include <QLocale>
#include <cmath>
#include <limits>

namespace wb {

// Checks lowercased substrings in order and the first match wins, so any "dbq=" means access even
// if a server is named. For example, "server=x;driver={sql server}" gives mssql and
// "server=x;driver={mysql}" gives mysql.
QString dbKindFor(const QString &connStr) {
    const QString s = connStr.toLower();
    if (s.contains(QLatin1String("dbq=")))
        return QStringLiteral("access");
    if (s.contains(QLatin1String("server=")) && s.contains(QLatin1String("sql server")))
        return QStringLiteral("mssql");
    if (s.contains(QLatin1String("server=")) && s.contains(QLatin1String("mysql")))
        return QStringLiteral("mysql");
    return QStringLiteral("unknown");
}

// Compares only the first six characters, ignoring case and without trimming: " select" with a
// leading blank fails, while "selectx" passes.
bool passesSelectTest(const QString &statement) {
    return statement.size() >= 6 && statement.left(6).toLower() == QLatin1String("select");
}

// Each 回车 in the combo text becomes CR LF and other text is kept as typed; an empty text falls
// back to two spaces.
QString fieldSeparatorFrom(const QString &comboText) {
    QString s = comboText;
    s.replace(QStringLiteral("回车"), QStringLiteral("\r\n"));
    return s.isEmpty() ? QStringLiteral("  ") : s;
}

namespace {
// A number as the user typed it: surrounding blanks allowed, C locale digits.
std::optional<double> readNumber(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The C locale keeps the dot as the decimal point whatever the system locale is.
    const double d = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}
} // namespace

// Rounds halves to even, so "2.5" gives 2 and "3.5" gives 4. Zero and negative results are
// returned as they are.
qint32 pageSizeFrom(const QString &text) {
    const auto d = readNumber(text);
    if (!d)
        throw db::DbError(QStringLiteral("类型不匹配：每页显示数“%1”不是数字。").arg(text));
    const double r = std::nearbyint(*d);   // round half to even
    // The range check comes before the cast because converting an out-of-range double to qint32 is
    // undefined.
    if (r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
        throw db::DbError(QStringLiteral("溢出：每页显示数“%1”超出范围。").arg(text));
    return static_cast<qint32>(r);
}

// Rounds toward minus infinity rather than to nearest: "2.9" gives 2 and "-0.5" gives -1.
qint64 pageNumberFrom(const QString &text) {
    const auto d = readNumber(text);
    if (!d)
        throw db::DbError(QStringLiteral("类型不匹配：页码“%1”不是数字。").arg(text));
    const double r = std::floor(*d);
    // ±9e18 lies inside qint64's range of about ±9.22e18, so the cast below is defined.
    if (r < -9.0e18 || r > 9.0e18)
        throw db::DbError(QStringLiteral("溢出：页码“%1”超出范围。").arg(text));
    return static_cast<qint64>(r);
}

// Maps current page cp and total pt to six enabled flags. Entries 0–1 are off on the first page
// and 2–3 off on the last, while 4–5 are on whenever pt > 1. A single page turns all six off, so
// cp 3 of 5 gives all on. Other cases, such as cp 0, cp > pt or pt 0, give no result.
std::optional<std::array<bool, 6>> pageButtonStates(qint64 cp, qint64 pt) {
    if (1 < cp && cp < pt)
        return std::array<bool, 6>{true, true, true, true, true, true};
    if (cp == 1 && pt > 1)
        return std::array<bool, 6>{false, false, true, true, true, true};
    if (cp == pt && pt > 1)
        return std::array<bool, 6>{true, true, false, false, true, true};
    if (pt == 1)
        return std::array<bool, 6>{false, false, false, false, false, false};
    return std::nullopt;
}

// W and H are the client width and height in twips; V is used only for Label2's and Combo2's
// widths. Callers apply the steps in list order.
QList<LayoutStep> layoutSteps(int W, int H, int V) {
    using P = LayoutStep;
    const QList<LayoutStep> all = {
        {"Text2", P::Width, W - 2300},      {"Text2", P::Height, H - 1850},
        {"Text3", P::Height, H - 5930},     {"Text4", P::Top, H - 350},
        {"Text4", P::Width, W - 20},        {"firstpage", P::Top, H - 900},
        {"prevpage", P::Top, H - 900},      {"nextpage", P::Top, H - 900},
        {"lastpage", P::Top, H - 900},      {"Command4", P::Top, H - 900},
        {"Command5", P::Top, H - 900},      {"Command6", P::Top, H - 900},
        {"Text1", P::Top, H - 900},         {"Label2", P::Top, H - 900},
        {"Label2", P::Width, V - 7000},     {"nextpage", P::Left, W - 3000},
        {"lastpage", P::Left, W - 2300},    {"Text1", P::Left, W - 1200},
        {"Command4", P::Left, W - 750},     {"Combo2", P::Width, V - 2250},
        {"Frame1", P::Width, W},            {"Command1", P::Left, W - 970},
    };
    QList<LayoutStep> out;
    // Stops at the first width or height that would be negative and drops every later step, not
    // just that one; negative Top and Left values are kept. For example, W 5000 and H 1500 keep
    // only Text2's width, because Text2's height would be -350.
    for (const auto &s : all) {
        if ((s.property == P::Width || s.property == P::Height) && s.value < 0)
            break;
        out.append(s);
    }
    return out;
}

namespace {
QString o(const QString &v) { return db::ConnectionString::quoteValue(v, true); }    // ODBC
QString l(const QString &v) { return db::ConnectionString::quoteValue(v, false); }   // OLE DB
} // namespace

// Opens Access through the Jet 4.0 OLE DB provider. The password key is always written, even for
// an empty password.
QString jetConnectionString(const QString &path, const QString &password) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + l(path) +
           ";Jet OLEDB:Database Password=" + l(password);
}

// Host and port are joined as "host,port" and quoted as one server value; the driver is fixed to
// the SQL Server ODBC driver.
QString sqlServerConnectionString(const QString &host, const QString &port, const QString &database,
                                  const QString &user, const QString &password) {
    return "server=" + o(host + "," + port) + ";database=" + o(database) + ";uid=" + o(user) +
           ";pwd=" + o(password) + ";driver={sql server}";
}

// No driver key is written because the DSN names it; the string ends with a semicolon.
QString odbcConnectionString(const QString &dsn, const QString &database, const QString &user,
                             const QString &password) {
    return "dsn=" + o(dsn) + ";database=" + o(database) + ";uid=" + o(user) + ";pwd=" +
           o(password) + ";";
}

// The package collection is fixed and no port key is written; the ccsid value goes into Host
// CCSID.
QString db2ConnectionString(const QString &host, const QString &ccsid, const QString &database,
                            const QString &user, const QString &password) {
    return "Provider=DB2OLEDB;Network Transport Library=TCPIP;Network Address=" + l(host) +
           ";Package Collection=MyPackage;Host CCSID=" + l(ccsid) + ";Initial Catalog=" +
           l(database) + ";User ID=" + l(user) + ";Password=" + l(password);
}

QString oracleConnectionString(const QString &dataSource, const QString &user,
                               const QString &password) {
    return "Provider=OraOLEDB.Oracle;Data Source=" + l(dataSource) + ";User Id=" + l(user) +
           ";Password=" + l(password) + ";";
}

// Same keys as oracleConnectionString; only the provider differs.
QString oracleMsConnectionString(const QString &dataSource, const QString &user,
                                 const QString &password) {
    return "Provider=msdaora;Data Source=" + l(dataSource) + ";User Id=" + l(user) +
           ";Password=" + l(password) + ";";
}

// Unlike the SQL Server string, host and port are separate keys, and the option value is fixed.
QString mySqlConnectionString(const QString &host, const QString &port, const QString &database,
                              const QString &user, const QString &password) {
    return "server=" + o(host) + ";port=" + o(port) + ";database=" + o(database) + ";uid=" +
           o(user) + ";pwd=" + o(password) + ";option=16386;driver={mysql}";
}

} // namespace wb
