/*
 * Keeps opened drivers idle in one process-wide pool, keyed by the exact connection string, so a
 * later take() of the same string reuses one instead of opening anew. take() hands out an idle
 * driver only if Poolable::stillSound() holds, and otherwise opens one through route() and stamps
 * its poolKey. give() puts a driver back when it is reusable and its file is not released. A
 * reaper thread closes entries older than the idle time, and the fileplace release hook closes and
 * blocks the entries on a file until the matching reacquire.
 */
#include "data/ConnectionPool.h"
#include "file/FilePlacement.h"
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>
#include <sys/stat.h>

namespace db {

// Reads the device and inode of the file the path names now, using stat(). An empty path or a
// failed stat leaves ok false, and two identities with ok false never compare equal.
FileIdentity FileIdentity::of(const QString &path) {
    FileIdentity id;
    struct stat st {};
    if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0) {
        id.dev = quint64(st.st_dev);
        id.ino = quint64(st.st_ino);
        id.ok = true;
    }
    return id;
}

} // namespace db

namespace db::pool {

namespace {

struct Idle {
    QString key;
    QString file;      // canonical path of a single-file database, else empty
    std::unique_ptr<Driver> driver;
    std::chrono::steady_clock::time_point since;
};

// Gives the canonical path of a single-file database's connection string, so entries compare with
// the paths releaseFile() is given. It falls back to the absolute path when the file does not
// exist, because canonicalFilePath() is then empty. It gives empty for ODBC routes and for a
// string that route() refuses.
QString fileOf(const QString &connectionString) {
    try {
        const Route r = route(connectionString);
        if (r.kind == Route::SingleFile) {
            const QString c = QFileInfo(r.path).canonicalFilePath();
            return c.isEmpty() ? QFileInfo(r.path).absoluteFilePath() : c;
        }
    } catch (const DbError &) {
    }
    return {};
}

class Pool {
public:
    // Compaction and the file tools release a file through fileplace: the pool lets go of it too,
    // and keeps nothing on it until they are done.
    Pool() {
        // The hook closes the idle entries on the file at once. It returns the callback that lifts
        // the block, bound to the same path.
        m_hook = fileplace::addReleaseHook([this](const QString &file) -> fileplace::Reacquire {
            releaseFile(file);
            return [this, file] { reacquire(file); };
        });
    }
    // The hook is removed first, so no release arrives during teardown. m_stop is set under the
    // lock before the notify, so the reaper sees it when it wakes. The reaper is joined before the
    // entries it reads are destroyed.
    ~Pool() {
        fileplace::removeReleaseHook(m_hook);
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_reaper.joinable())
            m_reaper.join();
        m_idle.clear();
    }

