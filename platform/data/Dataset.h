#pragma once
// Editable datasets of the assistant: a table dataset addressed by a command text (a table name,
// bracketed or bare) and a query dataset (SQL lines, Open, ExecSQL). Rows are fetched in blocks as
// they are asked for, never the whole result at once; the record count comes from the database.
#include "data/Connection.h"
#include <QObject>
#include <functional>

namespace db {

// Open and Close may be called on another thread than the dataset's own (a window's database work
// run off the window thread): the database is read there, but the dataset changes state and emits
// its signals on its own thread, which must be running its event loop meanwhile.
class Dataset : public QObject {
    Q_OBJECT
public:
    explicit Dataset(QObject *parent = nullptr);
    ~Dataset() override;

    void setConnection(Connection *conn) { m_conn = conn; }
    Connection *connection() const { return m_conn; }

    virtual void Open() = 0;               // throws DbError; emits changed()
    void Close();                          // emits changed()
    bool Active() const;

    // From the database (count), not from fetched rows. A long result is counted in the
    // background while its first rows are shown; RecordCount() waits for that count, rowsKnown()
    // does not (the rows read so far until the count is in, then the count).
    qint64 RecordCount() const;
    qint64 rowsKnown() const;
    bool countKnown() const;
    bool countFailed() const;              // rows past those read so far give the error
    // A wait for the background count that any thread may run; it takes nothing in (RecordCount()
    // does that at once afterwards). Empty when no count runs.
    std::function<void()> countWait() const;
    int FieldCount() const;
    QString FieldName(int i) const;
    QStringList GetFieldNames() const;
    // Fetches the block holding row when needed; while the connection is in use on another
    // thread (Connection::inUseElsewhere) it gives only rows already read, nothing for the others.
    Value value(qint64 row, int col);

    // Editing. A row is located by its primary key (or SQLite's rowid), else by all of its
    // original values; an edit that would touch no row or more than one is refused with DbError
    // and changes nothing. After success the cached row holds what the database now has.
    bool CanModify() const;                // false for a query with no single base table
    bool ReadOnly() const;                 // the database itself can only be read (a Jet/ACE file)
    void updateRow(qint64 row, const Row &values);
    void insertRow(const Row &values);     // appended at the end of the dataset
    void deleteRow(qint64 row);
    void Refresh();                        // re-reads count and rows

    // For tests only, never set by the programs: datasets opened while it is on find an edited row
    // by all of its values even where a key or SQLite's rowid would single it out, as they do in
    // a table that has neither.
    static void setLocateByValuesForTests(bool on);
    // For tests only: while on, background counts are held back before they end (ten seconds at
    // most), as a count of a very long table is.
    static void holdCountsForTests(bool hold);

signals:
    void changed();                        // opened, closed, refreshed or rows added/removed
    void countChanged();                   // the background count is in

protected:
    // The select statement the dataset reads and, when known, the base table for edits.
    void openSelect(const QString &selectSql, const QString &baseTable);

    struct Impl;
    std::unique_ptr<Impl> d;

    Connection *m_conn = nullptr;

private:
    void onOwnThread(const std::function<void()> &f);
    void countApart(Impl &p);
    // Takes the background count in, waiting for it; only that of the open it was started for
    // when only is given.
    void settleCount(const void *only = nullptr);
};

// ADOTable: CommandText is "[name]", "`name`" or the bare name.
class TableDataset : public Dataset {
    Q_OBJECT
public:
    using Dataset::Dataset;
    QString CommandText() const { return m_commandText; }
    void setCommandText(const QString &t) { m_commandText = t; }
    void Open() override;

private:
    QString m_commandText;
};

// What QueryDataset::Open throws when the statement ran but gave no row set (an insert, say): the
// database has carried the statement out, so a caller may report it as executed.
class NoRowSetError : public DbError {
public:
    using DbError::DbError;
};

// ADOQuery: SQL lines; Open for statements with rows, ExecSQL for the rest.
class QueryDataset : public Dataset {
    Q_OBJECT
public:
    using Dataset::Dataset;
    QStringList &SQL() { return m_sql; }
    QString sqlText() const;               // lines joined by CR LF
    void Open() override;                  // NoRowSetError when the statement returns no row set
    qint64 ExecSQL();                      // rows affected

private:
    QStringList m_sql;
};

} // namespace db
