#include "data/Recordset.h"
#include "data/SqlShape.h"

namespace db {

namespace {
const QString kNoRow = QStringLiteral("没有当前记录：当前位置在第一条记录之前或最后一条记录之后。");
constexpr qint64 kSkipByStepping = 256;
const QString kClosed = QStringLiteral("记录集尚未打开。");
} // namespace

struct Recordset::Impl {
    Connection *conn = nullptr;
    QString sql;
    Dialect dialect = Dialect::Generic;
    SqlShape shape;
    bool forwardOnly = false;     // an attached cursor: it cannot be run again
    bool wrapCount = false;       // count(*) in a subquery still worth trying
    bool wrapPage = false;        // appended LIMIT/OFFSET still worth trying
    QStringList names;

    std::unique_ptr<Cursor> cur;
    qint64 curPos = -1;           // row index of the cursor's current row (-1 before its first)
    qint64 curLimit = -1;         // the cursor ends at this row index when windowed (-1: runs to the end)
    bool exhausted = false;       // the cursor said there is no row at curPos
    qint64 curStart = 0;          // row index of the cursor's first row
    qint64 rowsRead = 0;          // rows the cursor has given
    qint64 window = 256;          // rows per window where the dialect reads in windows

    qint64 pos = 0;               // the recordset's current row index
    qint64 count = -1;            // known row count, -1 while unknown

    Driver &driver() { return conn->driver(); }

    // Other statements may not run beside an open result on every ODBC driver.
    void releaseForOtherStatement() {
        if (dialect != Dialect::SingleFile && !forwardOnly)
            cur.reset();
    }

    void openAt(qint64 at) {
        cur.reset();
        exhausted = false;
        if (wrapPage) {
            const qint64 limit = dialect == Dialect::SingleFile ? -1 : window;
            const QString paged = pagedSql(shape, dialect, at, limit);
            if (!paged.isEmpty()) {
                try {
                    cur = driver().query(paged);
                    curPos = at - 1;
                    curStart = at;
                    rowsRead = 0;
                    curLimit = limit < 0 ? -1 : at + limit;
                    return;
                } catch (const DbError &) {
                    wrapPage = false;   // the statement does not take the clause: stream it
                }
            } else {
                wrapPage = false;
            }
        }
        cur = driver().query(sql);
        curPos = -1;
        curStart = 0;
        rowsRead = 0;
        curLimit = -1;
    }

