#include "data/Dataset.h"
#include "base/OnThread.h"
#include "data/ConnectionPool.h"
#include "data/SqlShape.h"

#include <QCoreApplication>
#include <QMap>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace db {

namespace {

constexpr qint64 kBlockRows = 200;
constexpr int kCachedBlocks = 16;

std::atomic<bool> locateByValuesForced{false};

// Background counts held back by a test (never longer than ten seconds).
std::mutex countHoldMutex;
std::condition_variable countHoldEnded;
bool countsHeld = false;

void waitWhileCountsHeld() {
    std::unique_lock lock(countHoldMutex);
    countHoldEnded.wait_for(lock, std::chrono::seconds(10), [] { return !countsHeld; });
}

Row readRow(Cursor &c) {
    Row r;
    const int n = c.columnCount();
    r.reserve(n);
    for (int i = 0; i < n; ++i)
        r.append(c.value(i));
    return r;
}

// A table of its own (views have no real rowid).
bool isSqliteTable(Driver &drv, const QString &name) {
    try {
        auto c = drv.query(QStringLiteral("select type from sqlite_master where name = ? collate nocase"), {name});
        return c->next() && c->value(0) == QStringLiteral("table");
    } catch (const DbError &) {
        return false;
    }
}

// Rows of a statement: by its count query when there is one, else by reading it through.
qint64 countRows(Driver &drv, const QString &countQuery, const QString &sql) {
    if (!countQuery.isEmpty()) {
        try {
            auto c = drv.query(countQuery);
            bool ok = false;
            qint64 n = 0;
            if (c->next())
                n = c->value(0).value_or(QString()).toLongLong(&ok);
            if (ok)
                return n;
        } catch (const DbError &) {
        }
    }
    auto c = drv.query(sql);
    qint64 n = 0;
    while (c->next())
        ++n;
    return n;
}

// A count running on a connection of its own, off the window thread. It is started once the
// first rows are shown, or at once by whoever waits for it.
struct Counting {
    std::mutex mutex;
    std::condition_variable done;
    std::function<void()> work;   // run by the thread pool; empty once started
    bool finished = false;
    qint64 rows = 0;
    bool failed = false;

    void start() {
        std::function<void()> w;
        {
            std::lock_guard lock(mutex);
            w = std::exchange(work, {});
        }
        if (w)
            QThreadPool::globalInstance()->start(std::move(w));
    }
    void wait() {
        start();
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return finished; });
    }
};

// The where clause of a select over one table: "where <condition>" gives the condition.
std::optional<QString> conditionOf(const QString &rest) {
    const QString t = rest.trimmed();
    if (t.isEmpty())
        return QString();
    if (t.size() > 5 && t.startsWith(QLatin1String("where"), Qt::CaseInsensitive) && !t[5].isLetterOrNumber()
        && t[5] != QLatin1Char('_'))
        return t.mid(5);
    return std::nullopt;
}

} // namespace

struct Dataset::Impl {
    Driver *drv = nullptr;
    Dialect dialect = Dialect::Generic;
    int major = 0;                 // the server's major version, asked once at the open
    QString sql;                   // what is read; may carry SQLite's rowid as a last, hidden column
    SqlShape shape;
    bool wrapPage = false;
    bool materialised = false;     // a statement with effects: its rows were kept, it never runs again
    QList<Row> allRows;

    QString tableWritten;          // the base table as written in the statement, empty when none
    QString tableName;
    QStringList names;             // visible columns
    QList<ColumnKind> kinds;       // of the visible columns
    bool rowidHidden = false;
    enum Locate { None, Key, Rowid, Values } locate = None;
    QList<int> keyCols;

    qint64 count = 0;              // the rows read so far while a count is still running
    std::shared_ptr<Counting> counting;   // the background count, until it is in
    std::optional<DbError> countError;    // why the rows could not be counted

    // Reading by key: a select over one table ordered by its rowid or key is read deep down by
    // seeking from the nearest block already read (or from the end) instead of skipping rows.
    struct Seek {
        QString head;              // "select ... from <table>"
        QString cond;              // the statement's own condition, empty when none
        QStringList cols;          // the order's columns, quoted
        QList<int> at;             // their places in a row as read
    };
    std::optional<Seek> seek;
    QMap<qint64, QList<Row>> blocks;
    QList<qint64> recent;          // block numbers, most recent last
    // A block that could not be read: its error is given again, without asking the database at
    // every repaint, until the dataset is refreshed.
    QMap<qint64, DbError> failed;

