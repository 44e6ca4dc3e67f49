#include "data/OdbcDriver.h"
#include "data/ConnectionPool.h"
#include "data/NumberText.h"
#include "data/SqlShape.h"
#include <atomic>
#include <charconv>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <tuple>
#include <vector>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC's SQLWCHAR must be UTF-16");

namespace db {

namespace {

constexpr SQLULEN kLoginTimeoutSeconds = 15;
constexpr qsizetype kChunkChars = 4096;   // long values are read in pieces of this size

std::atomic<bool> oneStatementForced{false};

QString fromW(const SQLWCHAR *s, qsizetype n) {
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(s), n);
}

// Text of a null-terminated buffer of capacity characters. The terminator decides, not the length
// the driver reports: SQLite's gives names' lengths in UTF-8 bytes, MariaDB's miscounts some CJK.
QString fromWz(const SQLWCHAR *s, qsizetype capacity) {
    qsizetype n = 0;
    while (n < capacity && s[n] != 0)
        ++n;
    return fromW(s, n);
}

SQLWCHAR *toW(const QString &s) {
    return reinterpret_cast<SQLWCHAR *>(const_cast<char16_t *>(reinterpret_cast<const char16_t *>(s.utf16())));
}

// Every diagnostic record of a handle. The description is the driver's own text: all messages,
// one per line; SQLSTATE and native code are the first record's.
DbError diagnostics(SQLSMALLINT type, SQLHANDLE handle, const char *what, SQLRETURN rc) {
    QList<DiagRecord> records;
    if (handle) {
        for (SQLSMALLINT i = 1;; ++i) {
            SQLWCHAR state[6] = {};
            SQLINTEGER native = 0;
            std::vector<SQLWCHAR> msg(1024);
            SQLSMALLINT len = 0;
            SQLRETURN r = SQLGetDiagRecW(type, handle, i, state, &native, msg.data(),
                                         SQLSMALLINT(msg.size()), &len);
            if (r == SQL_SUCCESS_WITH_INFO && len >= SQLSMALLINT(msg.size())) {
                msg.resize(size_t(len) + 1);
                r = SQLGetDiagRecW(type, handle, i, state, &native, msg.data(),
                                   SQLSMALLINT(msg.size()), &len);
            }
            if (!SQL_SUCCEEDED(r))
                break;
            DiagRecord d;
            d.sqlState = fromW(state, 5);
            d.nativeError = int(native);
            d.message = fromWz(msg.data(), qsizetype(msg.size()) - 1);
            records.append(d);
        }
    }
    if (records.isEmpty()) {
        const QString why = rc == SQL_INVALID_HANDLE ? QStringLiteral("无效句柄")
                                                     : QStringLiteral("返回码 %1").arg(rc);
        return DbError(QStringLiteral("ODBC 调用 %1 失败（%2）").arg(QLatin1String(what), why));
    }
    QStringList lines;
    for (const auto &r : records)
        if (!lines.contains(r.message))
            lines << r.message;
    return DbError(lines.join(u'\n'), records.first().sqlState, records.first().nativeError, records);
}

// The one way an ODBC function is called: a failure becomes DbError with the handle's diagnostics.
// SQL_NO_DATA is an answer, not a failure, and is returned to the caller.
template <typename Fn, typename... Args>
SQLRETURN odbcCall(const char *what, SQLSMALLINT type, SQLHANDLE handle, Fn fn, Args... args) {
    const SQLRETURN rc = fn(args...);
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA)
        return rc;
    throw diagnostics(type, handle, what, rc);
}

#define ODBC_ENV(h, fn, ...) odbcCall(#fn, SQL_HANDLE_ENV, h, fn, __VA_ARGS__)
#define ODBC_DBC(h, fn, ...) odbcCall(#fn, SQL_HANDLE_DBC, h, fn, __VA_ARGS__)
#define ODBC_STMT(h, fn, ...) odbcCall(#fn, SQL_HANDLE_STMT, h, fn, __VA_ARGS__)

QString shortest(double d) { return numberText(d); }
QString shortest(float f) { return numberText(f); }

QString two(int v) { return QString::number(v).rightJustified(2, u'0'); }

QString isoDate(int y, int m, int d) {
    return QString::number(y).rightJustified(4, u'0') + u'-' + two(m) + u'-' + two(d);
}

QString isoTime(int h, int m, int s, SQLUINTEGER fractionNs = 0) {
    QString t = two(h) + u':' + two(m) + u':' + two(s);
    if (fractionNs) {
        QString f = QString::number(fractionNs).rightJustified(9, u'0');
        while (f.endsWith(u'0'))
            f.chop(1);
        t += u'.' + f;
    }
    return t;
}

struct Column {
    QString name;
    SQLSMALLINT type = SQL_UNKNOWN_TYPE;
};

