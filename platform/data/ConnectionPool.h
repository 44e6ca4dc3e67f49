#pragma once
// Connections kept open between actions, by connection string, the way the classic data-access
// layer pools its sessions: the programs open "a new connection" for every action, and a page
// move should not pay a fresh open and a cold cache for it. An idle connection is closed after a
// short time, and at once when the single-file database it holds is to be replaced or compacted.
#include "data/Driver.h"

namespace db {

// The file a path names now: a replaced or removed file gives another identity.
struct FileIdentity {
    quint64 dev = 0;
    quint64 ino = 0;
    bool ok = false;
    static FileIdentity of(const QString &path);
    bool operator==(const FileIdentity &o) const { return ok && o.ok && dev == o.dev && ino == o.ino; }
};

// What a provider tells the pool. Providers that are not Poolable are never kept.
class Poolable {
public:
    virtual ~Poolable() = default;
    // May the connection serve another action as it is (no open result, no transaction left)?
    virtual bool reusable() = 0;
    // Is an idle connection still sound (server there, file not replaced)?
    virtual bool stillSound() = 0;
    QString poolKey;   // the connection string it was opened with
};

} // namespace db

namespace db::pool {

// An open provider for the string: an idle pooled one that is still sound, else a new one.
std::unique_ptr<Driver> take(const QString &connectionString);
// Hands a provider back. It is kept only when it is clean (no open result, no transaction) and
// nothing has asked for its file to be released meanwhile; otherwise it is closed at once.
void give(std::unique_ptr<Driver> driver);

// Closes the idle connections on a single-file database (its canonical path), and keeps none
// until reacquire() is called for it.
void releaseFile(const QString &canonicalPath);
void reacquire(const QString &canonicalPath);

// Closes every idle connection.
void clear();
int idleCount();
void setIdleMilliseconds(int ms);   // default 15 s

} // namespace db::pool
