// Which statements the data layer may wrap for counting and paging, and what it keeps of them.
#include <gtest/gtest.h>
#include "data/Driver.h"
#include "data/SqlShape.h"

namespace {

// Each case is analysed as SingleFile. core is the statement without its trailing terminator and
// comments, and countCore is core without a top-level ORDER BY. For example, "select * from t
// order by 1 desc" gives the countCore "select * from t ", which keeps the space before ORDER. An
// ORDER BY or LIMIT inside parentheses, quotes or brackets stays. A top-level LIMIT makes the
// statement unwrappable, but its core is still reported.
TEST(SqlShape, DecidesWhatCanBeWrapped) {
    struct Case {
        const char *sql;
        bool wrappable;
        // Expected statement with terminator and trailing comments removed; nullptr skips the
        // check of both texts.
        const char *core;
        // Expected text the row count is built on: core minus any top-level ORDER BY.
        const char *countCore;
    };
    // The cases with nullptr cores are unwrappable for different reasons: FOR UPDATE, two
    // statements, a non-SELECT, an unclosed quote and an unclosed parenthesis.
    const Case cases[] = {
        {"select * from t order by 1 desc", true, "select * from t order by 1 desc", "select * from t "},
        {"select * from t;  -- done\n", true, "select * from t", "select * from t"},
        {"select 'a;b -- c', x from t /* order by */", true, "select 'a;b -- c', x from t", "select 'a;b -- c', x from t"},
        {"select [limit] from t where s = 'limit 5'", true, "select [limit] from t where s = 'limit 5'",
         "select [limit] from t where s = 'limit 5'"},
        {"select * from (select * from t order by a limit 3) s", true, "select * from (select * from t order by a limit 3) s",
         "select * from (select * from t order by a limit 3) s"},
        {"with c as (select 1 x) select x from c order by x", true, "with c as (select 1 x) select x from c order by x",
         "with c as (select 1 x) select x from c "},
        {"select * from t limit 5", false, "select * from t limit 5", "select * from t limit 5"},
        {"select * from t for update", false, nullptr, nullptr},
        {"select * from a; select * from b", false, nullptr, nullptr},
        {"insert into t select * from u", false, nullptr, nullptr},
        {"select 'unclosed from t", false, nullptr, nullptr},
        {"select (1 from t", false, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        // Failures are labelled with the SQL of the case, since all cases share one test.
        SCOPED_TRACE(c.sql);
        const db::SqlShape s = db::analyseSql(QString::fromUtf8(c.sql), db::Dialect::SingleFile);
        EXPECT_EQ(s.wrappable, c.wrappable);
        // Only wrappable is checked for cases whose core is nullptr.
        if (c.core) {
            EXPECT_EQ(s.core, QString::fromUtf8(c.core));
            EXPECT_EQ(s.countCore, QString::fromUtf8(c.countCore));
        }
    }
    EXPECT_FALSE(db::analyseSql("insert into t values (1)", db::Dialect::SingleFile).rerunnable);
    EXPECT_TRUE(db::analyseSql("pragma table_info(t)", db::Dialect::SingleFile).rerunnable);
    // MySQL reads a backslash escape inside a string.
    EXPECT_TRUE(db::analyseSql(R"(select * from t where a = 'it\'s' order by 1)", db::Dialect::MySql).wrappable);
}

// Semicolons inside quotes, double quotes, brackets, backticks or comments do not split
// statements. Neither do terminators and comments after the last statement, or semicolons inside a
// BEGIN ... END trigger or procedure body. The backslash escape and the "#" comment are read only
// for MySql, and the doubled quote for SingleFile. A block comment left open is reported on its
// own flag, not as a second statement.
TEST(SqlShape, TellsMoreThanOneStatement) {
    struct Case {
        const char *sql;
        db::Dialect dialect;
        bool multiple;
        bool unfinishedComment;
    };
    using D = db::Dialect;
    const Case cases[] = {
        {"select * from users; delete from victim", D::SingleFile, true, false},
        {"update users set Name='P1' where ID=1; update nope set x=1", D::MySql, true, false},
        {"select * from t;", D::SingleFile, false, false},
        {"select * from t ;  -- done\n  /* and done */ ;", D::SingleFile, false, false},
        {"select 'a;b', \"c;d\", [e;f], `g;h` from t", D::SingleFile, false, false},
        {"select 'it\\'s; x' from t", D::MySql, false, false},          // backslash escape
        {"select 'it''s; x' from t", D::SingleFile, false, false},        // doubled quote
        {"select 1 -- ; delete from t\n", D::SingleFile, false, false},
        {"select 1 # ; delete from t\n", D::MySql, false, false},
        {"select 1 /* ; delete from t */", D::SingleFile, false, false},
        {"select * from t /* never closed; delete from t", D::SingleFile, false, true},
        {"select * from t; /* never closed", D::SingleFile, false, true},
        {"create trigger tr after insert on t begin insert into u values (1); "
         "update u set a = case when a > 1 then 2 else 3 end; end", D::SingleFile, false, false},
        {"create trigger tr after insert on t begin insert into u values (1); end; delete from t",
         D::SingleFile, true, false},
        {"create procedure p() begin if 1 then select 1; end if; select 2; end", D::MySql, false, false},
        {";;", D::SingleFile, false, false},
        {"", D::SingleFile, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        const db::SqlShape s = db::analyseSql(QString::fromUtf8(c.sql), c.dialect);
        EXPECT_EQ(s.multipleStatements, c.multiple);
        EXPECT_EQ(s.unfinishedComment, c.unfinishedComment);
        // requireSingleStatement throws DbError exactly when either flag is set, so an open
        // comment that might hide a second statement is refused too.
        if (c.multiple || c.unfinishedComment)
            EXPECT_THROW(db::requireSingleStatement(QString::fromUtf8(c.sql), c.dialect), db::DbError);
        else
            EXPECT_NO_THROW(db::requireSingleStatement(QString::fromUtf8(c.sql), c.dialect));
    }
}

// Shapes analysed as Generic are paged for other dialects, so the analysis does not depend on the
// target dialect. SQL Server needs an ORDER BY before OFFSET, so an unordered statement gets ORDER
// BY (SELECT NULL). Generic has no paging clause and yields an empty string.
TEST(SqlShape, PagingClausePerDialect) {
    const db::SqlShape ordered = db::analyseSql("select * from t order by 1", db::Dialect::Generic);
    const db::SqlShape unordered = db::analyseSql("select * from t", db::Dialect::Generic);
    // A limit of -1 is written through as LIMIT -1, which SQLite reads as no limit, so only the
    // offset takes effect.
    EXPECT_EQ(db::pagedSql(ordered, db::Dialect::SingleFile, 20, -1), "select * from t order by 1\nLIMIT -1 OFFSET 20");
    EXPECT_EQ(db::pagedSql(ordered, db::Dialect::MySql, 20, 10), "select * from t order by 1\nLIMIT 10 OFFSET 20");
    EXPECT_EQ(db::pagedSql(ordered, db::Dialect::SqlServer, 20, 10),
              "select * from t order by 1\nOFFSET 20 ROWS FETCH NEXT 10 ROWS ONLY");
    EXPECT_EQ(db::pagedSql(unordered, db::Dialect::SqlServer, 20, 10),
              "select * from t\nORDER BY (SELECT NULL)\nOFFSET 20 ROWS FETCH NEXT 10 ROWS ONLY");
    EXPECT_EQ(db::pagedSql(ordered, db::Dialect::Generic, 20, 10), "");
    // The count wraps countCore, which drops the ORDER BY, in a derived table named q_count.
    EXPECT_EQ(db::countSql(ordered), "select count(*) from (\nselect * from t \n) q_count");
}

// The databases without an OFFSET clause, and the versions that have one, as their drivers name
// them.
TEST(SqlShape, PagingByVersionForDatabasesNotRunHere) {
    // Three shapes: one with a WHERE and a two-key ORDER BY, one with no ORDER BY, and one
    // starting with WITH.
    const db::SqlShape ordered = db::analyseSql("select a, b from t where a > 1 order by b desc, a", db::Dialect::Generic);
    const db::SqlShape unordered = db::analyseSql("select * from t", db::Dialect::Generic);
    const db::SqlShape with = db::analyseSql("with w as (select 1 x) select * from w", db::Dialect::Generic);
    // major is the server's major version, which picks between the old row-number forms and OFFSET
    // ... FETCH.
    struct Case {
        const db::SqlShape &shape;
        db::Dialect dialect;
        int major;
        qint64 offset, limit;
        const char *text;
    };
    using D = db::Dialect;
    // SQL Server before 11 numbers rows with ROW_NUMBER over the statement's ORDER BY and keeps
    // rows offset < n <= offset + limit. With offset 20 and limit 10 that gives > 20 AND <= 30,
    // and a limit of -1 drops the upper bound. Oracle before 12 nests ROWNUM twice. Db2 writes
    // FETCH FIRST, and with no limit it writes OFFSET alone.
    const Case cases[] = {
        {ordered, D::SqlServer, 10, 20, 10,
         "select * from (select q_.*, ROW_NUMBER() OVER (\norder by b desc, a\n) QM_ROW_NO from (\n"
         "select a, b from t where a > 1 \n) q_) q_n where QM_ROW_NO > 20 AND QM_ROW_NO <= 30 order by QM_ROW_NO"},
        {unordered, D::SqlServer, 9, 5, -1,
         "select * from (select q_.*, ROW_NUMBER() OVER (\nORDER BY (SELECT NULL)\n) QM_ROW_NO from (\n"
         "select * from t\n) q_) q_n where QM_ROW_NO > 5 order by QM_ROW_NO"},
        {with, D::SqlServer, 10, 0, 10, ""},   // no WITH in a derived table there
        {with, D::SqlServer, 11, 0, 10, "with w as (select 1 x) select * from w\nORDER BY (SELECT NULL)\nOFFSET 0 ROWS FETCH NEXT 10 ROWS ONLY"},
        {ordered, D::SqlServer, 16, 20, 10, "select a, b from t where a > 1 order by b desc, a\nOFFSET 20 ROWS FETCH NEXT 10 ROWS ONLY"},
        {ordered, D::Oracle, 11, 20, 10,
         "select * from (select q_.*, ROWNUM QM_ROW_NO from (\nselect a, b from t where a > 1 order by b desc, a\n) q_ "
         "where ROWNUM <= 30) where QM_ROW_NO > 20"},
        {ordered, D::Oracle, 12, 20, 10, "select a, b from t where a > 1 order by b desc, a\nOFFSET 20 ROWS FETCH NEXT 10 ROWS ONLY"},
        {ordered, D::Db2, 11, 20, 10, "select a, b from t where a > 1 order by b desc, a\nOFFSET 20 ROWS FETCH FIRST 10 ROWS ONLY"},
        {unordered, D::Db2, 0, 7, -1, "select * from t\nOFFSET 7 ROWS"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(db::pagedSql(c.shape, c.dialect, c.offset, c.limit, c.major), QString::fromUtf8(c.text));
        // Where paging is possible, pagingAddsRowNumber must agree with whether the text adds the
        // QM_ROW_NO column, so a caller knows an extra column comes back.
        if (*c.text) {
            EXPECT_EQ(db::pagingAddsRowNumber(c.dialect, c.major), QString::fromUtf8(c.text).contains("QM_ROW_NO"));
        }
    }
    EXPECT_FALSE(db::pagingAddsRowNumber(D::Oracle, 0));   // version unknown: taken as a current one

    // Driver-reported names map to dialects. MariaDB maps to MySql, and a DB2 name carries a
    // platform suffix. An unknown name such as ACCESS falls back to the default passed in.
    const std::pair<const char *, D> names[] = {
        {"Microsoft SQL Server", D::SqlServer}, {"PostgreSQL", D::PostgreSql}, {"MySQL", D::MySql},
        {"MariaDB", D::MySql},                  {"DB2/LINUXX8664", D::Db2},    {"Oracle", D::Oracle},
        {"SQLite", D::Sqlite},                  {"ACCESS", D::Generic},
    };
    for (const auto &[name, dialect] : names)
        EXPECT_EQ(db::dialectOf(QString::fromUtf8(name), D::Generic), dialect) << name;
}

// Only "select *" from one table, with an optional WHERE or ORDER BY, qualifies. written keeps the
// quoting as typed, while name strips brackets or backticks.
TEST(SqlShape, SimpleTableSelectFindsTheBaseTable) {
    const auto a = db::simpleTableSelect("select * from [学生 表] where name like '%x%'");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->written, "[学生 表]");
    EXPECT_EQ(a->name, "学生 表");
    const auto b = db::simpleTableSelect("SELECT * FROM `t` ORDER BY 1");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->name, "t");
    EXPECT_TRUE(db::simpleTableSelect("select * from t"));
    EXPECT_FALSE(db::simpleTableSelect("select a from t"));
    EXPECT_FALSE(db::simpleTableSelect("select * from t, u"));
    EXPECT_FALSE(db::simpleTableSelect("select * from t join u on 1=1"));
    EXPECT_FALSE(db::simpleTableSelect("select * from t group by a"));
    EXPECT_FALSE(db::simpleTableSelect("select * from t; delete from t"));
}

} // namespace
