/*
 * Serves a Jet/ACE file read-only through a private temporary SQLite database, called "the copy"
 * here, which the file's tables are copied into. On open, load reads the file's catalogue with
 * mdbtools and creates each table empty in the copy. Before every statement, prepareFor prepares
 * it against the copy, and the SQLite authorizer both refuses any change and records the tables
 * the statement reads. Those tables are filled from the file, one transaction per table and only
 * the first time, and the statement then runs through an ordinary SQLite driver over the copy.
 * m_filling lets the driver's own statements on the copy pass the authorizer.
 */
#include "data/JetDriver.h"
#include "data/ConnectionPool.h"
#include "data/SqliteDriver.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

extern "C" {
#include <mdbtools.h>
}

namespace db {

namespace {

QString nativePath(const QString &path) { return QDir::toNativeSeparators(path); }

// what names the part that could not be read. The path is shown with the platform's native
// separators.
QString damaged(const QString &path, const QString &what) {
    return QStringLiteral("Jet/ACE 文件已损坏或不完整，无法读取%1：%2").arg(what, nativePath(path));
}

// Little-endian readers over a page buffer; the caller has checked the bounds.
qint64 le(const unsigned char *p, int bytes) {
    // Bytes are assembled from the last one down, which gives little-endian order. Example:
    // bytes=2 and p={0xFE,0xFF} give 0xFFFE; bit 15 is set, so every higher bit is set too and the
    // result is -2. Eight bytes already fill the 64 bits and need no extension.
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    if (bytes < 8 && (v >> (bytes * 8 - 1)) & 1)   // sign-extend
        v |= ~quint64(0) << (bytes * 8);
    return qint64(v);
}

double leDouble(const unsigned char *p) {
    // The 64-bit pattern is copied into the double rather than converted, so the stored IEEE value
    // comes through unchanged.
    const quint64 bits = quint64(le(p, 8));
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

float leFloat(const unsigned char *p) {
    // le sign-extends four bytes, but the cast to quint32 drops those high bits again, leaving the
    // float's own bit pattern.
    const quint32 bits = quint32(le(p, 4));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A Jet date is days since 1899-12-30; the fraction is the time of day, and for days before that
// date the fraction still counts forward from midnight. Years 100 to 9999 are valid.
QString jetDateText(double v) {
    // Values that are not finite or lie outside these bounds are not treated as dates; they come
    // back as plain numbers with 17 significant digits.
    if (!std::isfinite(v) || v < -700000.0 || v > 3000000.0)
        return QString::number(v, 'g', 17);
    // Days are truncated toward zero and the size of the fraction is rounded to seconds. Example:
    // 1.5 gives 1899-12-31 12:00:00, and -1.25 gives day -1 (1899-12-29) at 06:00:00, counted
    // forward from midnight.
    double days = std::trunc(v);
    qint64 secs = qint64(std::llround(std::fabs(v - days) * 86400.0));
    // Rounding can reach a full day: 0.9999999999 rounds to 86400 seconds and becomes 00:00:00 on
    // the next day, which is the day before for a negative value.
    if (secs >= 86400) {
        secs -= 86400;
        days += v < 0 ? -1 : 1;
    }
    const QDate d = QDate(1899, 12, 30).addDays(qint64(days));
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(secs / 3600, 2, 10, QLatin1Char('0'))
        .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(secs % 60, 2, 10, QLatin1Char('0'));
}

// Column types of the copy. The names carry SQLite's affinities: numbers stay numbers, texts stay
// texts ("00123" is not turned into 123), dates are ISO texts that sort as dates.
const char *sqlType(int jetType) {
    // Any type not listed, including the text types, is created as TEXT. MDB_COMPLEX is stored as
    // an integer just like MDB_LONGINT.
    switch (jetType) {
    case MDB_BOOL: return "BIT";
    case MDB_BYTE: return "TINYINT";
    case MDB_INT: return "SMALLINT";
    case MDB_LONGINT: return "INTEGER";
    case MDB_COMPLEX: return "INTEGER";
    case MDB_MONEY: return "CURRENCY";
    case MDB_FLOAT: return "FLOAT";
    case MDB_DOUBLE: return "DOUBLE";
    case MDB_DATETIME: return "DATETIME";
    case MDB_NUMERIC: return "DECIMAL";
    case MDB_BINARY: return "BINARY";
    case MDB_OLE: return "LONGBINARY";
    case MDB_MEMO: return "LONGTEXT";
    default: return "TEXT";
    }
}

// Wraps the name in double quotes and doubles any quote inside it, so a"b becomes "a""b". The
// result is UTF-8 for the byte-string statements built below.
QByteArray quoted(const QString &name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return (QLatin1Char('"') + n + QLatin1Char('"')).toUtf8();
}

// 256 MiB, the largest memo length bindValue accepts before calling the field damaged.
constexpr quint32 kMaxMemoBytes = 256u << 20;

// Frees the strings mdbtools returns with g_free.
struct GFree {
    void operator()(void *p) const { g_free(p); }
};
using GText = std::unique_ptr<char, GFree>;

// One table of the file. entry points into the catalogue held by the mdb handle. A table moves
// from neither flag to created (in load) and then to filled (when a statement first reads it).
struct JetTable {
    QString name;
    QString type;            // "TABLE" or "SYSTEM TABLE"
    MdbCatalogEntry *entry = nullptr;
    bool created = false;    // its empty table exists in the copy
    bool filled = false;     // its rows are in the copy
    QStringList primaryKey;
};

class JetDriver : public Driver, public Poolable {
public:
    JetDriver(const QString &path, MdbHandle *mdb, sqlite3 *copy)
        : m_path(path), m_mdb(mdb), m_copy(copy), m_file(FileIdentity::of(path)) {
        // The authorizer is set on the copy itself, so it also sees the statements m_inner
        // prepares and the driver's own DDL and inserts.
        sqlite3_set_authorizer(m_copy, &JetDriver::authorize, this);
        m_inner = sqliteDriverOver(copy);   // owns copy from here on
    }
    ~JetDriver() override {
        // The SQLite driver is dropped first so the copy is closed before the file's handle.
        m_inner.reset();   // closes the copy, which SQLite deletes
        mdb_close(m_mdb);
    }

    void load() {
        if (!mdb_read_catalog(m_mdb, MDB_TABLE))
            throw DbError(damaged(m_path, QStringLiteral("表目录")));
        // Tables are keyed by lower-case name: an empty name is skipped, and when two names differ
        // only in case the first one in catalogue order is kept.
        for (unsigned i = 0; i < m_mdb->num_catalog; ++i) {
            auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m_mdb->catalog, i));
            if (entry->object_type != MDB_TABLE)
                continue;
            JetTable t;
            t.name = QString::fromUtf8(entry->object_name);
            t.type = mdb_is_user_table(entry) ? QStringLiteral("TABLE") : QStringLiteral("SYSTEM TABLE");
            t.entry = entry;
            const QString key = t.name.toLower();
            if (t.name.isEmpty() || m_tables.contains(key))
                continue;
            m_order.append(key);
            m_tables.insert(key, t);
        }
        // Every table exists, empty, before any statement is prepared against the copy; a user
        // table whose definition cannot be read is reported now rather than missing from the list.
        for (const QString &key : std::as_const(m_order)) {
            JetTable &t = m_tables[key];
            try {
                createTable(t);
            } catch (const DbError &) {
                // A system table that cannot be created is left out quietly; it stays not created,
                // so tables() omits it and its name never resolves in the copy.
                if (t.type == QLatin1String("TABLE"))
                    throw;
            }
        }
    }

    // Kept between actions like any single-file connection: the tables already copied stay.
    bool reusable() override { return !m_filling && dynamic_cast<Poolable &>(*m_inner).reusable(); }
    // Compares the file's identity when the driver was built with its identity now.
    bool stillSound() override { return FileIdentity::of(m_path) == m_file; }

    Dialect dialect() const override { return Dialect::SingleFile; }
    DbmsInfo dbms() const override { return m_inner->dbms(); }
    bool readOnly() const override { return true; }

    // prepareFor runs first so that a change is refused and the tables read are filled before the
    // SQLite driver looks at the statement.
    QStringList describe(const QString &sql) override {
        prepareFor(sql);
        return m_inner->describe(sql);
    }

    std::unique_ptr<Cursor> query(const QString &sql, const Row &params) override {
        noteStatement(sql);
        prepareFor(sql);
        return m_inner->query(sql, params);
    }

    // Only a statement that changes nothing gets past prepareFor, so 0 rows are reported as
    // affected.
    qint64 execute(const QString &sql, const Row &params) override {
        noteStatement(sql);
        prepareFor(sql);
        m_inner->execute(sql, params);
        return 0;
    }

    // Catalogue order, limited to tables that exist in the copy; whether a table's rows have been
    // copied yet does not matter here.
    QList<TableInfo> tables() override {
        QList<TableInfo> out;
        for (const QString &key : std::as_const(m_order)) {
            const JetTable &t = m_tables[key];
            if (t.created)
                out.append({t.name, t.type});
        }
        return out;
    }

    // Case-insensitive; the key was read from the file's primary-key index in createTable. An
    // unknown table gives an empty list.
    QStringList primaryKey(const QString &table) override {
        const auto it = m_tables.constFind(table.toLower());
        return it == m_tables.cend() ? QStringList() : it->primaryKey;
    }

    QString quoteIdentifier(const QString &name) const override { return m_inner->quoteIdentifier(name); }
    const QSet<QString> &keywords() const override { return m_inner->keywords(); }

    // Nothing is ever written, so a transaction has nothing to hold.
    void begin() override {}
    void commit() override {}
    void rollback() override {}

private:
    // Checks every statement of sql against the copy before the provider runs it: a statement that
    // would change anything is refused as a whole, and the tables the statements read are copied in.
    void prepareFor(const QString &sql) {
        // Each statement in the text is prepared in turn, and tail points at the start of the next
        // one. Example: "SELECT * FROM a; DELETE FROM b" records a for the first statement, but
        // the authorizer denies the DELETE, so the whole text is refused, nothing is filled and
        // nothing runs.
        const QByteArray text = sql.toUtf8();
        const char *p = text.constData();
        m_reads.clear();
        while (p && *p) {
            sqlite3_stmt *st = nullptr;
            const char *tail = nullptr;
            // Cleared for each statement so that a denial belongs to the statement that caused it.
            m_denied = false;
            const int rc = sqlite3_prepare_v2(m_copy, p, -1, &st, &tail);
            if (rc != SQLITE_OK) {
                // m_denied lets a denial be recognised whatever code the prepare itself returns.
                if (m_denied || rc == SQLITE_AUTH)
                    throw DbError(readOnlyMessage());
                break;   // the provider reports the statement's own error
            }
            // A trailing stretch of only whitespace or comments prepares to no statement, which
            // ends the loop.
            if (!st)
                break;
            const bool writes = !sqlite3_stmt_readonly(st);
            sqlite3_finalize(st);
            if (writes || m_denied)
                throw DbError(readOnlyMessage());
            p = tail;
        }
        // Only after every statement has passed are the tables they read copied in, each at most
        // once, since filled stays set. A table that was never created is skipped.
        for (const QString &key : std::as_const(m_reads)) {
            auto it = m_tables.find(key);
            if (it != m_tables.end() && it->created && !it->filled)
                fill(*it);
        }
    }

    static int authorize(void *self, int action, const char *a1, const char *, const char *, const char *) {
        auto *d = static_cast<JetDriver *>(self);
        // The driver's own CREATE, INSERT and transaction statements pass while m_filling is set.
        if (d->m_filling)
            return SQLITE_OK;
        switch (action) {
        case SQLITE_SELECT:
        case SQLITE_FUNCTION:
        case SQLITE_RECURSIVE:
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT:
            return SQLITE_OK;
        // For a read, a1 is the table name; it is lower-cased to match the keys of m_tables.
        case SQLITE_READ:
            if (a1)
                d->m_reads.insert(QString::fromUtf8(a1).toLower());
            return SQLITE_OK;
        case SQLITE_PRAGMA: {
            // Only the pragmas that describe tables; none that sets anything.
            static const char *const allowed[] = {"table_info", "table_xinfo", "index_list", "index_info",
                                                  "index_xinfo", "foreign_key_list"};
            for (const char *name : allowed)
                if (a1 && sqlite3_stricmp(a1, name) == 0)
                    return SQLITE_OK;
            break;
        }
        default:
            break;
        }
        d->m_denied = true;
        return SQLITE_DENY;
    }

    void exec(const QByteArray &sql) {
        char *err = nullptr;
        if (sqlite3_exec(m_copy, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            // The message from sqlite3_exec is preferred and freed; without one, the connection's
            // last error is used.
            const QString text = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(m_copy));
            sqlite3_free(err);
            throw DbError(text);
        }
    }

    // Sets m_filling for one scope and clears it however the scope is left, exceptions included.
    struct Filling {
        bool &flag;
        explicit Filling(bool &f) : flag(f) { flag = true; }
        ~Filling() { flag = false; }
    };

    // Frees the mdbtools table definition on every way out of createTable and fill.
    struct TableDef {
        MdbTableDef *def = nullptr;
        ~TableDef() {
            if (def)
                mdb_free_tabledef(def);
        }
    };

    void readDefinition(JetTable &t, TableDef &td) {
        td.def = mdb_read_table(t.entry);
        // The upper bound matters because fill cracks rows into a vector of MDB_MAX_COLS fields.
        if (!td.def || !mdb_read_columns(td.def) || td.def->num_cols == 0 || td.def->num_cols > MDB_MAX_COLS)
            throw DbError(damaged(m_path, QStringLiteral("表 %1 的定义").arg(t.name)));
    }

    void createTable(JetTable &t) {
        TableDef td;
        readDefinition(t, td);
        QByteArray ddl = "CREATE TABLE " + quoted(t.name) + " (";
        QSet<QString> seen;
        for (unsigned i = 0; i < td.def->num_cols; ++i) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(td.def->columns, i));
            const QString name = QString::fromUtf8(col->name);
            // Column names are compared ignoring case, as SQLite does, so "Id" and "ID" in one
            // table count as damage.
            if (name.isEmpty() || seen.contains(name.toLower()))
                throw DbError(damaged(m_path, QStringLiteral("表 %1 的定义").arg(t.name)));
            seen.insert(name.toLower());
            if (i)
                ddl += ", ";
            ddl += quoted(name) + ' ' + sqlType(col->col_type);
        }
        ddl += ')';
        if (mdb_read_indices(td.def)) {
            for (unsigned i = 0; i < td.def->num_idxs; ++i) {
                auto *idx = static_cast<MdbIndex *>(g_ptr_array_index(td.def->indices, i));
                // Only the first index of type 1 is used. Its key column numbers start at 1, and
                // numbers outside the table's columns are skipped.
                if (idx->index_type != 1)   // the primary key
                    continue;
                for (unsigned k = 0; k < idx->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
                    const int c = idx->key_col_num[k] - 1;
                    if (c >= 0 && unsigned(c) < td.def->num_cols)
                        t.primaryKey.append(QString::fromUtf8(
                            static_cast<MdbColumn *>(g_ptr_array_index(td.def->columns, c))->name));
                }
                break;
            }
        }
        // The primary key is not declared in the DDL; it is only recorded for primaryKey() and
        // indexed by fill once the rows are in.
        Filling f(m_filling);
        exec(ddl);
        t.created = true;
    }