// Names and SQL types of a statement's n result columns; names of any length.
QList<Column> describeColumns(SQLHSTMT s, SQLSMALLINT n) {
    QList<Column> columns;
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(n); ++i) {
        std::vector<SQLWCHAR> name(256);
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        ODBC_STMT(s, SQLDescribeColW, s, i, name.data(), SQLSMALLINT(name.size()), &nameLen, &type, &size,
                  &digits, &nullable);
        if (nameLen >= SQLSMALLINT(name.size())) {
            name.resize(size_t(nameLen) + 1);
            ODBC_STMT(s, SQLDescribeColW, s, i, name.data(), SQLSMALLINT(name.size()), &nameLen, &type, &size,
                      &digits, &nullable);
        }
        columns.append({fromWz(name.data(), qsizetype(name.size()) - 1), type});
    }
    return columns;
}

// Binds params as text (NULL for nullopt). The storage lives until the statement has run.
// utf8: as UTF-8 bytes (SQL_C_CHAR) for drivers whose wide conversion cannot be trusted.
struct BoundParams {
    Row values;
    std::vector<QByteArray> bytes;
    std::vector<SQLLEN> indicators;

    void bind(SQLHSTMT stmt, const Row &params, bool utf8) {
        values = params;
        bytes.assign(size_t(values.size()), QByteArray());
        indicators.assign(size_t(values.size()), 0);
        for (qsizetype i = 0; i < values.size(); ++i) {
            Value &v = values[i];
            SQLLEN &ind = indicators[size_t(i)];
            const auto number = SQLUSMALLINT(i + 1);
            if (!v) {
                ind = SQL_NULL_DATA;
                ODBC_STMT(stmt, SQLBindParameter, stmt, number, SQLSMALLINT(SQL_PARAM_INPUT),
                          SQLSMALLINT(utf8 ? SQL_C_CHAR : SQL_C_WCHAR),
                          SQLSMALLINT(utf8 ? SQL_VARCHAR : SQL_WVARCHAR), SQLULEN(1), SQLSMALLINT(0),
                          SQLPOINTER(nullptr), SQLLEN(0), &ind);
                continue;
            }
            if (utf8) {
                QByteArray &b = bytes[size_t(i)];
                b = v->toUtf8();
                ind = SQLLEN(b.size());
                ODBC_STMT(stmt, SQLBindParameter, stmt, number, SQLSMALLINT(SQL_PARAM_INPUT),
                          SQLSMALLINT(SQL_C_CHAR),
                          SQLSMALLINT(b.size() > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR),
                          SQLULEN(qMax<qsizetype>(b.size(), 1)), SQLSMALLINT(0), SQLPOINTER(b.data()),
                          SQLLEN(b.size() + 1), &ind);
                continue;
            }
            v->detach();
            const qsizetype chars = v->size();
            ind = SQLLEN(chars * sizeof(SQLWCHAR));
            ODBC_STMT(stmt, SQLBindParameter, stmt, number, SQLSMALLINT(SQL_PARAM_INPUT),
                      SQLSMALLINT(SQL_C_WCHAR),
                      SQLSMALLINT(chars > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR),
                      SQLULEN(qMax<qsizetype>(chars, 1)), SQLSMALLINT(0), SQLPOINTER(toW(*v)),
                      SQLLEN((chars + 1) * sizeof(SQLWCHAR)), &ind);
        }
    }
};

class OdbcDriver;

class OdbcCursor : public Cursor {
public:
    OdbcCursor(OdbcDriver *driver, SQLHSTMT stmt, QList<Column> columns, bool utf8);
    ~OdbcCursor() override;

    int columnCount() const override { return int(m_columns.size()); }
    QString columnName(int i) const override {
        return i >= 0 && i < m_columns.size() ? m_columns[i].name : QString();
    }
    bool next() override;
    Value value(int i) override;
    ColumnKind columnKind(int i) const override {
        switch (i >= 0 && i < m_columns.size() ? m_columns[i].type : SQL_UNKNOWN_TYPE) {
        case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT: case SQL_BIT:
            return ColumnKind::Integer;
        case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE:
            return ColumnKind::Real;
        case SQL_CHAR: case SQL_VARCHAR: case SQL_LONGVARCHAR: case SQL_WCHAR: case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
            return ColumnKind::Text;
        case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
            return ColumnKind::Binary;
        default:
            return ColumnKind::Other;
        }
    }

    bool isStreaming() const { return m_stmt != SQL_NULL_HSTMT; }
    // The text may give further result sets after this one (a batch, a procedure call).
    bool mayGiveMoreResults() const { return m_moreResults; }
    void setMayGiveMoreResults() { m_moreResults = true; }
    // Reads the rest of the result into memory and frees the statement, so that the connection
    // can run another statement (drivers with one active statement per connection).
    void drain();
    // The connection is going away: the statement is freed; reading on is an error.
    void invalidate();

private:
    Row readRow();
    void skipRemainingResults();
    Value readText(SQLUSMALLINT col);
    Value readUtf8(SQLUSMALLINT col);
    Value readBinary(SQLUSMALLINT col);
    void finish();