    int width() const { return int(names.size()) + (rowidHidden ? 1 : 0); }
    QString q(const QString &name) const { return quoteName(*drv, name); }

    void forget() {
        blocks.clear();
        recent.clear();
        failed.clear();
    }

    void keep(qint64 b, QList<Row> rows) {
        blocks.insert(b, std::move(rows));
        recent.removeAll(b);
        recent.append(b);
        while (recent.size() > kCachedBlocks)
            blocks.remove(recent.takeFirst());
    }

    QString pageText(const SqlShape &of, qint64 offset, qint64 limit) const {
        return pagedSql(of, dialect, offset, limit, major);
    }

    // Every read runs to its end here: no statement stays open while the user looks at the rows,
    // so no read lock keeps other programs from writing meanwhile.
    QList<Row> fetch(qint64 b) {
        const qint64 start = b * kBlockRows;
        if (materialised)
            return allRows.mid(start, kBlockRows);
        if (seek) {
            try {
                if (auto rows = seekBlock(b))
                    return *rows;
            } catch (const DbError &) {
                seek.reset();   // read by position from now on
            }
        }
        if (wrapPage) {
            const QString paged = pageText(shape, start, kBlockRows);
            if (!paged.isEmpty()) {
                try {
                    auto c = drv->query(paged);
                    QList<Row> rows;
                    while (rows.size() < kBlockRows && c->next())
                        rows.append(readRow(*c));
                    return rows;
                } catch (const DbError &) {
                }
            }
            wrapPage = false;
        }
        // The statement cannot be paged by the database: run it again up to the block.
        auto c = drv->query(sql);
        for (qint64 skipped = 0; skipped < start; ++skipped)
            if (!c->next())
                return {};
        QList<Row> rows;
        while (rows.size() < kBlockRows && c->next())
            rows.append(readRow(*c));
        return rows;
    }

    // "(k1 > ?) OR (k1 = ? AND k2 > ?) ...": the rows after (op ">") or before (op "<") a row
    // in the order of the seek columns. Over several columns it is led by "k1 >= ?" (or "<="), so
    // that the database reads the key's index from the anchor on instead of gathering every row
    // the OR matches and sorting them (PostgreSQL would). False when the row has no usable key
    // value.
    bool seekCondition(const Row &r, const QString &op, QString *text, Row *params) const {
        QStringList alternatives;
        for (int i = 0; i < seek->cols.size(); ++i) {
            QStringList parts;
            for (int j = 0; j <= i; ++j) {
                const Value &v = r.value(seek->at[j]);
                if (!v)
                    return false;
                parts << seek->cols[j] + (j == i ? QStringLiteral(" ") + op + QStringLiteral(" ?") : QStringLiteral(" = ?"));
                params->append(v);
            }
            alternatives << QStringLiteral("(") + parts.join(QStringLiteral(" AND ")) + QStringLiteral(")");
        }
        *text = alternatives.join(QStringLiteral(" OR "));
        if (seek->cols.size() > 1) {
            *text = seek->cols[0] + QStringLiteral(" ") + op + QStringLiteral("= ? AND (") + *text + QStringLiteral(")");
            params->prepend(r.value(seek->at[0]));
        }
        return true;
    }

