#pragma once
// Fixture of the backend suite: a fresh database of the backend under test and an open connection.
#include <gtest/gtest.h>
#include "Backends.h"
#include "data/Connection.h"
#include "data/Recordset.h"

namespace testing_support {

class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        fresh = GetParam().setup();
        if (fresh.connectionString.isEmpty()) {
            if (qEnvironmentVariableIsSet("QM_TEST_REQUIRE_SERVERS"))
                ADD_FAILURE() << "backend not available: " << fresh.skipReason.toStdString();
            GTEST_SKIP() << fresh.skipReason.toStdString();
        }
        conn.Open(fresh.connectionString);
    }
    void TearDown() override {
        conn.Close();
        if (fresh.cleanup)
            fresh.cleanup();
    }

    const Backend &backend() const { return GetParam(); }
    // The first value of a statement read through c (the test's connection unless named); empty
    // when there is no row.
    QString scalar(const QString &sql) { return scalarOn(conn, sql); }
    static QString scalarOn(db::Connection &c, const QString &sql) {
        db::Recordset rs;
        rs.Open(sql, c);
        return rs.IsEOF() ? QString() : rs.text(0);
    }
    void exec(const QString &sql) { conn.driver().execute(sql); }
    QString q(const QString &name) { return conn.driver().quoteIdentifier(name); }

    // Table t(ID INTEGER PRIMARY KEY, NAME VARCHAR(40), SCORE DOUBLE) with rows 1..n.
    void makeNumbered(const QString &table, int n) {
        exec(QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), SCORE DOUBLE PRECISION)").arg(q(table)));
        conn.driver().begin();
        for (int i = 1; i <= n; ++i)
            conn.driver().execute(QStringLiteral("INSERT INTO %1 (ID, NAME, SCORE) VALUES (?, ?, ?)").arg(q(table)),
                                  {QString::number(i), QStringLiteral("n%1").arg(i), QString::number(i * 1.5)});
        conn.driver().commit();
    }

    FreshDatabase fresh;
    db::Connection conn;
};

// A backend fixture that keeps every statement the driver of its connection received, in order.
class StatementLogTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (!IsSkipped())
            conn.driver().setStatementHook([this](const QString &sql) { ran << sql; });
    }
    void TearDown() override {
        if (conn.IsOpen())
            conn.driver().setStatementHook({});
        BackendTest::TearDown();
    }

    QStringList ran;
};

} // namespace testing_support

#define QM_BACKEND_SUITE(Suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(All, Suite, ::testing::ValuesIn(::testing_support::backends()),     \
                             ::testing_support::BackendName())

namespace testing_support {
// The single-file backends only, for behaviour that belongs to the file engine alone.
inline std::vector<Backend> singleFileBackends() {
    std::vector<Backend> l;
    for (const Backend &b : backends())
        if (b.singleFile)
            l.push_back(b);
    return l;
}
} // namespace testing_support

#define QM_SINGLE_FILE_SUITE(Suite)                                                               \
    INSTANTIATE_TEST_SUITE_P(SingleFile, Suite,                                                   \
                             ::testing::ValuesIn(::testing_support::singleFileBackends()),       \
                             ::testing_support::BackendName())
