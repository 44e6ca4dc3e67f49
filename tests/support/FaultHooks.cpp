// rename(), renameat2() and link() of the test program: they refuse the one destination set by
// FaultInjection.h, act as a file system without hard links when asked, and pass everything else
// to the C library.
#include "FaultHooks.h"
#include <cerrno>
#include <cstring>
#include <dlfcn.h>

extern "C" {

char qm_fault_rename_target[4096] = {0};
int qm_fault_rename_errno = 0;
int qm_fault_rename_refused = 0;
int qm_fault_no_hard_links = 0;
int qm_fault_no_exclusive_rename = 0;
int qm_fault_fallbacks = 0;

static int qm_refused(const char *to) {
    if (!qm_fault_rename_target[0] || !to || std::strcmp(to, qm_fault_rename_target) != 0)
        return 0;
    ++qm_fault_rename_refused;
    errno = qm_fault_rename_errno;
    return 1;
}

int rename(const char *from, const char *to) {
    if (qm_refused(to))
        return -1;
    static auto real = reinterpret_cast<int (*)(const char *, const char *)>(dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}

int renameat2(int olddirfd, const char *from, int newdirfd, const char *to, unsigned int flags) {
    if (qm_refused(to))
        return -1;
    if (flags && qm_fault_no_exclusive_rename) {
        ++qm_fault_fallbacks;
        errno = EINVAL;
        return -1;
    }
    static auto real = reinterpret_cast<int (*)(int, const char *, int, const char *, unsigned int)>(
        dlsym(RTLD_NEXT, "renameat2"));
    return real(olddirfd, from, newdirfd, to, flags);
}

int link(const char *from, const char *to) {
    if (qm_refused(to))
        return -1;
    if (qm_fault_no_hard_links) {
        ++qm_fault_fallbacks;
        errno = EPERM;   // what FAT and similar file systems answer
        return -1;
    }
    static auto real = reinterpret_cast<int (*)(const char *, const char *)>(dlsym(RTLD_NEXT, "link"));
    return real(from, to);
}

} // extern "C"