    // Rows [from, from + n) of the order read from an anchor: after the row anchor (forward) or
    // before it (backward, read in reverse and turned round), skip rows first; no anchor reads
    // from the start or the end.
    std::optional<QList<Row>> seekRead(const Row *anchor, bool forward, qint64 skip, qint64 n) {
        QStringList conds;
        Row params;
        if (!seek->cond.isEmpty())
            conds << QStringLiteral("(") + seek->cond + QStringLiteral("\n)");
        if (anchor) {
            QString c;
            if (!seekCondition(*anchor, forward ? QStringLiteral(">") : QStringLiteral("<"), &c, &params))
                return std::nullopt;
            conds << QStringLiteral("(") + c + QStringLiteral(")");
        }
        QStringList order;
        for (const QString &c : seek->cols)
            order << c + (forward ? QString() : QStringLiteral(" DESC"));
        QString text = seek->head;
        if (!conds.isEmpty())
            text += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
        text += QStringLiteral("\nORDER BY ") + order.join(QStringLiteral(", "));
        const QString paged = pageText(analyseSql(text, dialect), skip, n);
        if (paged.isEmpty())
            return std::nullopt;
        auto c = drv->query(paged, params);
        QList<Row> rows;
        while (rows.size() < n && c->next())
            rows.append(readRow(*c));
        if (!forward)
            std::reverse(rows.begin(), rows.end());
        return rows;
    }

    // Block b read from whichever is nearest: the start, a block already read before or after
    // it, or the end. Nothing when reading from the start is as near (the plain page query).
    std::optional<QList<Row>> seekBlock(qint64 b) {
        const qint64 start = b * kBlockRows;
        qint64 best = start;   // rows skipped reading from the start
        const Row *anchor = nullptr;
        bool forward = true;
        bool fromEnd = false;
        qint64 n = kBlockRows;
        for (auto it = blocks.cbegin(); it != blocks.cend(); ++it) {
            if (it.value().isEmpty())
                continue;
            if (it.key() < b && it.value().size() == kBlockRows) {
                const qint64 skip = start - (it.key() + 1) * kBlockRows;
                if (skip < best) {
                    best = skip;
                    anchor = &it.value().constLast();
                    forward = true;
                }
            } else if (it.key() > b) {
                const qint64 skip = it.key() * kBlockRows - (start + kBlockRows);
                if (skip < best) {
                    best = skip;
                    anchor = &it.value().constFirst();
                    forward = false;
                }
            }
        }
        if (!counting && start < count) {
            const qint64 rows = qMin(kBlockRows, count - start);
            const qint64 skip = count - (start + rows);
            if (skip < best) {
                best = skip;
                anchor = nullptr;
                forward = false;
                fromEnd = true;
                n = rows;
            }
        }
        if (!anchor && !fromEnd)
            return std::nullopt;
        return seekRead(anchor, forward, best, n);
    }

    const QList<Row> &block(qint64 b) {
        auto it = blocks.find(b);
        if (it == blocks.end()) {
            if (const auto f = failed.constFind(b); f != failed.constEnd())
                throw *f;
            try {
                keep(b, fetch(b));
            } catch (const DbError &e) {
                failed.insert(b, e);
                throw;
            }
            it = blocks.find(b);
        } else {
            recent.removeAll(b);
            recent.append(b);
        }
        return *it;
    }

    // A row already read, without asking the database.
    const Row *heldRow(qint64 row) {
        if (materialised)
            return row >= 0 && row < allRows.size() ? &allRows[row] : nullptr;
        return cachedRow(row);
    }

    Row *cachedRow(qint64 row) {
        auto it = blocks.find(row / kBlockRows);
        if (it == blocks.end() || row % kBlockRows >= it->size())
            return nullptr;
        return &(*it)[row % kBlockRows];
    }

    QString countQuery() const {
        return shape.wrappable && dialect != Dialect::Generic ? countSql(shape) : QString();
    }

    // What the database counts now; reads only what stays as opened.
    qint64 countNow() const { return materialised ? allRows.size() : countRows(*drv, countQuery(), sql); }

    void recount() {
        counting.reset();
        countError.reset();
        count = countNow();
    }

    // The condition on one column's value as read, typed: NULL as IS NULL; binary through the
    // dialect's hex function (as it was read); floating point left out, since its text seldom
    // gives back the stored value exactly. False when the column is left out.
    bool match(QStringList &parts, Row *params, int col, const Value &v) const {
        const QString c = q(names[col]);
        if (!v) {
            parts << c + QStringLiteral(" IS NULL");
            return true;
        }
        switch (kinds.value(col, ColumnKind::Other)) {
        case ColumnKind::Real:
            return false;
        case ColumnKind::Binary:
            if (dialect != Dialect::SingleFile && dialect != Dialect::MySql)
                return false;
            parts << QStringLiteral("hex(") + c + QStringLiteral(") = ?");
            params->append(v->toUpper());
            return true;
        default:
            parts << c + QStringLiteral(" = ?");
            params->append(v);
            return true;
        }
    }

