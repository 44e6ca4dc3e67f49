#pragma once
// Makes the system's rename calls fail for one destination path, to prove what a failed final
// step leaves behind. Works by defining rename(), renameat2() and link() in the test program,
// which then take precedence over the C library's for all code linked into it.
#include <QString>

namespace testing_support {

// Every rename or link whose destination is path fails with errno (EPERM unless given) until
// clearRenameFault() or the end of the process.
void failRenamesTo(const QString &path, int error = 0);
void clearRenameFault();
// How many renames were refused so far.
int refusedRenames();

// Every path acts as on a file system without hard links (FAT, some network shares): link() fails
// with EPERM; with NoHardLinksNorExclusiveRename renameat2() with flags fails with EINVAL too, as
// where RENAME_NOREPLACE is not supported. Ordinary ends it.
enum class FileSystem { Ordinary, NoHardLinks, NoHardLinksNorExclusiveRename };
void simulateFileSystem(FileSystem fs);
// How many link or renameat2 calls the simulated file system has refused so far.
int fileSystemRefusals();

} // namespace testing_support
