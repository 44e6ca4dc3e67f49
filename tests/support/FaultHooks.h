#pragma once
// State of the rename hooks in FaultHooks.cpp (kept apart: that file must not see the C
// library's declarations of the functions it replaces).
extern "C" {
extern char qm_fault_rename_target[4096];
extern int qm_fault_rename_errno;
extern int qm_fault_rename_refused;
}
