/*
 * Open takes a driver from a pool keyed by the connection string, and Close hands it back, so
 * reopening the same string reuses a driver. Each method that needs the driver throws DbError
 * while the connection is closed. Queries and the tables schema wrap their output in a Recordset
 * through attach. The schema uses a two-column cursor over the driver's table list.
 */
#include "data/Connection.h"
#include "data/ConnectionPool.h"
#include "data/Recordset.h"

namespace db {

namespace {

// The tables schema rowset, read from a list the driver has already produced.
class TableListCursor : public Cursor {
public:
    // The row starts at -1, so the first next() moves to row 0. value throws both before that and
    // past the end.
    explicit TableListCursor(QList<TableInfo> tables) : m_tables(std::move(tables)) {}
    int columnCount() const override { return 2; }
    QString columnName(int i) const override {
        return i == 0 ? QStringLiteral("TABLE_NAME") : QStringLiteral("TABLE_TYPE");
    }
    bool next() override { return ++m_row < m_tables.size(); }
    Value value(int i) override {
        if (m_row < 0 || m_row >= m_tables.size() || i < 0 || i > 1)
            throw DbError(QStringLiteral("没有当前记录。"));
        return i == 0 ? m_tables[m_row].name : m_tables[m_row].type;
    }

private:
    QList<TableInfo> m_tables;
    qsizetype m_row = -1;
};

} // namespace

Connection::Connection() = default;
Connection::~Connection() { Close(); }

void Connection::Open(const QString &connectionString) {
    // Any driver already held goes back to the pool before a new one is taken.
    Close();
    m_connectionString = connectionString;
    m_driver = pool::take(connectionString);
}

bool Connection::IsOpen() const { return m_driver != nullptr; }

void Connection::Close() {
    if (m_driver)
        pool::give(std::move(m_driver));   // kept for the next open of the same string
    m_driver.reset();
}

Driver &Connection::driver() {
    if (!m_driver)
        throw DbError(QStringLiteral("连接尚未打开。"));
    return *m_driver;
}

Dialect Connection::dialect() const {
    if (!m_driver)
        throw DbError(QStringLiteral("连接尚未打开。"));
    return m_driver->dialect();
}

std::unique_ptr<Recordset> Connection::OpenSchema(int schema) {
    // Only the tables schema is served; any other number throws.
    if (schema != adSchemaTables)
        throw DbError(QStringLiteral("不支持架构 %1。").arg(schema));
    auto rs = std::make_unique<Recordset>();
    rs->attach(std::make_unique<TableListCursor>(driver().tables()));
    return rs;
}

std::unique_ptr<Recordset> Connection::Execute(const QString &sql) {
    auto rs = std::make_unique<Recordset>();
    rs->attach(driver().query(sql));
    return rs;
}

QStringList Connection::GetTableNames(bool systemTables) {
    // A closed connection is reopened with the string from the last Open.
    if (!IsOpen())
        Open(m_connectionString);
    QStringList names;
    for (const TableInfo &t : driver().tables()) {
        // Types are compared upper-cased. System tables are the types starting with "SYSTEM ", and
        // they are included only on request.
        const QString type = t.type.toUpper();
        if (type == QLatin1String("TABLE") || type == QLatin1String("VIEW")
            || (systemTables && type.startsWith(QLatin1String("SYSTEM "))))
            names.append(t.name);
    }
    return names;
}

bool Connection::isPlainIdentifier(const QString &name) { return db::isPlainIdentifier(name); }

QString Connection::quoteIfNeeded(const QString &name) const {
    if (!m_driver)
        throw DbError(QStringLiteral("连接尚未打开。"));
    return quoteName(*m_driver, name);
}
QString Connection::quote(const QString &name) const {
    if (!m_driver)
        throw DbError(QStringLiteral("连接尚未打开。"));
    return m_driver->quoteIdentifier(name);
}

} // namespace db
