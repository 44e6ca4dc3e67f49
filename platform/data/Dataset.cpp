#include "data/Dataset.h"
#include "data/SqlShape.h"

#include <QMap>
#include <atomic>

namespace db {

namespace {

constexpr qint64 kBlockRows = 200;
constexpr int kCachedBlocks = 16;

std::atomic<bool> locateByValuesForced{false};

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

} // namespace

struct Dataset::Impl {
    Driver *drv = nullptr;
    Dialect dialect = Dialect::Generic;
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

    qint64 count = 0;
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

    // Every read runs to its end here: no statement stays open while the user looks at the rows,
    // so no read lock keeps other programs from writing meanwhile.
    QList<Row> fetch(qint64 b) {
        const qint64 start = b * kBlockRows;
        if (materialised)
            return allRows.mid(start, kBlockRows);
        if (wrapPage) {
            const QString paged = pagedSql(shape, dialect, start, kBlockRows);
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

    Row *cachedRow(qint64 row) {
        auto it = blocks.find(row / kBlockRows);
        if (it == blocks.end() || row % kBlockRows >= it->size())
            return nullptr;
        return &(*it)[row % kBlockRows];
    }

    void recount() {
        if (materialised) {
            count = allRows.size();
            return;
        }
        if (shape.wrappable && dialect != Dialect::Generic) {
            try {
                auto c = drv->query(countSql(shape));
                bool ok = false;
                if (c->next())
                    count = c->value(0).value_or(QString()).toLongLong(&ok);
                if (ok)
                    return;
            } catch (const DbError &) {
            }
        }
        auto c = drv->query(sql);
        qint64 n = 0;
        while (c->next())
            ++n;
        count = n;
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

void Dataset::Close() {
    d.reset();
    emit changed();
}

bool Dataset::Active() const { return d != nullptr; }

template <class P>
static P &openImpl(const std::unique_ptr<P> &d) {
    if (!d)
        throw DbError(QStringLiteral("数据集尚未打开。"));
    return *d;
}

qint64 Dataset::RecordCount() const { return openImpl(d).count; }
int Dataset::FieldCount() const { return d ? int(d->names.size()) : 0; }

QString Dataset::FieldName(int i) const {
    if (!d || i < 0 || i >= d->names.size())
        throw DbError(QStringLiteral("字段 %1 不存在。").arg(i));
    return d->names[i];
}

QStringList Dataset::GetFieldNames() const { return d ? d->names : QStringList(); }

Value Dataset::value(qint64 row, int col) {
    auto &p = openImpl(d);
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
    if (d) {
        d.reset();
        emit changed();   // a failed open below leaves the dataset closed, and views must know
    }
    if (!m_conn)
        throw DbError(QStringLiteral("数据集没有连接。"));
    auto p = std::make_unique<Impl>();
    p->drv = &m_conn->driver();
    p->dialect = p->drv->dialect();
    p->tableWritten = baseTable.trimmed();
    p->tableName = unquoteName(p->tableWritten);
    p->sql = selectSql;

    QStringList keys;
    if (!p->tableName.isEmpty()) {
        try {
            keys = p->drv->primaryKey(p->tableName);
        } catch (const DbError &) {
        }
    }

    // The first block, which also gives the column names.
    std::unique_ptr<Cursor> first;
    const auto tryOpen = [&](const QString &sql) {
        p->sql = sql;
        p->shape = analyseSql(sql, p->dialect);
        p->wrapPage = p->shape.wrappable && p->dialect != Dialect::Generic
                      && !pagedSql(p->shape, p->dialect, 0, kBlockRows).isEmpty();
        if (p->wrapPage) {
            try {
                first = p->drv->query(pagedSql(p->shape, p->dialect, 0, kBlockRows));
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
    // select over one table is therefore read in the order of its rowid or key.
    const auto table = p->tableName.isEmpty() ? std::nullopt : simpleTableSelect(selectSql);
    const bool ownOrder = analyseSql(selectSql, p->dialect).hasOrderBy;
    const auto ordered = [&](const QString &sql, const QString &by) {
        if (!table || ownOrder || by.isEmpty())
            return sql;
        return analyseSql(sql, p->dialect).core + QStringLiteral("\nORDER BY ") + by;
    };
    if (table && p->dialect == Dialect::SingleFile && isSqliteTable(*p->drv, p->tableName)) {
        // SQLite's rowid singles a row out even without a key, and it is the table's own order:
        // read it as a hidden column.
        try {
            tryOpen(ordered(QStringLiteral("select *, _rowid_ from ") + table->written + table->rest,
                            QStringLiteral("_rowid_")));
            p->rowidHidden = true;
        } catch (const DbError &) {
        }
    }
    if (!first && !keys.isEmpty()) {
        QStringList by;
        for (const QString &k : std::as_const(keys))
            by << p->q(k);
        try {
            tryOpen(ordered(selectSql, by.join(QStringLiteral(", "))));
        } catch (const DbError &) {
        }
    }
    if (!first)
        tryOpen(selectSql);
    if (first->columnCount() == 0)
        throw NoRowSetError(QStringLiteral("语句已执行，但没有返回可显示的记录。"));
    for (int i = 0; i < first->columnCount() - (p->rowidHidden ? 1 : 0); ++i) {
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
        if (whole)
            p->count = rows.size();
        p->keep(0, std::move(rows));
        if (!whole)
            p->recount();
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
    d = std::move(p);
    emit changed();
}

void Dataset::updateRow(qint64 row, const Row &values) {
    auto &p = openImpl(d);
    if (!CanModify())
        throw DbError(QStringLiteral("无法修改该数据集：它不是从单个表读取的。"));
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

void Dataset::Refresh() {
    if (!d)
        return;
    d->forget();
    d->recount();
    emit changed();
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