    // WHERE text and its parameters that single out a row with these (full-width) values: by its
    // key or rowid alone (keyOnly), else by them and the values as read of the columns changed,
    // so a change another user saved meanwhile is never overwritten. A table without a key is
    // matched on all of its values.
    QString where(const Row &r, Row *params, const QList<int> &changed, bool keyOnly = false) const {
        QStringList parts;
        switch (locate) {
        case Key:
            for (int k : keyCols) {
                if (r[k]) {
                    parts << q(names[k]) + QStringLiteral(" = ?");
                    params->append(r[k]);
                } else {
                    parts << q(names[k]) + QStringLiteral(" IS NULL");
                }
            }
            break;
        case Rowid:
            parts << QStringLiteral("_rowid_ = ?");
            params->append(r[names.size()]);
            break;
        case Values:
            for (int i = 0; i < names.size(); ++i)
                match(parts, params, i, r[i]);
            break;
        case None:
            break;
        }
        if (!keyOnly && locate != Values)
            for (int c : changed)
                if (!(locate == Key && keyCols.contains(c)))
                    match(parts, params, c, r[c]);
        if (parts.isEmpty())
            parts << QStringLiteral("1 = 1");
        return parts.join(QStringLiteral(" AND "));
    }

    qint64 countWhere(const QString &whereSql, const Row &params) {
        auto c = drv->query(QStringLiteral("SELECT COUNT(*) FROM ") + tableWritten + QStringLiteral(" WHERE ") + whereSql,
                            params);
        return c->next() ? c->value(0).value_or(QString()).toLongLong() : 0;
    }

    // Runs dml (the statement before its WHERE) only when the row as read (orig, with the columns to change) is still there, once;
    // otherwise changes nothing and says why.
    void guarded(const Row &orig, const QList<int> &changed, const QString &dml, const Row &dmlParams,
                 Row *whereParams, QString *whereSql) {
        *whereSql = where(orig, whereParams, changed);
        Transaction tx(*drv);
        const qint64 n = countWhere(*whereSql, *whereParams);
        if (n == 0) {
            if (locate != Values) {
                Row keyParams;
                const QString keyWhere = where(orig, &keyParams, changed, true);
                if (countWhere(keyWhere, keyParams) > 0)
                    throw DbError(QStringLiteral("该记录在读取后已被其他用户修改，没有保存任何修改。请刷新后再改。"));
                throw DbError(QStringLiteral("该记录在读取后已被其他用户删除或修改了关键字，没有保存任何修改。"));
            }
            throw DbError(QStringLiteral("表中已找不到读取时的这条记录（可能已被其他用户修改或删除），没有保存任何修改。"));
        }
        if (n > 1)
            throw DbError(QStringLiteral("这个表没有主键，另有 %1 条记录与这条记录无法区分，没有保存任何修改。").arg(n - 1));
        const qint64 affected = drv->execute(dml + QStringLiteral(" WHERE ") + *whereSql, dmlParams + *whereParams);
        if (affected > 1)
            throw DbError(QStringLiteral("这次修改会影响 %1 条记录，没有保存任何修改。").arg(affected));
        tx.commit();
    }

    // The row as the database now has it, read where the values single it out.
    std::optional<Row> reread(const Row &r) {
        Row params;
        const QString w = where(r, &params, {}, true);
        auto c = drv->query(QStringLiteral("SELECT *") + (rowidHidden ? QStringLiteral(", _rowid_") : QString())
                                + QStringLiteral(" FROM ") + tableWritten + QStringLiteral(" WHERE ") + w,
                            params);
        if (c->columnCount() != width() || !c->next())
            return std::nullopt;
        return readRow(*c);
    }
};

Dataset::Dataset(QObject *parent) : QObject(parent) {}
Dataset::~Dataset() = default;

void Dataset::onOwnThread(const std::function<void()> &f) { base::runOnThreadOf(this, f); }

void Dataset::Close() {
    onOwnThread([this] {
        d.reset();
        emit changed();
    });
}