    OdbcDriver *m_driver;
    SQLHSTMT m_stmt;
    QList<Column> m_columns;
    Row m_row;
    bool m_onRow = false;
    bool m_drained = false;
    bool m_invalid = false;
    QList<Row> m_rest;   // only after drain()
    std::optional<DbError> m_restError;   // a later statement's failure, given after m_rest
    std::vector<SQLWCHAR> m_buf;
    bool m_utf8 = false;   // text read as UTF-8 bytes (see BoundParams)
    bool m_moreResults = false;
};

class OdbcDriver : public Driver, public Poolable {
public:
    explicit OdbcDriver(const Route &route);
    ~OdbcDriver() override;

    Dialect dialect() const override { return m_dialect; }
    DbmsInfo dbms() const override { return m_dbms; }
    QStringList describe(const QString &sql) override;
    std::unique_ptr<Cursor> query(const QString &sql, const Row &params) override;
    qint64 execute(const QString &sql, const Row &params) override;
    QList<TableInfo> tables() override;
    QStringList primaryKey(const QString &table) override;
    QString quoteIdentifier(const QString &name) const override;
    const QSet<QString> &keywords() const override { return m_keywords; }
    void begin() override;
    void commit() override;
    void rollback() override;

    void forget(OdbcCursor *c) { m_live.removeOne(c); }

    // Poolable
    bool reusable() override {
        if (!m_live.isEmpty())
            return false;
        SQLULEN autocommit = SQL_AUTOCOMMIT_OFF;
        try {
            ODBC_DBC(m_dbc, SQLGetConnectAttrW, m_dbc, SQLINTEGER(SQL_ATTR_AUTOCOMMIT), SQLPOINTER(&autocommit),
                     SQLINTEGER(sizeof autocommit), static_cast<SQLINTEGER *>(nullptr));
        } catch (const DbError &) {
            return false;
        }
        return autocommit == SQL_AUTOCOMMIT_ON;
    }

    bool stillSound() override {
        SQLUINTEGER dead = SQL_CD_TRUE;
        try {
            ODBC_DBC(m_dbc, SQLGetConnectAttrW, m_dbc, SQLINTEGER(SQL_ATTR_CONNECTION_DEAD), SQLPOINTER(&dead),
                     SQLINTEGER(sizeof dead), static_cast<SQLINTEGER *>(nullptr));
        } catch (const DbError &) {
            return false;
        }
        return dead == SQL_CD_FALSE;
    }

private:
    SQLHSTMT newStatement();
    SQLHSTMT run(const QString &sql, const Row &params, BoundParams &bound, bool *severalResults = nullptr);
    void freeStatement(SQLHSTMT s);
    QString currentCatalog();
    std::optional<QStringList> serverPrimaryKey(const QString &table);
    QString infoText(SQLUSMALLINT what);
    void endTransaction(SQLSMALLINT completion);

    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_connected = false;
    Dialect m_dialect = Dialect::Generic;
    DbmsInfo m_dbms;
    QString m_quote;
    QSet<QString> m_keywords;
    bool m_oneActiveStatement = false;
    bool m_utf8Text = false;
    QList<OdbcCursor *> m_live;
};

// ---- cursor -------------------------------------------------------------------------------------

OdbcCursor::OdbcCursor(OdbcDriver *driver, SQLHSTMT stmt, QList<Column> columns, bool utf8)
    : m_driver(driver), m_stmt(stmt), m_columns(std::move(columns)), m_utf8(utf8) {}

OdbcCursor::~OdbcCursor() {
    if (m_stmt)
        SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
    if (m_driver)
        m_driver->forget(this);
}

void OdbcCursor::finish() {
    if (m_stmt) {
        SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        m_stmt = SQL_NULL_HSTMT;
    }
    if (m_driver) {
        m_driver->forget(this);
        m_driver = nullptr;
    }
}

bool OdbcCursor::next() {
    if (m_invalid)
        throw DbError(QStringLiteral("该结果的记录尚未读完，它所属的连接已经关闭。"));
    m_onRow = false;
    if (m_drained) {
        if (m_rest.isEmpty()) {
            if (m_restError) {
                const DbError e = *m_restError;
                m_restError.reset();
                throw e;
            }
            return false;
        }
        m_row = m_rest.takeFirst();
        m_onRow = true;
        return true;
    }
    if (!m_stmt)
        return false;
    const SQLRETURN rc = ODBC_STMT(m_stmt, SQLFetch, m_stmt);
    if (rc == SQL_NO_DATA) {
        try {
            skipRemainingResults();
        } catch (...) {
            finish();
            throw;
        }
        finish();
        return false;
    }
    m_row = readRow();
    m_onRow = true;
    return true;
}

