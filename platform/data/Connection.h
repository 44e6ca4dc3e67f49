#pragma once
// The connection object both programs use: open a connection string, list tables, run
// statements, close (Open, OpenSchema, Execute, Close).
#include "data/Driver.h"
#include <QStringList>
#include <atomic>

namespace db {

class Recordset;

enum SchemaEnum { adSchemaTables = 20 };

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens the string (see route()). Throws DbError with the provider's or driver's own text.
    void Open(const QString &connectionString);
    bool IsOpen() const;
    // Schema rowset of tables: columns "TABLE_NAME" and "TABLE_TYPE" (only adSchemaTables).
    std::unique_ptr<Recordset> OpenSchema(int schema);
    // Runs a statement. The result, if any, streams through the returned recordset.
    std::unique_ptr<Recordset> Execute(const QString &sql);
    void Close();

    // Assistant's connection component.
    QString ConnectionString() const { return m_connectionString; }
    void setConnectionString(const QString &s) { m_connectionString = s; }
    // Table names (user tables and views; system tables when asked). Opens the connection with
    // ConnectionString() when it is not open.
    QStringList GetTableNames(bool systemTables = false);

    Dialect dialect() const;
    // The name as statements write it (see quoteName): bare when plain and not reserved, quoted
    // in the connection's dialect otherwise.
    QString quoteIfNeeded(const QString &name) const;
    static bool isPlainIdentifier(const QString &name);
    // The name quoted in the connection's dialect whatever it holds (names always written in
    // brackets).
    QString quote(const QString &name) const;

    Driver &driver();   // throws DbError when not open

    // Work on another thread uses the connection (a window's database work run off the window
    // thread), on while the count is above zero: the datasets on it then leave the database
    // alone on their own thread.
    void setInUseElsewhere(bool on) { m_elsewhere += on ? 1 : -1; }
    bool inUseElsewhere() const { return m_elsewhere.load() > 0; }

private:
    std::atomic<int> m_elsewhere{0};
    QString m_connectionString;
    std::unique_ptr<Driver> m_driver;
};

} // namespace db
