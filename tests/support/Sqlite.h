#pragma once
// SQLite files worked on beside the program, as another SQLite tool would: statements run on a
// handle or on a file, and single values read back through a connection of the test's own.
#include "base/DbError.h"
#include <QFile>
#include <QString>
#include <sqlite3.h>

namespace testing_support {

// Runs the statements; an error throws DbError with SQLite's own text, which fails the test.
inline void sqlExec(sqlite3 *db, const QString &sql) {
    char *err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString text = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        throw db::DbError(text);
    }
}

// Runs the statements on the file through a connection of its own; creates the file when it does
// not exist.
inline void sqlExecFile(const QString &path, const QString &sql) {
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw db::DbError(text);
    }
    try {
        sqlExec(db, sql);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

// The first value of a statement; "<error>" when it cannot be read.
inline QString sqlValue(sqlite3 *db, const QString &sql) {
    sqlite3_stmt *st = nullptr;
    QString out = QStringLiteral("<error>");
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

// The same, read from the file by a connection of its own that ignores any password table;
// "<cannot open>" when the file does not open.
inline QString sqlValue(const QString &path, const QString &sql) {
    sqlite3 *db = nullptr;
    QString out = QStringLiteral("<cannot open>");
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        out = sqlValue(db, sql);
    sqlite3_close_v2(db);
    return out;
}

} // namespace testing_support