bool Dataset::Active() const { return d != nullptr; }

template <class P>
static P &openImpl(const std::unique_ptr<P> &d) {
    if (!d)
        throw DbError(QStringLiteral("数据集尚未打开。"));
    return *d;
}

qint64 Dataset::RecordCount() const {
    if (openImpl(d).counting)
        const_cast<Dataset *>(this)->settleCount();
    return openImpl(d).count;
}

qint64 Dataset::rowsKnown() const { return openImpl(d).count; }
bool Dataset::countKnown() const { return d && !d->counting; }
bool Dataset::countFailed() const { return d && d->countError; }

std::function<void()> Dataset::countWait() const {
    if (!d || !d->counting)
        return {};
    return [c = d->counting] { c->wait(); };
}
int Dataset::FieldCount() const { return d ? int(d->names.size()) : 0; }

QString Dataset::FieldName(int i) const {
    if (!d || i < 0 || i >= d->names.size())
        throw DbError(QStringLiteral("字段 %1 不存在。").arg(i));
    return d->names[i];
}

QStringList Dataset::GetFieldNames() const { return d ? d->names : QStringList(); }

Value Dataset::value(qint64 row, int col) {
    auto &p = openImpl(d);
    // Other work has the connection: what is held now, the rest at the repaint after the work.
    if (m_conn && m_conn->inUseElsewhere() && QThread::currentThread() == thread()) {
        const Row *r = row >= 0 && row < p.count && col >= 0 && col < p.names.size() ? p.heldRow(row) : nullptr;
        return r ? r->value(col) : std::nullopt;
    }
    if (row >= p.count && p.counting)
        settleCount();   // a row past those read so far: the count tells whether it is there
    if (row >= p.count && p.countError)
        throw *p.countError;
    if (row < 0 || row >= p.count || col < 0 || col >= p.names.size())
        throw DbError(QStringLiteral("第 %1 行第 %2 列超出了数据集的范围。").arg(row).arg(col));
    const QList<Row> &b = p.block(row / kBlockRows);
    const qint64 i = row % kBlockRows;
    return i < b.size() ? b[i].value(col) : std::nullopt;
}

bool Dataset::ReadOnly() const { return d && d->drv && d->drv->readOnly(); }

// A read-only database (a Jet/ACE file) offers no edits at all.
bool Dataset::CanModify() const { return d && d->locate != Impl::None && !(d->drv && d->drv->readOnly()); }

