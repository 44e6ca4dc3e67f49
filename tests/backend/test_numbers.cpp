// Floating-point values read as text on every backend: all significant digits, no exponent in
// the range people type.
#include "BackendTest.h"
#include "data/NumberText.h"

using namespace testing_support;

namespace {

class NumbersTest : public BackendTest {};

// Each pair is the SQL literal inserted and the exact text the driver must give back for it; only
// 1e20, beyond the range people type, is expected in exponent form, and 14999998.5 and
// 1234567.890123 check that no significant digit is cut.
const struct {
    const char *literal, *shown;
} kCases[] = {
    {"15000000", "15000000"},   {"14999998.5", "14999998.5"}, {"0.1", "0.1"},
    {"-2.25", "-2.25"},         {"123456789012345", "123456789012345"},
    {"0.00001", "0.00001"},     {"1e20", "1e+20"},           {"0", "0"},
    {"1234567.890123", "1234567.890123"},
};

TEST_P(NumbersTest, DoublesReadInFull) {
    exec(QStringLiteral("CREATE TABLE nums (id INTEGER PRIMARY KEY, v DOUBLE PRECISION)"));
    int id = 0;
    // Ids run 1, 2, 3 in the order of kCases, so reading back by id lines each row up with its
    // case.
    for (const auto &c : kCases)
        exec(QStringLiteral("INSERT INTO nums VALUES (%1, %2)").arg(++id).arg(QLatin1String(c.literal)));
    db::Recordset rs;
    rs.Open(QStringLiteral("select v from nums order by id"), conn);
    for (const auto &c : kCases) {
        ASSERT_FALSE(rs.IsEOF());
        // The literal is streamed on failure so that a mismatch names the value that was inserted.
        EXPECT_EQ(rs.text(0), QLatin1String(c.shown)) << c.literal;
        rs.MoveNext();
    }
}

// Checks numberText directly, without a database: 999999999999999 (fifteen digits) stays plain
// while 1e15 turns to 1e+15, 0.00001 stays plain while 0.000001 turns to 1e-06, and a float such
// as 0.1f shows its own digits, not those of its widened double.
TEST(NumberText, Bounds) {
    EXPECT_EQ(db::numberText(1.5e7), "15000000");
    EXPECT_EQ(db::numberText(999999999999999.0), "999999999999999");
    EXPECT_EQ(db::numberText(1e15), "1e+15");
    EXPECT_EQ(db::numberText(0.00001), "0.00001");
    EXPECT_EQ(db::numberText(0.000001), "1e-06");
    EXPECT_EQ(db::numberText(0.1f), "0.1");
    EXPECT_EQ(db::numberText(16777216.0f), "16777216");
}

} // namespace

QM_BACKEND_SUITE(NumbersTest);