    // Copies the table's rows into the copy in one transaction.
    void fill(JetTable &t) {
        TableDef td;
        readDefinition(t, td);
        MdbTableDef *def = td.def;
        const int n = int(def->num_cols);
        // One placeholder per column. Example: three columns give "VALUES (?,?,?)".
        QByteArray ins = "INSERT INTO " + quoted(t.name) + " VALUES (";
        for (int i = 0; i < n; ++i)
            ins += i ? ",?" : "?";
        ins += ')';

        Filling f(m_filling);
        exec("BEGIN");
        sqlite3_stmt *st = nullptr;
        try {
            if (sqlite3_prepare_v2(m_copy, ins.constData(), -1, &st, nullptr) != SQLITE_OK)
                throw DbError(QString::fromUtf8(sqlite3_errmsg(m_copy)));
            mdb_rewind_table(def);
            std::vector<MdbField> fields(MDB_MAX_COLS);
            unsigned rows = 0;
            while (mdb_fetch_row(def)) {
                ++rows;
                int start = 0;
                size_t size = 0;
                // The row just fetched is cur_row - 1. Its place in the page is looked up again so
                // that it can be split into fields.
                if (def->cur_row == 0 || mdb_find_row(m_mdb, int(def->cur_row) - 1, &start, &size) != 0)
                    throw DbError(damaged(m_path, QStringLiteral("表 %1 的数据").arg(t.name)));
                // The high bits of a row's offset are flags (deleted, overflow) the fetch has seen to.
                const int got = mdb_crack_row(def, start & 0x1fff, size, fields.data());
                if (got != n)
                    throw DbError(damaged(m_path, QStringLiteral("表 %1 的数据").arg(t.name)));
                // Clearing the bindings makes each parameter NULL until it is bound, and bindValue
                // relies on that for null fields.
                sqlite3_reset(st);
                sqlite3_clear_bindings(st);
                for (int i = 0; i < n; ++i) {
                    // colnum ties each cracked field to its column definition, which decides how
                    // it is bound.
                    auto *col = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, fields[i].colnum));
                    bindValue(st, i + 1, col, fields[i], t);
                }
                if (sqlite3_step(st) != SQLITE_DONE)
                    throw DbError(QString::fromUtf8(sqlite3_errmsg(m_copy)));
            }
            sqlite3_finalize(st);
            st = nullptr;
            // The library passes over a data page it cannot read; the table's own row count
            // tells that rows are missing.
            if (rows < def->num_rows)
                throw DbError(QStringLiteral("Jet/ACE 文件已损坏：表 %1 应有 %2 行，只能读出 %3 行：%4")
                                  .arg(t.name).arg(def->num_rows).arg(rows).arg(nativePath(m_path)));
            if (!t.primaryKey.isEmpty()) {
                // A plain, non-unique index on the key columns, named "pk " followed by the table
                // name.
                QByteArray idx = "CREATE INDEX " + quoted(QStringLiteral("pk ") + t.name) + " ON " + quoted(t.name) + " (";
                for (int i = 0; i < t.primaryKey.size(); ++i)
                    idx += (i ? ", " : "") + quoted(t.primaryKey[i]);
                exec(idx + ')');
            }
            exec("COMMIT");
        } catch (...) {
            // The statement is finalized, which is harmless when it is null, and the transaction
            // is rolled back. filled stays false, so a later statement that reads the table tries
            // again.
            sqlite3_finalize(st);
            sqlite3_exec(m_copy, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        t.filled = true;
    }

    // A null string from mdbtools binds NULL rather than empty text.
    void bindText(sqlite3_stmt *st, int i, const char *p) {
        if (p)
            sqlite3_bind_text(st, i, p, -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(st, i);
    }

    void bindValue(sqlite3_stmt *st, int i, MdbColumn *col, const MdbField &f, const JetTable &t) {
        if (col->col_type == MDB_BOOL) {   // the null bit holds the value: set means false
            sqlite3_bind_int(st, i, f.is_null ? 0 : 1);
            return;
        }
        if (f.is_null)
            return;   // bindings were cleared: NULL
        const int start = f.start, size = f.siz;
        // The field must lie inside one page, because p points into the handle's current page
        // buffer.
        if (start < 0 || size < 0 || start + size > int(m_mdb->fmt->pg_size))
            throw DbError(damaged(m_path, QStringLiteral("表 %1 的数据").arg(t.name)));
        const unsigned char *p = m_mdb->pg_buf + start;
        // Throws when the field is shorter than its type's fixed width.
        const auto need = [&](int bytes) {
            if (size < bytes)
                throw DbError(damaged(m_path, QStringLiteral("表 %1 的数据").arg(t.name)));
        };
        switch (col->col_type) {
        case MDB_BYTE:
            need(1);
            // One unsigned byte, 0 to 255.
            sqlite3_bind_int(st, i, p[0]);
            return;
        case MDB_INT:
            need(2);
            sqlite3_bind_int64(st, i, le(p, 2));
            return;
        case MDB_LONGINT:
        case MDB_COMPLEX:
            need(4);
            sqlite3_bind_int64(st, i, le(p, 4));
            return;
        case MDB_MONEY:
            need(8);
            // An 8-byte integer counted in ten-thousandths. Example: 123450000 binds 12345.0.
            sqlite3_bind_double(st, i, double(le(p, 8)) / 10000.0);
            return;
        case MDB_FLOAT: {
            need(4);
            // The single's shortest text, read back as a double: 0.1 stays 0.1.
            char buf[32];
            // Widening the float directly would turn 0.1 into 0.10000000149011612. The last byte
            // of buf is kept for the terminating NUL.
            const auto r = std::to_chars(buf, buf + sizeof buf - 1, leFloat(p));
            *r.ptr = '\0';
            sqlite3_bind_double(st, i, std::strtod(buf, nullptr));
            return;
        }
        case MDB_DOUBLE:
            need(8);
            sqlite3_bind_double(st, i, leDouble(p));
            return;
        case MDB_DATETIME: {
            need(8);
            const QByteArray s = jetDateText(leDouble(p)).toUtf8();
            sqlite3_bind_text(st, i, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            return;
        }
        case MDB_BINARY:
            sqlite3_bind_blob(st, i, p, size, SQLITE_TRANSIENT);
            return;
        case MDB_OLE: {
            // A value shorter than its header binds an empty blob, not NULL, as does a failed read
            // below.
            if (size < MDB_MEMO_OVERHEAD) {
                sqlite3_bind_blob(st, i, "", 0, SQLITE_STATIC);
                return;
            }
            // The library reads the value's header from the bound buffer and then writes each
            // chunk (at most one page) into it.
            m_oleChunk.resize(2 * MDB_PGSIZE);
            std::memcpy(m_oleChunk.data(), p, MDB_MEMO_OVERHEAD);
            // The column's own bind buffer is swapped for m_oleChunk during the read and put back
            // afterwards.
            void *savedBind = col->bind_ptr;
            col->bind_ptr = m_oleChunk.data();
            col->cur_value_start = start;
            col->cur_value_len = size;
            size_t len = 0;
            void *data = mdb_ole_read_full(m_mdb, col, &len);
            col->bind_ptr = savedBind;
            if (!data) {
                sqlite3_bind_blob(st, i, "", 0, SQLITE_STATIC);
                return;
            }
            // SQLITE_TRANSIENT makes SQLite keep its own copy, so the library's buffer can be
            // freed right away.
            sqlite3_bind_blob64(st, i, data, len, SQLITE_TRANSIENT);
            free(data);
            return;
        }
        case MDB_MEMO: {
            need(4);
            // The library writes a memo into a buffer of its bind size: make it large enough for
            // this value in UTF-8 so nothing is cut off.
            const quint32 len = quint32(le(p, 4)) & 0x3fffffffu;
            // A length no memo of a sound file reaches would only make the library ask for gigabytes.
            if (len > kMaxMemoBytes)
                throw DbError(damaged(m_path, QStringLiteral("表 %1 的备注字段").arg(t.name)));
            // Up to three UTF-8 bytes for each stored unit, plus some slack, and never below
            // MDB_BIND_SIZE. Example: len 1000 asks for 3064 bytes.
            mdb_set_bind_size(m_mdb, std::max<size_t>(MDB_BIND_SIZE, size_t(len) * 3 + 64));
            GText s(mdb_col_to_string(m_mdb, m_mdb->pg_buf, start, MDB_MEMO, size));
            bindText(st, i, s.get());
            return;
        }
        case MDB_REPID: {
            need(16);
            // A 16-byte replication id bound as its text form.
            GText s(mdb_uuid_to_string(m_mdb->pg_buf, start));
            bindText(st, i, s.get());
            return;
        }
        case MDB_NUMERIC: {
            need(17);
            // Formatted using the column's scale and precision, and bound as text.
            GText s(mdb_numeric_to_string(m_mdb, start, col->col_scale, col->col_prec));
            bindText(st, i, s.get());
            return;
        }
        default: {   // text
            // The same sizing rule as for a memo, but based on the field's size on the page.
            mdb_set_bind_size(m_mdb, std::max<size_t>(MDB_BIND_SIZE, size_t(size) * 3 + 64));
            GText s(mdb_col_to_string(m_mdb, m_mdb->pg_buf, start, col->col_type, size));
            bindText(st, i, s.get());
            return;
        }
        }
    }

    QString m_path;
    MdbHandle *m_mdb;
    sqlite3 *m_copy;
    FileIdentity m_file;
    std::unique_ptr<Driver> m_inner;
    // Keys are lower-case names; the original spelling is kept in JetTable::name.
    QHash<QString, JetTable> m_tables;   // by lower-case name
    QStringList m_order;                 // catalogue order
    // Filled by authorize while prepareFor checks a statement, and cleared when each call starts.
    QSet<QString> m_reads;               // tables the statement being checked reads
    // Reused for every OLE value so the buffer is not reallocated for each row.
    std::vector<unsigned char> m_oleChunk;
    bool m_filling = false;
    bool m_denied = false;
};

} // namespace

bool isJetFile(const QString &path) {
    QFile f(path);
    // An empty path or a file that cannot be opened is simply not a Jet file.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(20);
    // Bytes 4 to 19 must equal one of the two 16-byte signatures, including their trailing NUL.
    return head.size() == 20
           && (head.mid(4, 16) == QByteArray("Standard Jet DB\0", 16)
               || head.mid(4, 16) == QByteArray("Standard ACE DB\0", 16));
}

std::unique_ptr<Driver> openJetDriver(const Route &route) {
    // Made absolute, so the same path is used for the checks, the identity and the messages.
    const QString path = QFileInfo(route.path).absoluteFilePath();
    {
        QFile f(path);
        // Checked first so that an unreadable or very short file gets its own message before
        // mdbtools sees it.
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("无法读取文件 %1：%2").arg(nativePath(path), f.errorString()));
        // Shorter than the header page of the smallest page size.
        if (f.size() < 2048)
            throw DbError(damaged(path, QStringLiteral("文件头")));
    }
    const QByteArray name = QFile::encodeName(path);
    MdbHandle *mdb = mdb_open(name.constData(), MDB_NOFLAGS);   // read-only
    if (!mdb)
        throw DbError(damaged(path, QStringLiteral("文件头")));
    sqlite3 *copy = nullptr;
    // An empty name gives a private temporary database that SQLite deletes when it is closed.
    if (sqlite3_open_v2("", &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString err = copy ? QString::fromUtf8(sqlite3_errmsg(copy)) : QStringLiteral("out of memory");
        sqlite3_close_v2(copy);
        // Both handles are released here because no driver owns them yet.
        mdb_close(mdb);
        throw DbError(err);
    }
    // Extended result codes give more detailed error codes on the copy.
    sqlite3_extended_result_codes(copy, 1);
    auto drv = std::make_unique<JetDriver>(path, mdb, copy);
    // From here on the driver owns both handles; if load throws, drv's destructor closes them.
    drv->load();
    return drv;
}

} // namespace db
