/*
 * Serves the single-file database through the SQLite C library, as a Driver with Cursors.
 * SqliteDriver owns an open sqlite3 handle; query and execute both go through run. run prepares
 * and steps each statement of a text in turn and hands the first one with columns to a
 * SqliteCursor, which owns that prepared statement and streams its remaining rows. Values come
 * back as text: NULL as nullopt, integers and reals as number text, blobs as upper-case hex.
 * Catalogue questions (tables, keys, table facts) are answered by queries along the same path.
 * Transactions are plain BEGIN, COMMIT and ROLLBACK statements.
 */
#include "data/SqliteDriver.h"
#include "data/ConnectionPool.h"
#include "data/NumberText.h"
#include "file/SingleFileDb.h"
#include "file/private/SingleFileHandle.h"

#include <QLocale>
#include <algorithm>
#include <sqlite3.h>

namespace db {

namespace {

QString errorText(sqlite3 *db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// The message and extended code are read from the connection's latest failure, so this must be
// called right after the failing call.
[[noreturn]] void fail(sqlite3 *db) { throw DbError(errorText(db), {}, sqlite3_extended_errcode(db)); }

QString realText(double d) { return numberText(d); }

// Semicolons count as space here, so a tail of ";" and blanks after the last statement ends the
// loop in run.
bool onlySpace(const char *p) {
    for (; *p; ++p)
        if (!(*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v' || *p == ';'))
            return false;
    return true;
}

// "0", "-12", "345": the text a number of the database reads back as the same text.
bool isCanonicalInteger(const QString &s) {
    // At most 18 digits after an optional minus, so toLongLong cannot overflow. A leading zero is
    // allowed only for "0" itself, so "007" and "-0" stay text. "-12" passes, while "12.0", "+5"
    // and "" fail.
    const int n = int(s.size());
    int i = s.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (n == i || n - i > 18)
        return false;
    if (s[i] == QLatin1Char('0'))
        return n == 1;
    for (; i < n; ++i)
        if (s[i] < QLatin1Char('0') || s[i] > QLatin1Char('9'))
            return false;
    return true;
}

// The values must match the statement's parameter count exactly. Parameters are numbered from 1,
// so value i binds to i + 1.
void bind(sqlite3 *db, sqlite3_stmt *st, const Row &params) {
    const int n = sqlite3_bind_parameter_count(st);
    if (n != params.size())
        throw DbError(QStringLiteral("语句有 %1 个参数，却给出了 %2 个值。").arg(n).arg(params.size()));
    for (int i = 0; i < n; ++i) {
        int rc;
        if (!params[i]) {
            rc = sqlite3_bind_null(st, i + 1);
        } else if (isCanonicalInteger(*params[i])) {
            // So that an untyped column gets a number, as a literal would give it.
            rc = sqlite3_bind_int64(st, i + 1, params[i]->toLongLong());
        } else {
            const QByteArray v = params[i]->toUtf8();
            // SQLITE_TRANSIENT makes the engine copy the bytes, since v is destroyed at the end of
            // the iteration.
            rc = sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            fail(db);
    }
}

// run has already taken the first step, so the first next() only reports that step's outcome;
// every later next() steps once. The cursor finalizes its statement when destroyed.
class SqliteCursor : public Cursor {
public:
    // st has been stepped once: rc is that step's result (SQLITE_ROW or SQLITE_DONE).
    SqliteCursor(sqlite3 *db, sqlite3_stmt *st, int firstRc) : m_db(db), m_st(st) {
        m_cols = sqlite3_column_count(st);
        m_names.reserve(m_cols);
        for (int i = 0; i < m_cols; ++i)
            m_names.append(QString::fromUtf8(sqlite3_column_name(st, i)));
        m_done = firstRc != SQLITE_ROW;
    }
    ~SqliteCursor() override { sqlite3_finalize(m_st); }

    int columnCount() const override { return m_cols; }
    QString columnName(int i) const override { return m_names.value(i); }
    // By the declared type, with the engine's affinity rules.
    ColumnKind columnKind(int i) const override {
        // An expression column has no declared type and falls to Other. INT is tested first, as in
        // the engine's affinity rules, so "BIGINT" is Integer and "FLOATING POINT" is Integer too.
        const QString t = QString::fromUtf8(sqlite3_column_decltype(m_st, i)).toUpper();
        if (t.contains(QLatin1String("INT")))
            return ColumnKind::Integer;
        if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
            return ColumnKind::Text;
        if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("BINARY")) || t.contains(QLatin1String("IMAGE")))
            return ColumnKind::Binary;
        if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
            return ColumnKind::Real;
        return ColumnKind::Other;
    }

    bool next() override {
        if (!m_started) {
            m_started = true;
            m_onRow = !m_done;
            return m_onRow;
        }
        if (m_done) {
            m_onRow = false;
            return false;
        }
        // A step error marks the cursor done before raising, so a later next() returns false
        // instead of stepping again.
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return m_onRow = true;
        m_done = true;
        m_onRow = false;
        if (rc != SQLITE_DONE)
            fail(m_db);
        return false;
    }

    Value value(int i) override {
        if (!m_onRow || i < 0 || i >= m_cols)
            throw DbError(QStringLiteral("没有当前记录，或者第 %1 列不存在。").arg(i));
        // The value is read by its storage type in the current row, not by the declared type, so
        // one column can give both numbers and text.
        switch (sqlite3_column_type(m_st, i)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_INTEGER:
            return QString::number(sqlite3_column_int64(m_st, i));
        case SQLITE_FLOAT:
            return realText(sqlite3_column_double(m_st, i));
        case SQLITE_BLOB: {
            const void *p = sqlite3_column_blob(m_st, i);
            const int n = sqlite3_column_bytes(m_st, i);
            // A blob becomes upper-case hex, two characters per byte; an empty blob gives an empty
            // text, not NULL.
            return QString::fromLatin1(QByteArray::fromRawData(static_cast<const char *>(p), n).toHex().toUpper());
        }
        default: {
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_st, i));
            // The length is read after the text pointer and counts the UTF-8 bytes, so embedded
            // NUL characters are kept.
            return QString::fromUtf8(p, sqlite3_column_bytes(m_st, i));
        }
        }
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_st;
    int m_cols = 0;
    QStringList m_names;
    bool m_started = false, m_done = false, m_onRow = false;
};

class SqliteDriver : public Driver, public Poolable {
public:
    SqliteDriver(sqlite3 *db, const QString &path) : m_db(db), m_path(path), m_file(FileIdentity::of(path)) {}
    ~SqliteDriver() override { sqlite3_close_v2(m_db); }

    bool reusable() override {
        // A pooled connection is handed out again only when no transaction is open and every
        // prepared statement has been finalized, open cursors included.
        return sqlite3_get_autocommit(m_db) && sqlite3_next_stmt(m_db, nullptr) == nullptr;
    }
    // Compares the file now at the path with the one seen when the driver was made, so a replaced
    // file is noticed.
    bool stillSound() override { return FileIdentity::of(m_path) == m_file; }

    Dialect dialect() const override { return Dialect::SingleFile; }

    DbmsInfo dbms() const override {
        DbmsInfo i;
        i.name = QStringLiteral("SQLite");
        i.version = QString::fromLatin1(sqlite3_libversion());
        i.major = majorVersionOf(i.version);
        return i;
    }

    // Preparing compiles the statement and names its columns; nothing runs.
    QStringList describe(const QString &sql) override {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *st = nullptr;
        // Only the first statement of the text is compiled. A text of only comments or spaces
        // gives no statement and so no names.
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
            fail(m_db);
        QStringList names;
        if (st) {
            for (int i = 0, n = sqlite3_column_count(st); i < n; ++i)
                names.append(QString::fromUtf8(sqlite3_column_name(st, i)));
            sqlite3_finalize(st);
        }
        return names;
    }

    // Every statement of the text runs. The first one with columns is the result and streams;
    // the others run to their end. Parameters belong to the first statement.
    std::unique_ptr<Cursor> query(const QString &sql, const Row &params) override {
        return run(sql, params, true);
    }

    qint64 execute(const QString &sql, const Row &params) override {
        // Comparing the connection's total changes tells whether this run changed anything. When
        // it did not, 0 is reported instead of a count left over from an earlier statement;
        // otherwise the count is the last statement's.
        const qint64 before = sqlite3_total_changes64(m_db);
        run(sql, params, false);
        return sqlite3_total_changes64(m_db) == before ? 0 : sqlite3_changes64(m_db);
    }

    QList<TableInfo> tables() override {
        QList<TableInfo> out;
        auto c = query(QStringLiteral("select name, type from sqlite_master where type in ('table','view') order by rowid"), {});
        while (c->next()) {
            TableInfo t;
            t.name = c->value(0).value_or(QString());
            const QString type = c->value(1).value_or(QString());
            // A system name reported by sfdb overrides the stored type; views are listed with
            // tables.
            if (sfdb::isSystemTableName(t.name))
                t.type = QStringLiteral("SYSTEM TABLE");
            else
                t.type = type == QLatin1String("view") ? QStringLiteral("VIEW") : QStringLiteral("TABLE");
            out.append(t);
        }
        return out;
    }

    // SQLite reads [name] as an identifier but has no escape inside brackets; a name holding "]"
    // is quoted the standard way.
    QString quoteIdentifier(const QString &name) const override {
        // "a b" gives [a b], and a]b gives "a]b". A double quote inside the name is doubled, so
        // a"]b gives "a""]b".
        if (!name.contains(QLatin1Char(']')))
            return QLatin1Char('[') + name + QLatin1Char(']');
        QString n = name;
        n.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + n + QLatin1Char('"');
    }

    // The engine's own keyword list (it quotes more than it reserves, which does no harm).
    const QSet<QString> &keywords() const override {
        // Built once on first use, in upper case, and shared by every driver.
        static const QSet<QString> words = [] {
            QSet<QString> out;
            const int n = sqlite3_keyword_count();
            for (int i = 0; i < n; ++i) {
                const char *z = nullptr;
                int len = 0;
                if (sqlite3_keyword_name(i, &z, &len) == SQLITE_OK)
                    out.insert(QString::fromLatin1(z, len).toUpper());
            }
            return out;
        }();
        return words;
    }

    QStringList primaryKey(const QString &table) override {
        QList<QPair<int, QString>> keys;
        auto c = query(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)), {});
        while (c->next()) {
            // pk is the column's position in the primary key, 0 for none. Sorting by it gives key
            // order, so (2, b) and (1, a) give a, b.
            const int pk = c->value(5).value_or(QStringLiteral("0")).toInt();
            if (pk > 0)
                keys.append({pk, c->value(1).value_or(QString())});
        }
        std::sort(keys.begin(), keys.end());
        QStringList out;
        for (const auto &k : keys)
            out.append(k.second);
        return out;
    }

