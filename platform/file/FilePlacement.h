#pragma once
// The one way a finished file is put in place. Everything that writes a whole file (database
// creation and compaction, text export) goes through here:
//  - the new content is written beside the target under a recognisable temporary name that carries
//    the owning process id, flushed to disk, and renamed over the target (or linked to a name that
//    must stay free), after which the folder is flushed too;
//  - a replaced file keeps its permissions and owner; a symbolic link is followed and kept;
//  - a file the user cannot write is never replaced;
//  - leftovers of a process that died half-way are removed by the next placement of the same target;
//  - whatever this process itself holds open on the file is released first (releaseHeldFiles).
// Errors are Chinese texts that name the user's file or folder, never a temporary name.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace fileplace {

// ---- What this process holds open on a file --------------------------------------------------
// A holder (a connection pool, a window's connection) registers a hook. Asked about a file (its
// canonical path), the hook closes whatever it holds open on that file and returns how to take it
// up again (or an empty function). It may throw to refuse; the operation then fails.
using Reacquire = std::function<void()>;
using ReleaseHook = std::function<Reacquire(const QString &canonicalPath)>;

int addReleaseHook(ReleaseHook hook);
void removeReleaseHook(int id);

// Release everything this process holds open on a file, for as long as this object lives; its
// destructor lets the holders take the file up again (also after a failure).
class HeldFilesReleased {
public:
    explicit HeldFilesReleased(const QString &path);
    ~HeldFilesReleased();
    HeldFilesReleased(const HeldFilesReleased &) = delete;
    HeldFilesReleased &operator=(const HeldFilesReleased &) = delete;

private:
    QList<Reacquire> m_reacquire;
};

// ---- Who else has a file open ----------------------------------------------------------------
// Ids of the processes holding an open descriptor on the file (as far as this user may see them).
// Our own process counts only when it holds more than ownAllowed descriptors on it.
QList<qint64> processesUsing(const QString &path, int ownAllowed = 0);

// ---- Targets and temporary names -------------------------------------------------------------
// The file a path names once its symbolic links are followed (absolute); the path itself when it
// is no link. A dangling link gives the path it points at.
QString resolveTarget(const QString &path);

// A free name beside target: "<folder>/.<name>.~qm<pid>-<random>.tmp".
QString temporaryNameFor(const QString &target);
// True for names temporaryNameFor() makes (with or without a database journal suffix).
bool isTemporaryNameOf(const QString &fileName, const QString &target, qint64 *pid = nullptr);
// Removes this program's leftovers for target whose process is gone; never anything else.
void removeStaleLeftovers(const QString &target);

// Checks that target is an existing regular file the user may replace, in a folder that takes a
// new file. False with a clear text in *error otherwise.
bool checkReplaceable(const QString &target, QString *error);
// False with "文件 X 不存在。" when there is no such file, or the system's reason when the file may
// be there but cannot be reached (a folder on the way the user may not enter).
bool checkExists(const QString &path, QString *error);
// Checks that a new file may be made at target: no file there, folder exists and takes files.
bool checkCreatable(const QString &target, QString *error);

// ---- Placing ---------------------------------------------------------------------------------
enum class Placement { NewOnly, Replace };

// Flushes tmp (a file beside target), gives it target's permissions and owner (Replace) or the
// ordinary ones of a new file (NewOnly) and moves it to target: Replace in one rename; NewOnly
// never replaces a file that stands at target, even one that appeared meanwhile. On failure
// returns false with *error set; tmp is removed and target is as it was.
bool placeFile(const QString &tmp, const QString &target, Placement how, QString *error);

// Writes bytes as the whole new content of path (its link followed). Safe replace through a
// temporary file; when the folder refuses a temporary file but the file exists and may be
// written, it is written in place, as an ordinary save does. Devices and pipes are written as
// they are. False with *error set on failure.
bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *error);

// Copies src to target through placeFile().
bool copyIntoPlace(const QString &src, const QString &target, Placement how, QString *error);

// Flushes a written file to disk.
bool syncFile(const QString &path, QString *error);

// The system's text for an errno value.
QString systemErrorText(int err);

} // namespace fileplace
