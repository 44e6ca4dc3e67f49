#pragma once
// State of the rename hooks in FaultHooks.cpp (kept apart: that file must not see the C
// library's declarations of the functions it replaces).
extern "C" {
extern char qm_fault_rename_target[4096];
extern int qm_fault_rename_errno;
extern int qm_fault_rename_refused;
extern int qm_fault_no_hard_links;         // link() fails with EPERM everywhere
extern int qm_fault_no_exclusive_rename;   // renameat2() with flags fails with EINVAL
extern int qm_fault_fallbacks;             // calls refused by the two above
}