Value OdbcCursor::value(int i) {
    if (!m_onRow)
        throw DbError(QStringLiteral("没有当前记录。"));
    if (i < 0 || i >= m_row.size())
        throw DbError(QStringLiteral("第 %1 列超出范围（结果只有 %2 列）。")
                          .arg(i)
                          .arg(m_row.size()));
    return m_row[i];
}

void OdbcCursor::drain() {
    if (!m_stmt || m_drained)
        return;
    while (ODBC_STMT(m_stmt, SQLFetch, m_stmt) != SQL_NO_DATA)
        m_rest.append(readRow());
    try {
        skipRemainingResults();
    } catch (const DbError &e) {
        m_restError = e;   // the reader of these rows is told, not the statement that drained them
    }
    m_drained = true;
    finish();
}

// The statements of a batch after the one whose rows were read (a procedure's later steps) have
// run too; a failure among them is the failure of the whole text, never passed over.
void OdbcCursor::skipRemainingResults() {
    while (ODBC_STMT(m_stmt, SQLMoreResults, m_stmt) != SQL_NO_DATA) {
    }
}

void OdbcCursor::invalidate() {
    if (m_stmt) {
        SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        m_stmt = SQL_NULL_HSTMT;
        m_invalid = true;
    }
    m_driver = nullptr;
}

// All columns at once, in order: many drivers allow SQLGetData only in ascending column order.
Row OdbcCursor::readRow() {
    Row row;
    row.reserve(m_columns.size());
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const auto col = SQLUSMALLINT(i + 1);
        SQLLEN ind = 0;
        switch (m_columns[i].type) {
        case SQL_REAL: {
            float f = 0;
            ODBC_STMT(m_stmt, SQLGetData, m_stmt, col, SQLSMALLINT(SQL_C_FLOAT), SQLPOINTER(&f), SQLLEN(sizeof f), &ind);
            row.append(ind == SQL_NULL_DATA ? Value() : Value(shortest(f)));
            break;
        }
        case SQL_FLOAT:
        case SQL_DOUBLE: {
            double d = 0;
            ODBC_STMT(m_stmt, SQLGetData, m_stmt, col, SQLSMALLINT(SQL_C_DOUBLE), SQLPOINTER(&d), SQLLEN(sizeof d), &ind);
            row.append(ind == SQL_NULL_DATA ? Value() : Value(shortest(d)));
            break;
        }
        case SQL_TYPE_DATE:
        case SQL_DATE: {
            SQL_DATE_STRUCT d{};
            ODBC_STMT(m_stmt, SQLGetData, m_stmt, col, SQLSMALLINT(SQL_C_TYPE_DATE), SQLPOINTER(&d), SQLLEN(sizeof d), &ind);
            row.append(ind == SQL_NULL_DATA ? Value() : Value(isoDate(d.year, d.month, d.day)));
            break;
        }
        case SQL_TYPE_TIME:
        case SQL_TIME: {
            SQL_TIME_STRUCT t{};
            ODBC_STMT(m_stmt, SQLGetData, m_stmt, col, SQLSMALLINT(SQL_C_TYPE_TIME), SQLPOINTER(&t), SQLLEN(sizeof t), &ind);
            row.append(ind == SQL_NULL_DATA ? Value() : Value(isoTime(t.hour, t.minute, t.second)));
            break;
        }
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP: {
            SQL_TIMESTAMP_STRUCT t{};
            ODBC_STMT(m_stmt, SQLGetData, m_stmt, col, SQLSMALLINT(SQL_C_TYPE_TIMESTAMP), SQLPOINTER(&t), SQLLEN(sizeof t), &ind);
            row.append(ind == SQL_NULL_DATA
                           ? Value()
                           : Value(isoDate(t.year, t.month, t.day) + u' ' +
                                   isoTime(t.hour, t.minute, t.second, t.fraction)));
            break;
        }
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            row.append(readBinary(col));
            break;
        default:
            row.append(readText(col));
            break;
        }
    }
    return row;
}

Value OdbcCursor::readText(SQLUSMALLINT col) {
    if (m_utf8)
        return readUtf8(col);
    m_buf.resize(size_t(kChunkChars) + 1);
    const SQLLEN bytes = SQLLEN(m_buf.size() * sizeof(SQLWCHAR));
    QString out;
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = ODBC_STMT(m_stmt, SQLGetData, m_stmt, col, SQLSMALLINT(SQL_C_WCHAR),
                                       SQLPOINTER(m_buf.data()), bytes, &ind);
        if (rc == SQL_NO_DATA)
            break;
        if (ind == SQL_NULL_DATA)
            return std::nullopt;
        // A full buffer holds kChunkChars characters and the terminator. MariaDB's driver (3.1)
        // under-reports the length of some CJK text, so the terminator is looked for past it.
        qsizetype got = kChunkChars;
        if (ind != SQL_NO_TOTAL && ind < bytes) {
            got = qsizetype(ind / SQLLEN(sizeof(SQLWCHAR)));
            while (got < kChunkChars && m_buf[size_t(got)] != 0)
                ++got;
        }
        out.append(reinterpret_cast<const QChar *>(m_buf.data()), got);
        if (rc == SQL_SUCCESS)
            break;
    }
    return out;
}

