#pragma once
// The single-file database engine: an SQLite database file, whatever its extension, that may carry
// a database password. The password is kept as a salted, slow hash in a system table; it controls
// access through these tools and does not encrypt the file. This is what the programs use: whole
// files named by their paths. An open SQLite handle is the data layer's (private/SingleFileHandle.h).
#include <QString>

namespace sfdb {

// Name of the system table that holds the password hash; reported as "SYSTEM TABLE".
inline constexpr const char *kPasswordTable = "MSysDbPassword";

// True for names the schema reports as system tables (our own and SQLite's).
bool isSystemTableName(const QString &name);

// Creates a new empty database at path, refusing an existing file; password may be empty.
void create(const QString &path, const QString &password);

// Writes a compacted copy of src (opened with password) to dst, which must not exist; the copy
// keeps the source's password. The source is left untouched; on failure nothing stands at dst.
void compact(const QString &src, const QString &dst, const QString &password);

// Compacts the file at path (its link followed) in place: the compacted copy is written beside it
// and renamed over it, keeping its password, permissions, owner and journal mode. Refuses a file
// the user may not write, a folder that takes no new file, and a file another program (or another
// connection of this process that will not let go) has open; the file's write lock is held from
// the start of the copy until the copy has the file's name. Any failure leaves the file as it was.
void compactInPlace(const QString &path, const QString &password);

} // namespace sfdb
