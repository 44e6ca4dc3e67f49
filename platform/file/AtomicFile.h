#pragma once
// Putting a finished file into place so that the path never holds a partial file: the bytes are
// written next to the target under a temporary name, flushed to disk, then renamed over it.
#include <QString>

namespace fileops {

// Copies src to a temporary file in target's folder, flushes it and renames it to target.
// replace = false refuses an existing target (also one that appears meanwhile); replace = true
// replaces it in one rename and gives the new file the old file's permissions.
// On failure returns false with a clear text in *error; target is as it was and no temporary
// file is left.
bool copyIntoPlace(const QString &src, const QString &target, bool replace, QString *error);

// Renames src (in target's folder) over target after flushing it; the new file takes target's
// permissions. On failure returns false with *error set; target and src are as they were.
bool replaceByRename(const QString &src, const QString &target, QString *error);

// Flushes a written file to disk.
bool syncFile(const QString &path, QString *error);

} // namespace fileops