void Dataset::openSelect(const QString &selectSql, const QString &baseTable) {
    onOwnThread([this] {
        if (d) {
            d.reset();
            emit changed();   // a failed open below leaves the dataset closed, and views must know
        }
    });
    if (!m_conn)
        throw DbError(QStringLiteral("数据集没有连接。"));
    auto p = std::make_unique<Impl>();
    p->drv = &m_conn->driver();
    p->dialect = p->drv->dialect();
    p->major = p->drv->dbms().major;
    p->tableWritten = baseTable.trimmed();
    p->tableName = unquoteName(p->tableWritten);
    p->sql = selectSql;

    // Asked afresh at every open: another program may have changed the table since the last one.
    QStringList keys;
    std::optional<Driver::TableFacts> facts;
    if (!p->tableName.isEmpty()) {
        try {
            facts = p->drv->tableFacts(p->tableName);
            keys = facts ? facts->key : p->drv->primaryKey(p->tableName);
        } catch (const DbError &) {
            facts = Driver::TableFacts();   // as a table that cannot be asked: no key, no rowid
        }
    }
    // The statement as given is looked at once here; the texts built from it below are new ones.
    const SqlShape given = analyseSql(selectSql, p->dialect);

    // The first block, which also gives the column names.
    std::unique_ptr<Cursor> first;
    const auto tryOpen = [&](const QString &sql) {
        p->sql = sql;
        p->shape = sql == selectSql ? given : analyseSql(sql, p->dialect);
        const QString paged = p->pageText(p->shape, 0, kBlockRows);   // empty when it cannot be paged
        p->wrapPage = !paged.isEmpty();
        if (p->wrapPage) {
            try {
                first = p->drv->query(paged);
                return;
            } catch (const DbError &) {
                p->wrapPage = false;
            }
        }
        first = p->drv->query(sql);
    };
    // Blocks are read one by one, some time apart: without an order of its own a statement may
    // give its rows in another order at the next read (PostgreSQL moves an updated row), so a row
    // would show twice or not at all, and an edit would be made on what another row showed. A
    // select over one table is therefore read in the order of its rowid or key, which also lets
    // blocks deep down be found by seeking on it.
    const auto table = p->tableName.isEmpty() ? std::nullopt : simpleTableSelect(selectSql);
    const bool ownOrder = given.hasOrderBy;
    QStringList orderCols;
    const auto ordered = [&](const QString &sql, const QStringList &by) {
        if (!table || ownOrder || by.isEmpty())
            return sql;
        orderCols = by;
        return (sql == selectSql ? given : analyseSql(sql, p->dialect)).core + QStringLiteral("\nORDER BY ")
               + by.join(QStringLiteral(", "));
    };
    if (table && p->dialect == Dialect::SingleFile
        && (facts ? facts->rowidTable : isSqliteTable(*p->drv, p->tableName))) {
        // SQLite's rowid singles a row out even without a key, and it is the table's own order:
        // read it as a hidden column.
        try {
            tryOpen(ordered(QStringLiteral("select *, _rowid_ from ") + table->written + table->rest,
                            {QStringLiteral("_rowid_")}));
            p->rowidHidden = true;
        } catch (const DbError &) {
            orderCols.clear();
        }
    }
    if (!first && !keys.isEmpty()) {
        QStringList by;
        for (const QString &k : std::as_const(keys))
            by << p->q(k);
        try {
            tryOpen(ordered(selectSql, by));
        } catch (const DbError &) {
            orderCols.clear();
        }
    }
    if (!first)
        tryOpen(selectSql);
    if (first->columnCount() == 0)
        throw NoRowSetError(QStringLiteral("语句已执行，但没有返回可显示的记录。"));
    // The hidden columns come last: SQLite's rowid, or the row number some databases page by.
    int visible = first->columnCount() - (p->rowidHidden ? 1 : 0);
    if (p->wrapPage && visible > 0 && isAddedRowNumber(first->columnName(visible - 1), p->dialect, p->major))
        --visible;
    for (int i = 0; i < visible; ++i) {
        p->names.append(first->columnName(i));
        p->kinds.append(first->columnKind(i));
    }

    if (!p->shape.rerunnable) {
        p->materialised = true;
        while (first->next())
            p->allRows.append(readRow(*first));
        p->count = p->allRows.size();
    } else {
        QList<Row> rows;
        while (rows.size() < kBlockRows && first->next())
            rows.append(readRow(*first));
        const bool whole = rows.size() < kBlockRows;
        first.reset();   // the rest is read when it is asked for, by a statement of its own
        p->count = rows.size();
        p->keep(0, std::move(rows));
        if (!whole) {
            // The rows are shown at once; the count runs on a connection of its own. A read-only
            // file's provider copies what it reads, so a second one would read the table twice.
            if (QCoreApplication::instance() && !m_conn->ConnectionString().isEmpty() && !p->drv->readOnly())
                countApart(*p);
            else
                p->recount();
        }
    }

    // How an edited row is found again.
    if (!p->tableWritten.isEmpty()) {
        for (const QString &k : keys) {
            int i = -1;
            for (int j = 0; j < p->names.size() && i < 0; ++j)
                if (p->names[j].compare(k, Qt::CaseInsensitive) == 0)
                    i = j;
            if (i < 0) {
                p->keyCols.clear();
                break;
            }
            p->keyCols.append(i);
        }
        if (locateByValuesForced)
            p->locate = Impl::Values;
        else if (!p->keyCols.isEmpty())
            p->locate = Impl::Key;
        else if (p->rowidHidden)
            p->locate = Impl::Rowid;
        else
            p->locate = Impl::Values;
    }
    // Seeking needs the order's values to read back as they compare: integers and text.
    if (!orderCols.isEmpty() && !p->materialised) {
        const QString &core = given.core;
        // The table found above was read from the same text, save where MySQL's own comments and
        // escapes may end it elsewhere.
        const auto t = p->dialect == Dialect::MySql ? simpleTableSelect(core) : table;
        const auto cond = t ? conditionOf(t->rest) : std::nullopt;
        Impl::Seek s;
        s.cols = orderCols;
        bool usable = t && cond;
        if (p->rowidHidden && orderCols == QStringList{QStringLiteral("_rowid_")}) {
            s.at = {int(p->names.size())};
        } else if (p->keyCols.size() == orderCols.size()) {
            s.at = p->keyCols;
            for (int i : std::as_const(s.at))
                usable = usable && (p->kinds.value(i) == ColumnKind::Integer || p->kinds.value(i) == ColumnKind::Text);
        } else {
            usable = false;
        }
        if (usable) {
            s.head = p->rowidHidden ? QStringLiteral("select *, _rowid_ from ") + t->written
                                    : core.left(core.size() - t->rest.size());
            s.cond = *cond;
            p->seek = std::move(s);
        }
    }
    onOwnThread([&] {
        d = std::move(p);
        emit changed();
        // The count starts once the rows just opened have been shown.
        if (d && d->counting)
            QMetaObject::invokeMethod(this, [this, wc = std::weak_ptr<Counting>(d->counting)] {
                const std::shared_ptr<Counting> c = wc.lock();
                if (c && d && d->counting == c)
                    c->start();
            }, Qt::QueuedConnection);
    });
}

