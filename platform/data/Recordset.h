#pragma once
// A read-only, keyset-style recordset that pages (page size, page count, absolute page) and counts
// its records. It never holds a whole result:
// counting and positioning are done by the server where the statement allows (count(*) and
// LIMIT/OFFSET or the dialect's equivalent, around the statement or around it as a derived
// table), else by streaming the statement once.
#include "data/Connection.h"

namespace db {

enum CursorTypeEnum { adOpenForwardOnly = 0, adOpenKeyset = 1 };
enum LockTypeEnum { adLockReadOnly = 1 };

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    void Open(const QString &sql, Connection &conn, int cursorType = adOpenKeyset,
              int lockType = adLockReadOnly);  // another lock type raises DbError
    // Wraps an already running cursor (Execute, OpenSchema): forward-only.
    void attach(std::unique_ptr<Cursor> cursor);

    qint64 RecordCount();
    // The page the caller will read next. A statement the database can neither count nor page is
    // then read once: counting it keeps that page's rows (and the last page's) on the way.
    void expectPage(qint64 pageSize, qint64 page);
    qint64 PageSize() const { return m_pageSize; }
    void setPageSize(qint64 n);            // n < 1 raises DbError
    qint64 PageCount();                    // 0 for no rows
    qint64 AbsolutePage() const;
    void setAbsolutePage(qint64 page);     // current row = first row of that page
    bool IsEOF() const;                    // EOF: past the last row (EOF is a C macro)
    bool IsBOF() const;                    // BOF: before the first row
    void MoveFirst();
    void MoveNext();

    int FieldCount() const;                // Fields.Count
    QString FieldName(int i) const;        // Fields.Item(i).Name
    Value value(int i) const;              // the current row's column i; nullopt is NULL
    QString text(int i) const { return value(i).value_or(QString()); }
    Value value(const QString &fieldName) const;
    void Close();
    bool IsOpen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    qint64 m_pageSize = 10;
};

} // namespace db