    // One statement for both: this runs on every open, and each statement is a prepare and a
    // catalogue read. Always one row at least, so an unknown name still answers "no table".
    std::optional<TableFacts> tableFacts(const QString &table) override {
        TableFacts f;
        QList<QPair<int, QString>> keys;
        auto c = query(QStringLiteral(
                           "select (select type from sqlite_master where name = ?1 collate nocase), p.name, p.pk"
                           " from (select 1) left join pragma_table_info(?1) p"),
                       {table});
        while (c->next()) {
            // rowidTable is true only when the schema lists the name, compared without case, as a
            // table.
            f.rowidTable = c->value(0) == QStringLiteral("table");
            const int pk = c->value(2).value_or(QStringLiteral("0")).toInt();
            if (pk > 0)
                keys.append({pk, c->value(1).value_or(QString())});
        }
        std::sort(keys.begin(), keys.end());
        for (const auto &k : keys)
            f.key.append(k.second);
        return f;
    }

    void begin() override { execute(QStringLiteral("BEGIN"), {}); }
    void commit() override {
        try {
            execute(QStringLiteral("COMMIT"), {});
        } catch (const DbError &) {
            // A refused commit (a deferred constraint, say) leaves the transaction open: end it,
            // so that the connection is back in auto-commit and holds no lock.
            if (!sqlite3_get_autocommit(m_db))
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    void rollback() override {
        // Nothing happens when no transaction is open, for example after commit has already rolled
        // one back.
        if (!sqlite3_get_autocommit(m_db))
            execute(QStringLiteral("ROLLBACK"), {});
    }

private:
    std::unique_ptr<Cursor> run(const QString &sql, const Row &params, bool keepRowSet) {
        noteStatement(sql);
        const QByteArray text = sql.toUtf8();
        const char *p = text.constData();
        std::unique_ptr<Cursor> result;
        for (bool first = true;; first = false) {
            sqlite3_stmt *st = nullptr;
            const char *tail = nullptr;
            // A length of -1 reads up to the terminating NUL. tail is set past the first
            // statement, so each pass compiles the next one.
            if (sqlite3_prepare_v2(m_db, p, -1, &st, &tail) != SQLITE_OK)
                fail(m_db);
            if (!st) {                       // only comments or spaces were left
                if (first)
                    throw DbError(QStringLiteral("语句为空。"));
                break;
            }
            try {
                // Parameters bind to the first statement only, and a later statement with
                // parameters is refused. Either failure finalizes st before the error leaves.
                if (first)
                    bind(m_db, st, params);
                else if (sqlite3_bind_parameter_count(st) > 0)
                    throw DbError(QStringLiteral("只有第一条语句可以带参数。"));
            } catch (...) {
                sqlite3_finalize(st);
                throw;
            }
            int rc = sqlite3_step(st);
            // Only the first statement with columns becomes the result, and only for query. Every
            // other statement, later selects included, is stepped to its end here.
            const bool isResult = keepRowSet && !result && sqlite3_column_count(st) > 0;
            if (!isResult) {
                while (rc == SQLITE_ROW)
                    rc = sqlite3_step(st);
            }
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                // The message and code are read before finalize, which may change the connection's
                // error state.
                const QString msg = errorText(m_db);
                const int code = sqlite3_extended_errcode(m_db);
                sqlite3_finalize(st);
                throw DbError(msg, {}, code);
            }
            // The cursor takes st with its first step's result. Later statements of the text then
            // run in full before the caller reads past the result's first row.
            if (isResult)
                result = std::make_unique<SqliteCursor>(m_db, st, rc);
            else
                sqlite3_finalize(st);
            if (!tail || onlySpace(tail))
                break;
            p = tail;
        }
        // When no statement had columns, as with execute or a query of writes only, the caller
        // gets a cursor with no columns.
        return result ? std::move(result) : emptyCursor();
    }

    // A cursor of no columns: the statements before it have already run.
    static std::unique_ptr<Cursor> emptyCursor() {
        struct Empty : Cursor {
            int columnCount() const override { return 0; }
            QString columnName(int) const override { return {}; }
            bool next() override { return false; }
            Value value(int) override { throw DbError(QStringLiteral("没有当前记录。")); }
        };
        return std::make_unique<Empty>();
    }

    sqlite3 *m_db;
    QString m_path;
    FileIdentity m_file;
};

} // namespace

std::unique_ptr<Driver> openSqliteDriver(const Route &route) {
    // The handle from sfdb::open passes to the driver, whose destructor closes it.
    return std::make_unique<SqliteDriver>(sfdb::open(route.path, route.password), route.path);
}

// The driver takes ownership of a handle opened elsewhere and closes it when destroyed.
std::unique_ptr<Driver> sqliteDriverOver(sqlite3 *db) { return std::make_unique<SqliteDriver>(db, QString()); }

} // namespace db