// The count of the statement just opened, on a connection of its own off the window thread; it
// comes back through the event loop, or at once when RecordCount() asks for it.
void Dataset::countApart(Impl &p) {
    auto c = std::make_shared<Counting>();
    p.counting = c;
    const QString cs = m_conn->ConnectionString();
    const QString countQuery = p.countQuery();
    const QString sql = p.sql;
    QPointer<Dataset> self(this);
    // The count holds only a weak hold on itself: a count never started dies with its open.
    c->work = [wc = std::weak_ptr<Counting>(c), cs, countQuery, sql, self] {
        const std::shared_ptr<Counting> c = wc.lock();
        if (!c)
            return;
        qint64 rows = 0;
        bool failed = false;
        waitWhileCountsHeld();
        try {
            auto drv = pool::take(cs);
            rows = countRows(*drv, countQuery, sql);
            pool::give(std::move(drv));
        } catch (const DbError &) {
            failed = true;
        }
        {
            std::lock_guard lock(c->mutex);
            c->rows = rows;
            c->failed = failed;
            c->finished = true;
        }
        c->done.notify_all();
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, token = static_cast<const void *>(c.get())] {
            if (self)
                self->settleCount(token);
        }, Qt::QueuedConnection);
    };
}

void Dataset::settleCount(const void *only) {
    if (!d || !d->counting || (only && d->counting.get() != only))
        return;
    const std::shared_ptr<Counting> c = d->counting;
    c->wait();
    if (d->counting != c)
        return;
    if (c->failed && m_conn && m_conn->inUseElsewhere() && QThread::currentThread() == thread()) {
        // Counted again on the dataset's own connection once the work that has it is done.
        QTimer::singleShot(20, this, [this, token = static_cast<const void *>(c.get())] { settleCount(token); });
        return;
    }
    d->counting.reset();
    if (!c->failed) {
        d->count = c->rows;
    } else {
        // Counted again on the dataset's own connection; when that fails too, the rows read so
        // far stay and a read past them gives the database's error.
        try {
            d->count = countRows(*d->drv, d->countQuery(), d->sql);
        } catch (const DbError &e) {
            d->countError = e;
        }
    }
    emit countChanged();
}

