#include "FaultInjection.h"
#include "FaultHooks.h"
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace testing_support {

void failRenamesTo(const QString &path, int error) {
    const QByteArray abs = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    std::strncpy(qm_fault_rename_target, abs.constData(), sizeof qm_fault_rename_target - 1);
    qm_fault_rename_errno = error ? error : EPERM;
}
void clearRenameFault() { qm_fault_rename_target[0] = '\0'; }
int refusedRenames() { return qm_fault_rename_refused; }

} // namespace testing_support