    // Puts the cursor on row pos; false when there is no such row.
    bool sync() {
        if (count >= 0 && pos >= count)
            return false;
        for (;;) {
            // Far ahead: the database skips rows faster than we can step through them.
            if (cur && !exhausted && wrapPage && pos - curPos > kSkipByStepping)
                openAt(pos);
            if (cur && !exhausted && curPos <= pos) {
                while (curPos < pos) {
                    ++curPos;
                    if (!cur->next()) {
                        exhausted = true;
                        break;
                    }
                    ++rowsRead;
                }
                if (!exhausted)
                    return true;
            }
            if (cur && exhausted && curPos <= pos) {
                if (curLimit >= 0 && curPos >= curLimit) {
                    // The window ended, not the rows: read on in a wider one.
                    window = qMin<qint64>(window * 2, qint64(1) << 30);
                    openAt(pos);
                    continue;
                }
                if (count < 0 && (rowsRead > 0 || curStart == 0))
                    count = curPos;
                return false;
            }
            if (forwardOnly) {
                if (!cur)
                    return false;
                throw DbError(QStringLiteral("记录集无法退回到前面的记录。"));
            }
            openAt(pos);
        }
    }
};

Recordset::Recordset() : d(std::make_unique<Impl>()) {}
Recordset::~Recordset() = default;

void Recordset::Open(const QString &sql, Connection &conn, int cursorType, int lockType) {
    // Rows are only ever read: a caller asking for another lock must not believe it can write.
    if (lockType != adLockReadOnly)
        throw DbError(QStringLiteral("记录集只能以只读方式打开。"));
    Close();
    auto p = std::make_unique<Impl>();
    p->conn = &conn;
    p->sql = sql;
    p->dialect = conn.dialect();
    p->shape = analyseSql(sql, p->dialect);
    p->wrapPage = p->shape.wrappable && p->dialect != Dialect::Generic;
    p->wrapCount = p->wrapPage;
    p->forwardOnly = cursorType == adOpenForwardOnly;
    p->window = qMax<qint64>(256, m_pageSize);
    p->openAt(0);
    if (p->cur->columnCount() == 0 || !p->shape.rerunnable)
        p->forwardOnly = true;   // never run a statement with effects twice
    for (int i = 0; i < p->cur->columnCount(); ++i)
        p->names.append(p->cur->columnName(i));
    p->sync();
    d = std::move(p);
}

void Recordset::attach(std::unique_ptr<Cursor> cursor) {
    Close();
    auto p = std::make_unique<Impl>();
    p->forwardOnly = true;
    p->cur = std::move(cursor);
    for (int i = 0; i < p->cur->columnCount(); ++i)
        p->names.append(p->cur->columnName(i));
    p->sync();
    d = std::move(p);
}

bool Recordset::IsOpen() const { return d->cur || d->conn; }

void Recordset::Close() {
    d = std::make_unique<Impl>();
}

qint64 Recordset::RecordCount() {
    if (!IsOpen())
        throw DbError(kClosed);
    if (d->count >= 0)
        return d->count;
    if (d->forwardOnly)
        return -1;
    if (d->wrapCount) {
        d->releaseForOtherStatement();
        try {
            auto c = d->driver().query(countSql(d->shape));
            if (c->next()) {
                bool ok = false;
                const qint64 n = c->value(0).value_or(QString()).toLongLong(&ok);
                if (ok)
                    return d->count = n;
            }
        } catch (const DbError &) {
        }
        d->wrapCount = false;
    }
    // Count by streaming the rows.
    d->releaseForOtherStatement();
    auto c = d->driver().query(d->sql);
    qint64 n = 0;
    while (c->next())
        ++n;
    return d->count = n;
}

void Recordset::setPageSize(qint64 n) {
    if (n < 1)
        throw DbError(QStringLiteral("每页记录数至少为 1。"));
    m_pageSize = n;
}

qint64 Recordset::PageCount() {
    const qint64 n = RecordCount();
    if (n < 0)
        return -1;
    return (n + m_pageSize - 1) / m_pageSize;
}

qint64 Recordset::AbsolutePage() const {
    if (!IsOpen())
        throw DbError(kClosed);
    if (IsEOF())
        return IsBOF() ? -2 : -3;   // BOF, EOF
    return d->pos / m_pageSize + 1;
}

void Recordset::setAbsolutePage(qint64 page) {
    if (!IsOpen())
        throw DbError(kClosed);
    if (page < 1)
        throw DbError(QStringLiteral("页码至少为 1。"));
    d->pos = (page - 1) * m_pageSize;
    d->sync();
}

bool Recordset::IsEOF() const {
    if (!IsOpen())
        throw DbError(kClosed);
    return !d->sync();
}

bool Recordset::IsBOF() const {
    return d->pos == 0 && IsEOF();
}

void Recordset::MoveFirst() {
    if (!IsOpen())
        throw DbError(kClosed);
    d->pos = 0;
    d->sync();
}

void Recordset::MoveNext() {
    if (IsEOF())
        throw DbError(kNoRow);
    ++d->pos;
    d->sync();
}

int Recordset::FieldCount() const { return int(d->names.size()); }

QString Recordset::FieldName(int i) const {
    if (i < 0 || i >= d->names.size())
        throw DbError(QStringLiteral("字段 %1 不存在。").arg(i));
    return d->names[i];
}

Value Recordset::value(int i) const {
    if (i < 0 || i >= d->names.size())
        throw DbError(QStringLiteral("字段 %1 不存在。").arg(i));
    if (IsEOF())
        throw DbError(kNoRow);
    return d->cur->value(i);
}

Value Recordset::value(const QString &fieldName) const {
    for (int i = 0; i < d->names.size(); ++i)
        if (d->names[i].compare(fieldName, Qt::CaseInsensitive) == 0)
            return value(i);
    throw DbError(QStringLiteral("字段 %1 不存在。").arg(fieldName));
}

} // namespace db