Value OdbcCursor::readUtf8(SQLUSMALLINT col) {
    // Pieces may split a character: the bytes are joined first, then decoded.
    QByteArray chunk(kChunkChars * 4 + 1, Qt::Uninitialized);
    QByteArray out;
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = ODBC_STMT(m_stmt, SQLGetData, m_stmt, col, SQLSMALLINT(SQL_C_CHAR),
                                       SQLPOINTER(chunk.data()), SQLLEN(chunk.size()), &ind);
        if (rc == SQL_NO_DATA)
            break;
        if (ind == SQL_NULL_DATA)
            return std::nullopt;
        const qsizetype got = (ind == SQL_NO_TOTAL || ind >= SQLLEN(chunk.size()))
                                  ? chunk.size() - 1
                                  : qsizetype(ind);
        out.append(chunk.constData(), got);
        if (rc == SQL_SUCCESS)
            break;
    }
    return QString::fromUtf8(out);
}

Value OdbcCursor::readBinary(SQLUSMALLINT col) {
    static const char hex[] = "0123456789ABCDEF";
    std::vector<unsigned char> buf(size_t(kChunkChars) * 2);
    QString out;
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = ODBC_STMT(m_stmt, SQLGetData, m_stmt, col, SQLSMALLINT(SQL_C_BINARY),
                                       SQLPOINTER(buf.data()), SQLLEN(buf.size()), &ind);
        if (rc == SQL_NO_DATA)
            break;
        if (ind == SQL_NULL_DATA)
            return std::nullopt;
        const size_t got = (ind == SQL_NO_TOTAL || size_t(ind) > buf.size()) ? buf.size() : size_t(ind);
        out.reserve(out.size() + qsizetype(got) * 2);
        for (size_t k = 0; k < got; ++k) {
            out += QLatin1Char(hex[buf[k] >> 4]);
            out += QLatin1Char(hex[buf[k] & 15]);
        }
        if (rc == SQL_SUCCESS)
            break;
    }
    return out;
}

// ---- driver -------------------------------------------------------------------------------------

OdbcDriver::OdbcDriver(const Route &route) {
    ODBC_ENV(SQL_NULL_HANDLE, SQLAllocHandle, SQLSMALLINT(SQL_HANDLE_ENV), SQLHANDLE(SQL_NULL_HANDLE), &m_env);
    try {
        ODBC_ENV(m_env, SQLSetEnvAttr, m_env, SQLINTEGER(SQL_ATTR_ODBC_VERSION),
                 reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQLINTEGER(0));
        ODBC_ENV(m_env, SQLAllocHandle, SQLSMALLINT(SQL_HANDLE_DBC), SQLHANDLE(m_env), &m_dbc);
        // An unreachable server fails within this time instead of blocking the window for long.
        ODBC_DBC(m_dbc, SQLSetConnectAttrW, m_dbc, SQLINTEGER(SQL_ATTR_LOGIN_TIMEOUT),
                 reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), SQLINTEGER(0));
        QString text = route.odbcString;
        SQLWCHAR outText[1024];
        SQLSMALLINT outLen = 0;
        ODBC_DBC(m_dbc, SQLDriverConnectW, m_dbc, SQLHWND(nullptr), toW(text), SQLSMALLINT(text.size()),
                 outText, SQLSMALLINT(1024), &outLen, SQLUSMALLINT(SQL_DRIVER_NOPROMPT));
        m_connected = true;

        // The database says what it is, whatever the string looked like (a data source, say).
        m_dbms.name = infoText(SQL_DBMS_NAME).trimmed();
        m_dbms.version = infoText(SQL_DBMS_VER).trimmed();
        m_dbms.major = majorVersionOf(m_dbms.version);
        m_dialect = dialectOf(m_dbms.name, route.dialect);
        m_quote = infoText(SQL_IDENTIFIER_QUOTE_CHAR).trimmed();
        // Reserved words: ODBC's own list, the driver's additions, and the server's where the
        // driver's list is known to fall short.
        for (const QString &w : QStringLiteral(SQL_ODBC_KEYWORDS).split(u',', Qt::SkipEmptyParts))
            m_keywords.insert(w.trimmed().toUpper());
        for (const QString &w : infoText(SQL_KEYWORDS).split(u',', Qt::SkipEmptyParts))
            m_keywords.insert(w.trimmed().toUpper());
        if (m_dialect == Dialect::MySql)
            m_keywords.unite(mySqlReservedWords());

        SQLUSMALLINT active = 0;
        try {
            ODBC_DBC(m_dbc, SQLGetInfoW, m_dbc, SQLUSMALLINT(SQL_MAX_CONCURRENT_ACTIVITIES),
                     SQLPOINTER(&active), SQLSMALLINT(sizeof active), static_cast<SQLSMALLINT *>(nullptr));
        } catch (const DbError &) {
        }
        m_oneActiveStatement = active == 1 || oneStatementForced;
        // MariaDB's driver streams from 3.1.17 on (NO_CACHE), and then runs one statement at a time.
        // Its conversion between UTF-16 and the server's UTF-8 miscounts characters whose low byte
        // is D8..DB (taken for surrogates: "四" U+56DB), cutting data; text goes as UTF-8 instead.
        if (m_dialect == Dialect::MySql && infoText(SQL_DRIVER_NAME).contains(QLatin1String("maodbc"))) {
            m_utf8Text = true;
            if (mariaDbDriverStreams(infoText(SQL_DRIVER_VER)))
                m_oneActiveStatement = true;
        }
    } catch (...) {
        if (m_connected)
            SQLDisconnect(m_dbc);
        if (m_dbc)
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        throw;
    }
}

