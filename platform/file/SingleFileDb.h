#pragma once
// The single-file database engine: an SQLite database file, whatever its extension, that may carry
// a database password. The password is kept as a salted, slow hash in a system table; it controls
// access through these tools and does not encrypt the file.
#include <QString>
#include <sqlite3.h>

namespace sfdb {

// Name of the system table that holds the password hash; reported as "SYSTEM TABLE".
inline constexpr const char *kPasswordTable = "MSysDbPassword";

// True for names the schema reports as system tables (our own and SQLite's).
bool isSystemTableName(const QString &name);

// Opens an existing database file. Never creates a file, never writes to a file that is not a
// database. Throws db::DbError: file not found, not a database, wrong or missing password.
// A file without a password opens with any password. The caller owns the handle (sqlite3_close_v2).
sqlite3 *open(const QString &path, const QString &password);

// Creates a new empty database at path, refusing an existing file; password may be empty.
void create(const QString &path, const QString &password);

// Writes a compacted copy of src (opened with password) to dst, which must not exist; the copy
// keeps the source's password. The source is left untouched.
void compact(const QString &src, const QString &dst, const QString &password);

bool hasPassword(sqlite3 *db);

} // namespace sfdb
