#include "data/Recordset.h"
#include "data/SqlShape.h"

namespace db {

namespace {
const QString kNoRow = QStringLiteral("没有当前记录：当前位置在第一条记录之前或最后一条记录之后。");
constexpr qint64 kSkipByStepping = 256;
const QString kClosed = QStringLiteral("记录集尚未打开。");

// How the rows are reached.
enum class Mode {
    Paged,     // the dialect's clause appended to the statement, count(*) around it
    Derived,   // the statement as a derived table, paged and counted around it
    Stream,    // the statement itself, read forward
};

// Rows [start, start + rows.size()) kept from a streamed read.
struct Chunk {
    qint64 start = -1;
    QList<Row> rows;
    bool holds(qint64 at) const { return start >= 0 && at >= start && at < start + rows.size(); }
};
} // namespace

struct Recordset::Impl {
    Connection *conn = nullptr;
    QString sql;
    Dialect dialect = Dialect::Generic;
    int major = 0;
    SqlShape shape;
    Mode mode = Mode::Stream;
    bool forwardOnly = false;     // an attached cursor or a statement with effects: never run again
    QStringList names;

    std::unique_ptr<Cursor> cur;
    qint64 curPos = -1;           // row index of the cursor's current row (-1 before its first)
    qint64 curLimit = -1;         // the cursor ends at this row index when windowed (-1: runs to the end)
    bool exhausted = false;       // the cursor said there is no row at curPos
    qint64 curStart = 0;          // row index of the cursor's first row
    qint64 rowsRead = 0;          // rows the cursor has given
    qint64 window = 10;           // rows per window where the dialect reads in windows

    qint64 pos = 0;               // the recordset's current row index
    qint64 count = -1;            // known row count, -1 while unknown

    // A streamed count keeps the expected page and the last one.
    qint64 hintSize = 0, hintPage = 0;
    Chunk wanted, tail;
    const Row *bufRow = nullptr;  // the current row when it comes from a kept page

    Driver &driver() { return conn->driver(); }

    // Other statements may not run beside an open result on every ODBC driver.
    void releaseForOtherStatement() {
        if (dialect != Dialect::SingleFile && !forwardOnly)
            cur.reset();
    }

    QString pageText(qint64 at, qint64 limit) const {
        if (mode == Mode::Paged)
            return pagedSql(shape, dialect, at, limit, major);
        if (mode == Mode::Derived)
            return derivedPagedSql(shape, dialect, at, limit, major);
        return {};
    }

    // The next way down when the database refuses a wrapped form.
    void demote() {
        if (mode == Mode::Paged && !derivedPagedSql(shape, dialect, 0, 1, major).isEmpty())
            mode = Mode::Derived;
        else
            mode = Mode::Stream;
    }

    void openAt(qint64 at) {
        cur.reset();
        exhausted = false;
        while (mode != Mode::Stream) {
            // The single-file engine keeps a cursor cheaply: no window, it steps on.
            const qint64 limit = dialect == Dialect::SingleFile ? -1 : window;
            const QString paged = pageText(at, limit);
            if (paged.isEmpty()) {
                mode = Mode::Stream;
                break;
            }
            try {
                cur = driver().query(paged);
                curPos = at - 1;
                curStart = at;
                rowsRead = 0;
                curLimit = limit < 0 ? -1 : at + limit;
                return;
            } catch (const DbError &) {
                demote();   // the statement does not take the clause
            }
        }
        cur = driver().query(sql);
        curPos = -1;
        curStart = 0;
        rowsRead = 0;
        curLimit = -1;
    }

    void takeNames(const QStringList &from) {
        names = from;
        // A page query's own row number is not a column of the statement.
        if (mode != Mode::Stream && !names.isEmpty() && isAddedRowNumber(names.last(), dialect, major))
            names.removeLast();
    }

    void takeNamesOfCursor() {
        QStringList l;
        for (int i = 0; i < cur->columnCount(); ++i)
            l.append(cur->columnName(i));
        takeNames(l);
    }

    Row readCurrent() {
        Row r;
        r.reserve(names.size());
        for (int i = 0; i < names.size(); ++i)
            r.append(cur->value(i));
        return r;
    }

