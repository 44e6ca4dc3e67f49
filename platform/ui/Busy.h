#pragma once
// Database work off the window thread. The window keeps painting and shows the wait cursor while
// the work runs; clicks and keys that arrive meanwhile are dropped, not queued behind it, so one
// action runs at a time as it did when the window waited. Errors come back to the caller's thread.
#include <functional>

namespace db {
class Connection;
}

namespace ui {

// Runs work on a worker thread and returns when it has ended, rethrowing what it threw. Called
// off the window thread, or while work already runs, it simply runs work.
void runBusy(const std::function<void()> &work);

// runBusy with a connection lent to work: the datasets on it read only the rows they hold on the
// window thread meanwhile, so the window never uses the connection at the same time.
void runBusyLending(db::Connection *conn, const std::function<void()> &work);

// From inside work: runs f on the window thread (a window's controls change only there) and waits
// for it. Outside work it runs f at once.
void onWindowThread(const std::function<void()> &f);

// True while runBusy's work runs.
bool busy();

} // namespace ui
