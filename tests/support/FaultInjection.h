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

} // namespace testing_support
