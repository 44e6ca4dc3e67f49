/*
 * Hands out the single process-wide workbench state, built on first call.
 */
#include "Module1.h"

WorkbenchState &Module1() {
    static WorkbenchState state;
    return state;
}
