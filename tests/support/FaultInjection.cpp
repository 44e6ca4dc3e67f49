/*
 * Sets the state that the rename, renameat2 and link hooks of FaultHooks.cpp read: one refused
 * destination with its errno, and flags for a file system without hard links or exclusive rename.
 * The counters say how often each kind of refusal happened.
 */
#include "FaultInjection.h"
#include "FaultHooks.h"
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace testing_support {

void failRenamesTo(const QString &path, int error) {
    const QByteArray abs = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    // The copy stops one byte short, so the last byte of the zero-filled array stays the
    // terminator even for a longer path.
    std::strncpy(qm_fault_rename_target, abs.constData(), sizeof qm_fault_rename_target - 1);
    qm_fault_rename_errno = error ? error : EPERM;
}
void clearRenameFault() { qm_fault_rename_target[0] = '\0'; }
int refusedRenames() { return qm_fault_rename_refused; }

void simulateFileSystem(FileSystem fs) {
    qm_fault_no_hard_links = fs != FileSystem::Ordinary;
    qm_fault_no_exclusive_rename = fs == FileSystem::NoHardLinksNorExclusiveRename;
}
int fileSystemRefusals() { return qm_fault_fallbacks; }

} // namespace testing_support
