#pragma once
// Real single-file databases for the file tools' tests: one filled with rows, then most of them
// deleted so that compaction has something to win; and reading the rows back.
#include "base/DbError.h"
#include "file/SingleFileDb.h"
#include "file/private/SingleFileHandle.h"
#include "support/Errors.h"
#include "support/Files.h"
#include "support/Sqlite.h"
#include "support/Printers.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace testing_support {

// A database at path with table "items": rows 1..total, then every row above keep deleted.
inline void makeSparseDatabase(const QString &path, const QString &password, int total = 3000,
                               int keep = 30) {
    sfdb::create(path, password);
    sqlite3 *db = sfdb::open(path, password);
    sqlExec(db, "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, filler BLOB)");
    sqlExec(db, "BEGIN");
    sqlExec(db, QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO items SELECT i, '名称' || i, zeroblob(400) FROM n").arg(total));
    sqlExec(db, "COMMIT");
    sqlExec(db, QStringLiteral("DELETE FROM items WHERE id > %1").arg(keep));
    sqlite3_close_v2(db);
}

// "id:name" of every row of items, in id order; opening with password.
inline QStringList itemRows(const QString &path, const QString &password) {
    sqlite3 *db = sfdb::open(path, password);
    sqlite3_stmt *st = nullptr;
    QStringList rows;
    if (sqlite3_prepare_v2(db, "SELECT id, name FROM items ORDER BY id", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            rows << QString::number(sqlite3_column_int64(st, 0)) + ':'
                        + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return rows;
}

// The error text of opening path with password; empty when it opens.
inline QString openError(const QString &path, const QString &password) {
    return errorOf([&] { sqlite3_close_v2(sfdb::open(path, password)); });
}

} // namespace testing_support