OdbcDriver::~OdbcDriver() {
    for (OdbcCursor *c : std::as_const(m_live))
        c->invalidate();
    m_live.clear();
    if (m_connected)
        SQLDisconnect(m_dbc);
    if (m_dbc)
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    if (m_env)
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
}

QString OdbcDriver::infoText(SQLUSMALLINT what) {
    // Most answers are short; a long one (the keyword list) is asked again with room for all of it.
    std::vector<SQLWCHAR> buf(512, 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SQLSMALLINT len = 0;
        const SQLSMALLINT bytes = SQLSMALLINT(qMin<size_t>(buf.size() * sizeof(SQLWCHAR), 32766));
        try {
            ODBC_DBC(m_dbc, SQLGetInfoW, m_dbc, what, SQLPOINTER(buf.data()), bytes, &len);
        } catch (const DbError &) {
            return {};
        }
        if (len < 0 || size_t(len) + sizeof(SQLWCHAR) <= size_t(bytes) || attempt == 1)
            return fromWz(buf.data(), qsizetype(bytes / sizeof(SQLWCHAR)) - 1);
        buf.assign(size_t(len) / sizeof(SQLWCHAR) + 1, 0);
    }
    return {};
}

SQLHSTMT OdbcDriver::newStatement() {
    // A driver that runs one statement at a time gets the pending results read out first. So does
    // a result whose text owes further result sets: until they are read the connection is busy on
    // some drivers (MariaDB's: "Commands out of sync").
    const auto live = m_live;
    for (OdbcCursor *c : live)
        if (c->isStreaming() && (m_oneActiveStatement || c->mayGiveMoreResults()))
            c->drain();
    SQLHSTMT s = SQL_NULL_HSTMT;
    ODBC_DBC(m_dbc, SQLAllocHandle, SQLSMALLINT(SQL_HANDLE_STMT), SQLHANDLE(m_dbc), &s);
    return s;
}

void OdbcDriver::freeStatement(SQLHSTMT s) {
    if (s)
        SQLFreeHandle(SQL_HANDLE_STMT, s);
}

SQLHSTMT OdbcDriver::run(const QString &sql, const Row &params, BoundParams &bound, bool *severalResults) {
    SQLHSTMT s = newStatement();
    try {
        bound.bind(s, params, m_utf8Text);
        // One statement goes without its closing ";" and trailing comments, which some drivers
        // take for a second statement (SQLite's refuses it).
        const SqlShape shape = analyseSql(sql, m_dialect);
        if (severalResults)
            *severalResults = !shape.singleStatement || shape.firstWord == QLatin1String("call")
                              || shape.firstWord.startsWith(QLatin1String("exec"));
        QString text = shape.singleStatement && !shape.core.trimmed().isEmpty() ? shape.core : sql;
        noteStatement(text);
        ODBC_STMT(s, SQLExecDirectW, s, toW(text), SQLINTEGER(text.size()));
    } catch (...) {
        freeStatement(s);
        throw;
    }
    return s;
}

std::unique_ptr<Cursor> OdbcDriver::query(const QString &sql, const Row &params) {
    BoundParams bound;
    bool several = false;
    SQLHSTMT s = run(sql, params, bound, &several);
    QList<Column> columns;
    try {
        SQLSMALLINT n = 0;
        ODBC_STMT(s, SQLNumResultCols, s, &n);
        // A batch may start with statements without rows; its first row set is the result.
        while (n == 0 && ODBC_STMT(s, SQLMoreResults, s) != SQL_NO_DATA)
            ODBC_STMT(s, SQLNumResultCols, s, &n);
        columns = describeColumns(s, n);
    } catch (...) {
        freeStatement(s);
        throw;
    }
    if (columns.isEmpty()) {
        freeStatement(s);
        return std::make_unique<OdbcCursor>(nullptr, SQLHSTMT(nullptr), columns, m_utf8Text);
    }
    auto cursor = std::make_unique<OdbcCursor>(this, s, columns, m_utf8Text);
    if (several)
        cursor->setMayGiveMoreResults();
    m_live.append(cursor.get());
    return cursor;
}

