#pragma once
// The workbench's pure rules, kept apart from the windows so they can be checked without one.
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace wb {

// Kind of database from a connection string, by substring tests on its lower-case form.
QString dbKindFor(const QString &connStr);

// The SQL box's select test: the first six characters, lower-cased, are "select".
bool passesSelectTest(const QString &statement);

// The field separator from the separator box: every "回车" becomes CR LF; empty gives two spaces.
QString fieldSeparatorFrom(const QString &comboText);

// A page size typed into the page-size box, as a signed 32-bit integer (rounded half to even).
// Throws db::DbError with a clear text when the text is not a number or out of range.
qint32 pageSizeFrom(const QString &text);

// A page number typed into the page box, rounded down (2.9 gives 2, -0.5 gives -1).
// Throws db::DbError when the text is not a number or too large.
qint64 pageNumberFrom(const QString &text);

// Enabled states of firstpage, prevpage, nextpage, lastpage, Command4 and Text1 for a current page
// and a page total; nullopt leaves them as they are (no pages).
std::optional<std::array<bool, 6>> pageButtonStates(qint64 currentPage, qint64 pageTotal);

// One step of the main window's layout rule (twips).
struct LayoutStep {
    enum Property { Left, Top, Width, Height };
    QString control;
    Property property;
    int value;
};
// The steps of one pass for client width W, client height H and outer width V, in order; the pass
// ends before the first step that would give a negative width or height.
QList<LayoutStep> layoutSteps(int W, int H, int V);

// The connection strings the dialogs build. A value that would change the string's keys is
// enclosed (braces in ODBC strings, double quotes in OLE DB strings); any other goes in as typed.
QString jetConnectionString(const QString &path, const QString &password);
QString sqlServerConnectionString(const QString &host, const QString &port, const QString &database,
                                  const QString &user, const QString &password);
QString odbcConnectionString(const QString &dsn, const QString &database, const QString &user,
                             const QString &password);
QString db2ConnectionString(const QString &host, const QString &ccsid, const QString &database,
                            const QString &user, const QString &password);
QString oracleConnectionString(const QString &dataSource, const QString &user,
                               const QString &password);
QString oracleMsConnectionString(const QString &dataSource, const QString &user,
                                 const QString &password);
QString mySqlConnectionString(const QString &host, const QString &port, const QString &database,
                              const QString &user, const QString &password);

} // namespace wb
