#pragma once
// Connection strings in ODBC ("key={va;lue}") and OLE DB ("key=\"va;lue\"") syntax, and the routing
// of a string to the provider that serves it. Pure: no I/O except the driver look-up in route().
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace db {

class ConnectionString {
public:
    // Throws DbError with a clear text when the string does not parse (unclosed brace or quote,
    // a pair without "=", an empty key).
    static ConnectionString parse(const QString &text);

    // Keys are compared case-insensitively and trimmed; values keep their text (quotes/braces removed).
    std::optional<QString> value(const QString &key) const;
    bool contains(const QString &key) const { return value(key).has_value(); }
    const QList<QPair<QString, QString>> &pairs() const { return m_pairs; }

    // Builds "k=v;k=v": values that would change the keys (";", leading "{" or quote, outer spaces)
    // are enclosed in braces (odbc=true) or double quotes (odbc=false).
    static QString quoteValue(const QString &value, bool odbc);
    static QString build(const QList<QPair<QString, QString>> &pairs, bool odbc = true);

private:
    QList<QPair<QString, QString>> m_pairs;
};

// SQL dialect of an open connection: how identifiers are quoted and how a statement is paged.
// Sqlite is an SQLite database reached through an ODBC driver; SingleFile is the engine's own route.
enum class Dialect { SingleFile, SqlServer, MySql, Generic, PostgreSql, Db2, Oracle, Sqlite };

// Where a connection string goes.
struct Route {
    enum Kind { SingleFile, Odbc } kind = Odbc;
    // SingleFile:
    QString path;
    QString password;
    // Odbc: the string handed to SQLDriverConnectW, with the driver resolved where we could.
    QString odbcString;
    Dialect dialect = Dialect::Generic;
};

// The longest connection string a driver takes (its length travels as a 16-bit signed count).
inline constexpr qsizetype kMaxConnectionStringLength = 32767;

// Throws DbError when the string does not parse, is longer than kMaxConnectionStringLength
// (never cut), or names a provider that is not installed (e.g. no ODBC driver for Oracle).
Route route(const QString &connectionString);

} // namespace db
