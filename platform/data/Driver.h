#pragma once
// The small interface each provider implements (SQLite single-file engine, unixODBC). Everything
// above it (Connection, Recordset, Dataset) is written once against these two classes.
#include "data/ConnectionString.h"
#include "base/DbError.h"
#include <QList>
#include <QSet>
#include <QStringList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace db {

using Value = std::optional<QString>;   // nullopt is SQL NULL, distinct from empty text
using Row = QList<Value>;

// What a column holds, as far as comparing its values goes.
enum class ColumnKind { Other, Integer, Real, Text, Binary };

// A forward-only, streamed result. Rows are never materialised by the cursor.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int i) const = 0;
    // Advances to the next row; false past the last one.
    virtual bool next() = 0;
    // Value of column i of the current row in its natural text form: integers without decimals,
    // reals without needless zeros, dates as ISO text, binary as upper-case hexadecimal.
    virtual Value value(int i) = 0;
    virtual ColumnKind columnKind(int) const { return ColumnKind::Other; }
};

struct TableInfo {
    QString name;
    QString type;   // "TABLE", "VIEW", "SYSTEM TABLE", ... as the schema rowset reports it
};

// What the connected database says of itself.
struct DbmsInfo {
    QString name;      // "PostgreSQL", "MariaDB", "Microsoft SQL Server", "SQLite", ...
    QString version;   // as the database gives it
    int major = 0;     // leading number of the version, 0 when unknown
};

// The dialect a database's own name stands for; fallback when the name is not one we know.
Dialect dialectOf(const QString &dbmsName, Dialect fallback);
int majorVersionOf(const QString &version);

class Driver {
public:
    virtual ~Driver() = default;
    virtual Dialect dialect() const = 0;
    virtual DbmsInfo dbms() const { return {}; }
    // Column names of a select without running it (the statement is only prepared). Empty when
    // the provider cannot tell before running; throws DbError when the database refuses it.
    virtual QStringList describe(const QString &sql) {
        Q_UNUSED(sql);
        return {};
    }
    // Runs a statement and streams its rows; a statement without a result set gives a cursor of
    // zero columns. params bind to "?" placeholders as text (nullopt binds NULL).
    virtual std::unique_ptr<Cursor> query(const QString &sql, const Row &params = {}) = 0;
    // Runs a statement, drops any result; returns the rows affected (-1 when unknown).
    virtual qint64 execute(const QString &sql, const Row &params = {}) = 0;
    // The connected database's own tables, views and system tables, in the database's order.
    virtual QList<TableInfo> tables() = 0;
    // Columns of a table's primary key in key order; empty when it has none or the provider
    // cannot tell.
    virtual QStringList primaryKey(const QString & /*table*/) { return {}; }
    // What opening a select over one table needs to know of it, read in one go where the
    // database allows: its primary key (as primaryKey()) and whether it is a table with a rowid of
    // its own (views have none). Nothing when the driver cannot tell both at once: the caller asks
    // primaryKey() on its own then.
    struct TableFacts {
        QStringList key;
        bool rowidTable = false;
    };
    virtual std::optional<TableFacts> tableFacts(const QString & /*table*/) { return std::nullopt; }
    // Quote character(s) for identifiers: "[" "]" for single-file and SQL Server, "`" for MySQL,
    // the driver's SQL_IDENTIFIER_QUOTE_CHAR otherwise.
    virtual QString quoteIdentifier(const QString &name) const = 0;
    // True when the database can only be read (a Jet/ACE file): every change is refused with
    // readOnlyMessage() before anything runs.
    virtual bool readOnly() const { return false; }
    // Words the dialect reserves, upper-case: a name among them is quoted even when it is made of
    // letters only ("select", "from", "order").
    virtual const QSet<QString> &keywords() const = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // Sees every statement handed to the database to run (tests count executions with it).
    using StatementHook = std::function<void(const QString &sql)>;
    void setStatementHook(StatementHook hook) { m_hook = std::move(hook); }

protected:
    void noteStatement(const QString &sql) const {
        if (m_hook)
            m_hook(sql);
    }

private:
    StatementHook m_hook;
};

// What a refused change says on a read-only database, and a refused compaction of a Jet/ACE file.
QString readOnlyMessage();
QString jetCompactRefusal();

// A transaction for the length of a block: rolled back when the block is left without commit(), so
// no way out of it leaves the connection inside a transaction or out of auto-commit.
class Transaction {
public:
    explicit Transaction(Driver &driver) : m_driver(driver) { driver.begin(); }
    ~Transaction() {
        if (!m_done) {
            try {
                m_driver.rollback();
            } catch (const DbError &) {
            }
        }
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit() {
        m_driver.commit();
        m_done = true;
    }

private:
    Driver &m_driver;
    bool m_done = false;
};

// A name as every statement of both programs writes it: bare when it is a plain identifier
// (letters, digits, underscore, not starting with a digit), no reserved word of the driver's
// dialect and in the case the database folds bare names to, otherwise quoted with quoteIdentifier().
bool isPlainIdentifier(const QString &name);
QString quoteName(const Driver &driver, const QString &name);

// Words reserved by MySQL and MariaDB (union of current versions), upper-case.
const QSet<QString> &mySqlReservedWords();

// Opens the provider a route names. Throws DbError.
std::unique_ptr<Driver> openDriver(const Route &route);

} // namespace db