void Dataset::updateRow(qint64 row, const Row &values) {
    auto &p = openImpl(d);
    if (!CanModify())
        throw DbError(QStringLiteral("无法修改该数据集：它不是从单个表读取的。"));
    if (row >= p.count && p.counting)
        settleCount();
    if (row < 0 || row >= p.count || values.size() != p.names.size())
        throw DbError(QStringLiteral("第 %1 行超出了数据集的范围，或者值与字段不符。").arg(row));
    p.block(row / kBlockRows);
    Row *cached = p.cachedRow(row);
    if (!cached)
        throw DbError(QStringLiteral("第 %1 行已不在表中。").arg(row));
    const Row orig = *cached;

    QStringList sets;
    Row params;
    Row merged = orig;
    QList<int> changed;
    for (int i = 0; i < p.names.size(); ++i) {
        if (values[i] == orig[i])
            continue;
        sets << p.q(p.names[i]) + QStringLiteral(" = ?");
        params.append(values[i]);
        merged[i] = values[i];
        changed << i;
    }
    if (sets.isEmpty())
        return;
    Row whereParams;
    QString w;
    const QString dml = QStringLiteral("UPDATE ") + p.tableWritten + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    p.guarded(orig, changed, dml, params, &whereParams, &w);
    std::optional<Row> now;
    try {
        now = p.reread(merged);
    } catch (const DbError &) {
    }
    if (Row *again = p.cachedRow(row))
        *again = now.value_or(merged);
}

void Dataset::insertRow(const Row &values) {
    auto &p = openImpl(d);
    if (!CanModify())
        throw DbError(QStringLiteral("无法修改该数据集：它不是从单个表读取的。"));
    if (values.size() != p.names.size())
        throw DbError(QStringLiteral("值与数据集的字段不符。"));
    QStringList cols, marks;
    Row params;
    for (int i = 0; i < p.names.size(); ++i) {
        if (!values[i])
            continue;   // left to the column's default
        cols << p.q(p.names[i]);
        marks << QStringLiteral("?");
        params.append(values[i]);
    }
    QString sql;
    if (cols.isEmpty())
        sql = p.dialect == Dialect::MySql ? QStringLiteral("INSERT INTO %1 () VALUES ()").arg(p.tableWritten)
                                          : QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(p.tableWritten);
    else
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(p.tableWritten, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    p.drv->execute(sql, params);
    p.forget();
    ++p.count;
    emit changed();
}

void Dataset::deleteRow(qint64 row) {
    auto &p = openImpl(d);
    if (!CanModify())
        throw DbError(QStringLiteral("无法修改该数据集：它不是从单个表读取的。"));
    if (row >= p.count && p.counting)
        settleCount();
    if (row < 0 || row >= p.count)
        throw DbError(QStringLiteral("第 %1 行超出了数据集的范围。").arg(row));
    p.block(row / kBlockRows);
    Row *cached = p.cachedRow(row);
    if (!cached)
        throw DbError(QStringLiteral("第 %1 行已不在表中。").arg(row));
    Row whereParams;
    QString w;
    p.guarded(*cached, {}, QStringLiteral("DELETE FROM ") + p.tableWritten, {},
              &whereParams, &w);
    p.forget();
    --p.count;
    emit changed();
}

void Dataset::setLocateByValuesForTests(bool on) { locateByValuesForced = on; }

void Dataset::holdCountsForTests(bool hold) {
    {
        std::lock_guard lock(countHoldMutex);
        countsHeld = hold;
    }
    countHoldEnded.notify_all();
}

void Dataset::Refresh() {
    if (!d)
        return;
    // Counted where the caller runs (what it reads stays as opened); the dataset changes on its
    // own thread.
    const qint64 n = d->countNow();
    onOwnThread([&] {
        if (!d)
            return;
        d->forget();
        d->counting.reset();
        d->countError.reset();
        d->count = n;
        emit changed();
    });
}

void TableDataset::Open() {
    const QString t = m_commandText.trimmed();
    if (t.isEmpty())
        throw DbError(QStringLiteral("没有指定表名。"));
    openSelect(QStringLiteral("select * from ") + t, t);
}

QString QueryDataset::sqlText() const { return m_sql.join(QStringLiteral("\r\n")); }

void QueryDataset::Open() {
    const QString sql = sqlText();
    if (m_conn)
        requireSingleStatement(sql, m_conn->dialect());
    const auto t = simpleTableSelect(sql);
    openSelect(sql, t ? t->written : QString());
}

qint64 QueryDataset::ExecSQL() {
    if (!m_conn)
        throw DbError(QStringLiteral("数据集没有连接。"));
    requireSingleStatement(sqlText(), m_conn->dialect());
    Close();
    return m_conn->driver().execute(sqlText());
}

} // namespace db
