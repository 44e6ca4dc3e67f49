#pragma once
// The provider over Jet and ACE files (.mdb, .accdb), read through MDB Tools. The file is only ever
// read: on open the catalogue becomes empty tables of a private temporary SQLite database, and a
// table's rows are copied in the first time a statement reads it, so every select works and memory
// stays bounded. Any statement that would change something is refused before it runs.
#include "data/Driver.h"

namespace db {

// True when the file at path starts like a Jet ("Standard Jet DB") or ACE ("Standard ACE DB")
// database. False for anything else, including a file that cannot be read.
bool isJetFile(const QString &path);

// Opens route.path read-only. MDB Tools cannot check a Jet database password: a given password is
// accepted as is. Throws DbError.
std::unique_ptr<Driver> openJetDriver(const Route &route);

} // namespace db
