#pragma once
// The error text of a call, for tests that check what the user would read.
#include "base/DbError.h"
#include <QString>
#include <functional>

namespace testing_support {

// The description of the DbError that f throws; empty when f throws none, and "<empty
// description>" when the error has no text, so that a silent error is never taken for success.
inline QString errorOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const db::DbError &e) {
        return e.description().isEmpty() ? QStringLiteral("<empty description>") : e.description();
    }
    return {};
}

} // namespace testing_support
