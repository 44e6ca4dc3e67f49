#pragma once
// A light look at a statement's text, enough to decide whether counting and paging can be left to
// the database (select count(*) from (...), LIMIT/OFFSET) or must be done by streaming the rows.
// It never parses SQL fully; anything it is unsure of is reported as not wrappable.
#include "data/ConnectionString.h"
#include "base/DbError.h"
#include <QString>
#include <optional>

namespace db {

struct SqlShape {
    QString firstWord;        // lower-case first keyword ("select", "insert", ...)
    bool singleStatement = false;
    // More than one statement: something other than spaces and comments after a ";" that ends a
    // statement (one inside a string, a quoted name, brackets, a comment or the BEGIN ... END
    // body of a CREATE TRIGGER or PROCEDURE ends nothing).
    bool multipleStatements = false;
    bool unfinishedComment = false;   // a "/*" that never closes
    // One select (or WITH ... select) whose rows can be counted in a subquery and paged by
    // appending the dialect's clause: no LIMIT/OFFSET/FETCH/FOR/INTO of its own at the top level.
    bool wrappable = false;
    bool hasOrderBy = false;  // a top-level ORDER BY (the last clause when wrappable)
    QString core;             // the text without trailing comments, spaces and ";"
    QString countCore;        // core without its trailing ORDER BY: the order does not change a count
    // Re-running gives the same rows and changes nothing (select, with, values, show, pragma...).
    bool rerunnable = false;
    // One select that may stand as a derived table, "(...) q", whatever clauses it has of its own
    // (LIMIT, TOP, ...): nothing at its top level that changes data or locks (INTO, FOR, LOCK).
    bool derivable = false;
};

SqlShape analyseSql(const QString &sql, Dialect dialect);

// Both programs ask this before they run a text the user typed: a text of several statements (or
// one whose comment never ends) is refused as a whole, with DbError, before anything runs.
void requireSingleStatement(const QString &sql, Dialect dialect);

// Text of a page query: rows from offset, at most limit rows (limit < 0: to the end). Empty when
// the dialect cannot page this statement. serverMajor is the database's major version (0: unknown,
// taken as a current one): SQL Server before 2012 and Oracle before 12c have no OFFSET clause and
// page by a row number instead.
QString pagedSql(const SqlShape &shape, Dialect dialect, qint64 offset, qint64 limit, int serverMajor = 0);
QString countSql(const SqlShape &shape);

// The same for a statement the database runs as a derived table: "select count(*) from (...) q"
// and "select * from (...) q" paged. Empty when the dialect cannot take this statement so.
QString derivedCountSql(const SqlShape &shape, Dialect dialect);
QString derivedPagedSql(const SqlShape &shape, Dialect dialect, qint64 offset, qint64 limit, int serverMajor = 0);

// Name of the helper column a page query may add at the end of its columns (the row number of
// dialects that page by it); readers drop it.
QString rowNumberColumn();
// Whether the page queries of this database add that column: Oracle before 12c, SQL Server before
// 2012.
bool pagingAddsRowNumber(Dialect dialect, int serverMajor);
// Whether a result's last column is that one, added by a page query (and not a column of the
// statement that happens to bear its name).
bool isAddedRowNumber(const QString &lastColumn, Dialect dialect, int serverMajor);

// "select * from <table> [where ...] [order by ...]" over one table: the table as written in the
// statement, its unquoted name and the text after it. Anything else (joins, groups, unions,
// qualified names) gives nothing.
struct TableSelect {
    QString written;
    QString name;
    QString rest;
};
std::optional<TableSelect> simpleTableSelect(const QString &sql);

// Removes one pair of [ ], ` ` or " " around a name.
QString unquoteName(const QString &name);

} // namespace db