    // Puts the cursor on row pos; false when there is no such row.
    bool sync() {
        bufRow = nullptr;
        if (count >= 0 && pos >= count)
            return false;
        for (const Chunk *c : {&wanted, &tail}) {
            if (c->holds(pos)) {
                bufRow = &c->rows[pos - c->start];
                return true;
            }
        }
        for (;;) {
            // Far ahead: the database skips rows faster than we can step through them.
            if (cur && !exhausted && mode != Mode::Stream && pos - curPos > kSkipByStepping)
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

    void keep(qint64 at, const Row &row) {
        if (hintSize <= 0)
            return;
        const qint64 pageStart = at - at % hintSize;
        if (at == pageStart) {
            tail.start = at;
            tail.rows.clear();
        }
        if (tail.start == pageStart)
            tail.rows.append(row);
        if (pageStart == (hintPage - 1) * hintSize) {
            if (wanted.start != pageStart) {
                wanted.start = pageStart;
                wanted.rows.clear();
            }
            wanted.rows.append(row);
        }
    }

    // Counts by reading the statement to its end, on the cursor already open when it is at the
    // statement's first rows, keeping the expected page on the way.
    qint64 countByStreaming() {
        mode = Mode::Stream;
        if (!cur || curStart != 0 || curLimit >= 0 || (exhausted && curPos < 0)) {
            openAt(0);
        }
        if (hintSize <= 0)
            hintSize = 1;   // nothing expected: only the last row is kept
        wanted = Chunk();
        tail = Chunk();
        qint64 at = curPos;
        if (!exhausted && curPos >= 0)
            keep(curPos, readCurrent());
        else if (exhausted)
            return count = qMax<qint64>(curPos, 0);
        while (cur->next()) {
            ++at;
            keep(at, readCurrent());
        }
        ++at;
        curPos = at;
        exhausted = true;
        if (tail.start >= 0 && tail.start + tail.rows.size() != at)
            tail = Chunk();
        return count = at;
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
    p->major = conn.driver().dbms().major;
    p->shape = analyseSql(sql, p->dialect);
    p->forwardOnly = cursorType == adOpenForwardOnly;
    p->window = qMax<qint64>(1, m_pageSize);
    if (!p->shape.rerunnable) {
        p->mode = Mode::Stream;
        p->forwardOnly = true;   // never run a statement with effects twice
    }
    // Paged where the statement takes the clause, else as a derived table, else streamed.
    if (p->shape.rerunnable) {
        if (!pagedSql(p->shape, p->dialect, 0, 1, p->major).isEmpty())
            p->mode = Mode::Paged;
        else if (!derivedPagedSql(p->shape, p->dialect, 0, 1, p->major).isEmpty())
            p->mode = Mode::Derived;
        else
            p->mode = Mode::Stream;
    }
    // The columns of a paged statement come from preparing its first row: nothing runs yet, and a
    // statement the database refuses fails here.
    while (p->mode != Mode::Stream && p->names.isEmpty()) {
        try {
            p->takeNames(conn.driver().describe(p->pageText(0, 1)));
            if (p->names.isEmpty()) {
                p->openAt(0);   // the provider cannot tell before running
                if (p->mode != Mode::Stream || p->cur)
                    p->takeNamesOfCursor();
            }
        } catch (const DbError &) {
            p->demote();
        }
    }
    if (p->mode == Mode::Stream && !p->cur) {
        p->openAt(0);
        p->takeNamesOfCursor();
        if (p->cur->columnCount() == 0)
            p->forwardOnly = true;
    }
    d = std::move(p);
}

void Recordset::attach(std::unique_ptr<Cursor> cursor) {
    Close();
    auto p = std::make_unique<Impl>();
    p->forwardOnly = true;
    p->cur = std::move(cursor);
    p->takeNamesOfCursor();
    d = std::move(p);
}

bool Recordset::IsOpen() const { return d->cur || d->conn; }

void Recordset::Close() {
    d = std::make_unique<Impl>();
}

void Recordset::expectPage(qint64 pageSize, qint64 page) {
    if (pageSize < 1)
        return;
    d->hintSize = pageSize;
    d->hintPage = qMax<qint64>(page, 1);
}

qint64 Recordset::RecordCount() {
    if (!IsOpen())
        throw DbError(kClosed);
    if (d->count >= 0)
        return d->count;
    if (d->forwardOnly)
        return -1;
    if (d->mode != Mode::Stream) {
        const QString text = d->mode == Mode::Paged ? countSql(d->shape) : derivedCountSql(d->shape, d->dialect);
        d->releaseForOtherStatement();
        try {
            auto c = d->driver().query(text);
            if (c->next()) {
                bool ok = false;
                const qint64 n = c->value(0).value_or(QString()).toLongLong(&ok);
                if (ok)
                    return d->count = n;
            }
        } catch (const DbError &) {
        }
    }
    return d->countByStreaming();
}

void Recordset::setPageSize(qint64 n) {
    if (n < 1)
        throw DbError(QStringLiteral("每页记录数至少为 1。"));
    m_pageSize = n;
    d->window = n;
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
    d->window = m_pageSize;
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
}

void Recordset::MoveNext() {
    if (IsEOF())
        throw DbError(kNoRow);
    ++d->pos;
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
    if (d->bufRow)
        return d->bufRow->value(i);
    return d->cur->value(i);
}

Value Recordset::value(const QString &fieldName) const {
    for (int i = 0; i < d->names.size(); ++i)
        if (d->names[i].compare(fieldName, Qt::CaseInsensitive) == 0)
            return value(i);
    throw DbError(QStringLiteral("字段 %1 不存在。").arg(fieldName));
}

} // namespace db