QStringList OdbcDriver::describe(const QString &sql) {
    SQLHSTMT s = newStatement();
    QStringList names;
    try {
        const SqlShape shape = analyseSql(sql, m_dialect);
        QString text = shape.singleStatement && !shape.core.trimmed().isEmpty() ? shape.core : sql;
        ODBC_STMT(s, SQLPrepareW, s, toW(text), SQLINTEGER(text.size()));
        SQLSMALLINT n = 0;
        ODBC_STMT(s, SQLNumResultCols, s, &n);
        for (const Column &c : describeColumns(s, n))
            names.append(c.name);
    } catch (...) {
        freeStatement(s);
        throw;
    }
    freeStatement(s);
    return names;
}

qint64 OdbcDriver::execute(const QString &sql, const Row &params) {
    BoundParams bound;
    SQLHSTMT s = run(sql, params, bound);
    // Every statement of a batch runs to its end (a server may stop at unread results); the
    // rows affected are added up. Rows a statement returns are not rows it changed.
    qint64 total = -1;
    try {
        do {
            SQLSMALLINT columns = 0;
            ODBC_STMT(s, SQLNumResultCols, s, &columns);
            SQLLEN count = -1;
            if (columns == 0)
                ODBC_STMT(s, SQLRowCount, s, &count);
            if (count >= 0)
                total = qMax<qint64>(total, 0) + count;
        } while (ODBC_STMT(s, SQLMoreResults, s) != SQL_NO_DATA);
    } catch (...) {
        freeStatement(s);
        throw;
    }
    freeStatement(s);
    return total;
}

QString OdbcDriver::currentCatalog() {
    SQLWCHAR buf[512] = {};
    SQLINTEGER len = 0;
    try {
        ODBC_DBC(m_dbc, SQLGetConnectAttrW, m_dbc, SQLINTEGER(SQL_ATTR_CURRENT_CATALOG), SQLPOINTER(buf),
                 SQLINTEGER(sizeof buf), &len);
    } catch (const DbError &) {
        return {};   // a driver without catalogs
    }
    return fromWz(buf, 511).trimmed();
}

QList<TableInfo> OdbcDriver::tables() {
    // MariaDB's driver lists every database unless given the current one.
    QString catalog = currentCatalog();
    if (m_dialect == Dialect::MySql && catalog.isEmpty())
        return {};   // no database chosen: it has no tables
    SQLHSTMT s = newStatement();
    OdbcCursor cursor(nullptr, s, {{"TABLE_CAT", SQL_WVARCHAR}, {"TABLE_SCHEM", SQL_WVARCHAR},
                                   {"TABLE_NAME", SQL_WVARCHAR}, {"TABLE_TYPE", SQL_WVARCHAR}}, m_utf8Text);
    QString pattern = QStringLiteral("%");
    ODBC_STMT(s, SQLTablesW, s, catalog.isEmpty() ? static_cast<SQLWCHAR *>(nullptr) : toW(catalog),
              SQLSMALLINT(catalog.isEmpty() ? 0 : catalog.size()), static_cast<SQLWCHAR *>(nullptr),
              SQLSMALLINT(0), toW(pattern), SQLSMALLINT(pattern.size()), static_cast<SQLWCHAR *>(nullptr),
              SQLSMALLINT(0));
    QList<TableInfo> out;
    while (cursor.next()) {
        TableInfo t;
        t.name = cursor.value(2).value_or(QString());
        t.type = cursor.value(3).value_or(QString()).trimmed().toUpper();
        if (t.type == QLatin1String("BASE TABLE"))
            t.type = QStringLiteral("TABLE");
        out.append(t);
    }
    return out;
}

// The key as the server's own catalogue has it, in one statement that finds the table the way a
// select naming it would (current database, search path). The driver's catalogue function takes
// several round trips on these servers (psqlODBC: about 4 ms), and the assistant asks at every open;
// nothing about a table is kept between opens, since another program may change it meanwhile.
std::optional<QStringList> OdbcDriver::serverPrimaryKey(const QString &table) {
    QString sql;
    int column = 0;
    Row params;
    switch (m_dialect) {
    case Dialect::MySql:
        sql = QStringLiteral("SHOW KEYS FROM %1 WHERE Key_name = 'PRIMARY'").arg(quoteIdentifier(table));
        column = 4;   // Column_name, in Seq_in_index order
        break;
    case Dialect::PostgreSql:
        if (m_dbms.major < 10)
            return std::nullopt;   // to_regclass takes text from 9.6 on
        sql = QStringLiteral("SELECT a.attname FROM pg_index i CROSS JOIN generate_subscripts(i.indkey::int2[], 1) k "
                             "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[k] "
                             "WHERE i.indrelid = to_regclass(quote_ident(?)) AND i.indisprimary ORDER BY k");
        params << table;
        break;
    default:
        return std::nullopt;
    }
    try {
        auto c = query(sql, params);
        QStringList out;
        while (c->next())
            out << c->value(column).value_or(QString());
        return out;
    } catch (const DbError &) {
        return std::nullopt;   // an older server, or no database chosen: the driver's catalogue
    }
}

