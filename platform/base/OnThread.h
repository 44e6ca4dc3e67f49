#pragma once
// Running a piece of work on the thread an object belongs to.
#include <functional>

class QObject;

namespace base {

// Runs f on target's thread and waits for it; at once when the caller is on that thread already
// or no application runs. What f throws is thrown again on the caller's thread. target's thread
// must be running its event loop meanwhile.
void runOnThreadOf(QObject *target, const std::function<void()> &f);

} // namespace base