    // The key must match the string exactly, so two spellings of one connection are pooled apart.
    // At most one entry is taken; the scan goes on past it without effect.
    std::unique_ptr<Driver> take(const QString &key) {
        std::unique_ptr<Driver> found;
        {
            std::lock_guard lock(m_mutex);
            for (auto it = m_idle.begin(); it != m_idle.end();) {
                if (it->key == key && !found) {
                    found = std::move(it->driver);
                    it = m_idle.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // A connection whose server went away, or whose file was replaced, is not handed out.
        if (found && !dynamic_cast<Poolable *>(found.get())->stillSound())
            found.reset();
        // A driver that failed stillSound() was reset just above, so it is closed rather than
        // pooled. Only drivers that passed the Poolable cast in give() enter the pool, so the cast
        // above is not null.
        if (found)
            return found;
        // Opens a new driver, and both route() and the open may throw DbError to the caller. Only
        // a Poolable driver gets the key, so give() drops any other.
        auto opened = openDriver(route(key));
        if (auto *p = dynamic_cast<Poolable *>(opened.get()))
            p->poolKey = key;
        return opened;
    }

    // Drivers that are not Poolable, were not opened by take(), or say they cannot serve again are
    // dropped here, which closes them.
    void give(std::unique_ptr<Driver> driver) {
        auto *p = dynamic_cast<Poolable *>(driver.get());
        if (!p || p->poolKey.isEmpty() || !p->reusable())
            return;
        const QString key = p->poolKey;
        // The last user's statement hook is cleared so the next user of this driver does not
        // inherit it.
        driver->setStatementHook({});
        Idle e;
        e.key = key;
        e.file = fileOf(key);
        e.driver = std::move(driver);
        e.since = std::chrono::steady_clock::now();
        std::unique_ptr<Driver> closing;
        {
            std::lock_guard lock(m_mutex);
            // With an idle time of zero or less nothing is kept, and a driver on a released file
            // is closed too. Either way it is moved into closing and destroyed after the lock is
            // released, so a slow close does not block other callers.
            if (m_idleMs <= 0 || (!e.file.isEmpty() && m_released.contains(e.file))) {
                closing = std::move(e.driver);
            } else {
                m_idle.push_back(std::move(e));
                // The reaper thread starts with the first entry kept and runs until the pool is
                // destroyed. The notify below wakes it so it fits its next deadline to the new
                // entry.
                if (!m_reaper.joinable())
                    m_reaper = std::thread([this] { reap(); });
            }
        }
        m_wake.notify_all();
    }

    // Each call adds one block on the file, and duplicates stack. The entries on the file are
    // moved out under the lock and closed when closing goes out of scope after it.
    void releaseFile(const QString &file) {
        std::list<Idle> closing;
        {
            std::lock_guard lock(m_mutex);
            m_released.append(file);
            for (auto it = m_idle.begin(); it != m_idle.end();) {
                if (it->file == file)
                    closing.splice(closing.end(), m_idle, it++);
                else
                    ++it;
            }
        }
    }

    // Lifts one block, so a file released twice is kept again only after two reacquire calls.
    void reacquire(const QString &file) {
        std::lock_guard lock(m_mutex);
        m_released.removeOne(file);
    }

    void clear() {
        // closing is declared before the lock, so the lock is released first and the drivers are
        // closed outside it.
        std::list<Idle> closing;
        std::lock_guard lock(m_mutex);
        closing.swap(m_idle);
    }

    int idleCount() {
        std::lock_guard lock(m_mutex);
        return int(m_idle.size());
    }

    void setIdleMs(int ms) {
        {
            std::lock_guard lock(m_mutex);
            m_idleMs = ms;
        }
        m_wake.notify_all();
    }

private:
    // Closes connections idle for longer than the idle time; sleeps while there are none.
    void reap() {
        // Runs under the lock except while closing expired drivers. Example: with an idle time of
        // 15000 ms and one entry given at t, the thread sleeps until t+15 s, closes the entry,
        // then sleeps until woken or an hour passes.
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            const auto now = std::chrono::steady_clock::now();
            const auto limit = std::chrono::milliseconds(m_idleMs);
            std::list<Idle> expired;
            // Sleeps at most an hour when nothing is idle; give(), setIdleMs() and the destructor
            // wake it earlier.
            auto next = now + std::chrono::hours(1);
            for (auto it = m_idle.begin(); it != m_idle.end();) {
                if (now - it->since >= limit) {
                    expired.splice(expired.end(), m_idle, it++);
                } else {
                    next = std::min(next, it->since + limit);
                    ++it;
                }
            }
            if (!expired.empty()) {
                lock.unlock();
                expired.clear();   // closed outside the lock
                lock.lock();
                // Scans again after closing, because entries may have been added or taken while
                // the lock was released.
                continue;
            }
            m_wake.wait_until(lock, next);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::list<Idle> m_idle;
    QStringList m_released;
    std::thread m_reaper;
    bool m_stop = false;
    int m_idleMs = 15000;
    int m_hook = 0;
};

// Built on first use, thread-safely by the language rule for function statics, and destroyed at
// program exit.
Pool &pool() {
    static Pool p;
    return p;
}

} // namespace

std::unique_ptr<Driver> take(const QString &connectionString) { return pool().take(connectionString); }
void give(std::unique_ptr<Driver> driver) { pool().give(std::move(driver)); }
void releaseFile(const QString &canonicalPath) { pool().releaseFile(canonicalPath); }
void reacquire(const QString &canonicalPath) { pool().reacquire(canonicalPath); }
void clear() { pool().clear(); }
int idleCount() { return pool().idleCount(); }
void setIdleMilliseconds(int ms) { pool().setIdleMs(ms); }

} // namespace db::pool
