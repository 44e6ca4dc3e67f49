#pragma once
// The backends every test of this folder runs on. Each gives a fresh, empty database per test and
// the connection string that reaches it. Add a backend by adding an entry to backends().
#include "data/ConnectionString.h"
#include <gtest/gtest.h>
#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct FreshDatabase {
    QString connectionString;   // empty when the backend is not available here
    QString skipReason;         // why, when it is not
    std::function<void()> cleanup;
};

struct Backend {
    std::string name;           // part of the test name: letters, digits, underscore
    db::Dialect dialect;
    bool singleFile = false;    // a single-file database (password table, file tools)
    QString password;           // the database password the backend's file carries, if any
    std::function<FreshDatabase()> setup;
};

const std::vector<Backend> &backends();

// For INSTANTIATE_TEST_SUITE_P: the backend's name as the test-name suffix.
struct BackendName {
    std::string operator()(const testing::TestParamInfo<Backend> &info) const { return info.param.name; }
};

// GoogleTest prints parameters; keep it to the name.
inline void PrintTo(const Backend &b, std::ostream *os) { *os << b.name; }

} // namespace testing_support