QStringList OdbcDriver::primaryKey(const QString &table) {
    if (const auto key = serverPrimaryKey(table))
        return *key;
    QString catalog = currentCatalog();
    SQLHSTMT s = newStatement();
    OdbcCursor cursor(nullptr, s, {{"TABLE_CAT", SQL_WVARCHAR}, {"TABLE_SCHEM", SQL_WVARCHAR},
                                   {"TABLE_NAME", SQL_WVARCHAR}, {"COLUMN_NAME", SQL_WVARCHAR},
                                   {"KEY_SEQ", SQL_WVARCHAR}}, m_utf8Text);
    QString name = table;
    ODBC_STMT(s, SQLPrimaryKeysW, s, catalog.isEmpty() ? static_cast<SQLWCHAR *>(nullptr) : toW(catalog),
              SQLSMALLINT(catalog.isEmpty() ? 0 : catalog.size()), static_cast<SQLWCHAR *>(nullptr),
              SQLSMALLINT(0), toW(name), SQLSMALLINT(name.size()));
    QList<QPair<int, QString>> keys;
    while (cursor.next())
        keys.append({cursor.value(4).value_or("0").toInt(), cursor.value(3).value_or(QString())});
    std::sort(keys.begin(), keys.end());
    QStringList out;
    for (const auto &k : keys)
        out << k.second;
    return out;
}

QString OdbcDriver::quoteIdentifier(const QString &name) const {
    QString n = name;
    switch (m_dialect) {
    case Dialect::MySql:
        return u'`' + n.replace(u'`', QStringLiteral("``")) + u'`';
    case Dialect::SqlServer:
    case Dialect::SingleFile:
        return u'[' + n.replace(u']', QStringLiteral("]]")) + u']';
    case Dialect::Generic:
    case Dialect::PostgreSql:
    case Dialect::Db2:
    case Dialect::Oracle:
    case Dialect::Sqlite:
        break;
    }
    if (m_quote.isEmpty())
        return name;   // the driver has no identifier quoting
    return m_quote + n.replace(m_quote, m_quote + m_quote) + m_quote;
}

void OdbcDriver::begin() {
    ODBC_DBC(m_dbc, SQLSetConnectAttrW, m_dbc, SQLINTEGER(SQL_ATTR_AUTOCOMMIT),
             reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQLINTEGER(0));
}

namespace {
// Puts the connection back into auto-commit on every way out of ending a transaction. When the
// commit or rollback itself failed, the transaction is rolled back first: switching auto-commit on
// would otherwise commit whatever it still holds.
class AutoCommitGuard {
public:
    explicit AutoCommitGuard(SQLHDBC dbc) : m_dbc(dbc) {}
    ~AutoCommitGuard() {
        if (!m_ended)
            SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
        if (!m_restored)
            SQLSetConnectAttrW(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    }
    AutoCommitGuard(const AutoCommitGuard &) = delete;
    AutoCommitGuard &operator=(const AutoCommitGuard &) = delete;
    void ended() { m_ended = true; }
    void restored() { m_restored = true; }

private:
    SQLHDBC m_dbc;
    bool m_ended = false;
    bool m_restored = false;
};
} // namespace

void OdbcDriver::endTransaction(SQLSMALLINT completion) {
    AutoCommitGuard guard(m_dbc);
    ODBC_DBC(m_dbc, SQLEndTran, SQLSMALLINT(SQL_HANDLE_DBC), SQLHANDLE(m_dbc), completion);
    guard.ended();
    ODBC_DBC(m_dbc, SQLSetConnectAttrW, m_dbc, SQLINTEGER(SQL_ATTR_AUTOCOMMIT),
             reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQLINTEGER(0));
    guard.restored();
}

void OdbcDriver::commit() { endTransaction(SQL_COMMIT); }
void OdbcDriver::rollback() { endTransaction(SQL_ROLLBACK); }

} // namespace

std::unique_ptr<Driver> openOdbcDriver(const Route &route) {
    return std::make_unique<OdbcDriver>(route);
}

bool mariaDbDriverStreams(const QString &driverVersion) {
    // "03.01.0017" as ODBC writes it, or "3.1.17".
    const QStringList v = driverVersion.trimmed().split(u'.');
    if (v.size() < 3)
        return false;
    bool ok[3] = {};
    const int major = v[0].toInt(&ok[0]), minor = v[1].toInt(&ok[1]), patch = v[2].toInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2])
        return false;
    return std::make_tuple(major, minor, patch) >= std::make_tuple(3, 1, 17);
}

void setOneStatementAtATimeForTests(bool on) { oneStatementForced = on; }

} // namespace db
