#pragma once
// The file engine's SQLite side: an open handle on a database file, for the data layer's SQLite
// driver and the engine's own tests. Nothing the programs include names SQLite's types.
#include <QString>

struct sqlite3;

namespace sfdb {

// Opens an existing database file. Never creates a file, never writes to a file that is not a
// database. Throws db::DbError: file not found, not a database, wrong or missing password.
// A file without a password opens with any password. The caller owns the handle (sqlite3_close_v2).
sqlite3 *open(const QString &path, const QString &password);

bool hasPassword(sqlite3 *db);

} // namespace sfdb
