/*
 * Scans a statement's text once, character by character, to fill an SqlShape: its first word,
 * where its significant text ends, whether it has a top-level ORDER BY or a clause that rules out
 * wrapping, and whether it is one statement. The scan skips comments and quoted text and tracks
 * bracket depth. The count and page builders then work only from that shape: countSql and pagedSql
 * use core and countCore, the derived variants wrap core as a subquery, and pageClause holds each
 * dialect's paging syntax. On older servers pageClause switches to a row-number query.
 * simpleTableSelect reuses the scan to recognise a plain select * over one table, and unquoteName
 * strips that table's quoting.
 */
#include "data/SqlShape.h"
#include <QRegularExpression>

namespace db {

namespace {

// $, @ and # count as word characters, so a name such as @p or #t scans as one word. Any non-ASCII
// character does too, so names in other scripts are not split.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('@')
           || c == QLatin1Char('#') || c.unicode() > 127;
}

} // namespace

// Tokens are words, quoted runs, brackets, semicolons and single other characters. Only words met
// at depth 0 count as top-level clauses.
SqlShape analyseSql(const QString &sql, Dialect dialect) {
    SqlShape s;
    const int n = int(sql.size());
    int depth = 0;
    int lastEnd = 0;           // end of the last significant token
    int orderPos = -1;         // start of the last top-level ORDER
    bool blocked = false;      // a top-level clause that rules out wrapping
    bool effects = false;      // a top-level clause that writes or locks
    bool afterSemicolon = false;
    bool multi = false;
    bool unbalanced = false;
    QString prevWord;
    int prevWordPos = -1;
    // Only MySQL takes a backslash as an escape inside single- and double-quoted text. In other
    // dialects a backslash is an ordinary character.
    const bool backslashEscapes = dialect == Dialect::MySql;
    int body = 0;              // BEGIN ... END depth of a CREATE TRIGGER / PROCEDURE body
    bool pendingEnd = false;   // an END whose next word tells whether it closes a body level
    // Whether an END closes a body is decided by the next token: the next word, or an empty word
    // when a non-word character or the end of the text comes first. In "END IF" the word "if"
    // leaves body as it is, while "END;" settles on ";" and body drops by one.
    const auto settleEnd = [&](const QString &nextWord) {
        if (!pendingEnd)
            return;
        pendingEnd = false;
        // END IF / LOOP / WHILE / REPEAT close what was never counted.
        if (nextWord != QLatin1String("if") && nextWord != QLatin1String("loop")
            && nextWord != QLatin1String("while") && nextWord != QLatin1String("repeat"))
            --body;
    };

    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // A -- comment runs up to the newline, which the next pass skips as space. The comment
        // never moves lastEnd, so trailing comments fall out of core.
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        // In MySQL a # starts a line comment. This is tested before isWordChar, which would
        // otherwise take # as part of a name.
        if (c == QLatin1Char('#') && dialect == Dialect::MySql) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
            if (end < 0) {
                unbalanced = true;
                s.unfinishedComment = true;
            }
            continue;
        }
        const int start = i;
        // Any non-word token settles a pending END with no following word, which lets "END;" close
        // a body level.
        if (!isWordChar(c))
            settleEnd(QString());
        // A semicolon ends a statement only outside brackets and outside a trigger or procedure
        // body. One inside a BEGIN ... END body leaves the text a single statement.
        if (c == QLatin1Char(';')) {
            if (depth == 0 && body <= 0)
                afterSemicolon = true;
            ++i;
            continue;   // a semicolon is not part of the core; one alone is no statement
        }
        // Any token after a top-level semicolon makes the text several statements, but spaces and
        // comments do not. So "select 1; -- done" is still one statement.
        if (afterSemicolon)
            multi = true;
        // Quoted text (strings, and names in quotes, backquotes or brackets) is skipped as one
        // token, so keywords and semicolons inside it are not seen. Clearing prevWord means ORDER
        // and BY only count as adjacent words.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            bool closed = false;
            while (i < n) {
                // The character after a backslash is skipped, so \' does not close a string.
                if (backslashEscapes && c != QLatin1Char('`') && c != QLatin1Char('[') && sql[i] == QLatin1Char('\\')) {
                    i += 2;
                    continue;
                }
                if (sql[i] == close) {
                    // A doubled closing quote stands for one quote inside the text. For brackets
                    // the first ] always ends the name.
                    if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                ++i;
            }
            if (!closed)
                unbalanced = true;
            lastEnd = i;
            prevWord.clear();
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
            lastEnd = i;
            prevWord.clear();
            continue;
        }
        // A closing bracket with no opener drives depth below zero and marks the text unbalanced.
        if (c == QLatin1Char(')')) {
            --depth;
            if (depth < 0)
                unbalanced = true;
            ++i;
            lastEnd = i;
            prevWord.clear();
            continue;
        }
        if (isWordChar(c)) {
            while (i < n && isWordChar(sql[i]))
                ++i;
            const QString word = sql.mid(start, i - start).toLower();
            if (s.firstWord.isEmpty())
                s.firstWord = word;
            settleEnd(word);
            // Body depth is tracked only for a CREATE statement at the top level. BEGIN opens a
            // level, CASE inside a body opens one too, and END inside a body waits for its next
            // word.
            if (depth == 0 && s.firstWord == QLatin1String("create")) {
                if (word == QLatin1String("begin") || (body > 0 && word == QLatin1String("case")))
                    ++body;
                else if (body > 0 && word == QLatin1String("end"))
                    pendingEnd = true;
            }
            if (depth == 0) {
                // ORDER BY is recognised only as two consecutive words at depth 0. orderPos keeps
                // the start of ORDER, and each later top-level ORDER BY replaces it, so the last
                // one wins.
                if (word == QLatin1String("by") && prevWord == QLatin1String("order"))
                    orderPos = prevWordPos;
                // Any of these words anywhere at the top level marks the statement as having its
                // own row limit, target or lock, so no paging clause may be appended to it.
                static const char *const blockers[] = {"limit", "offset", "fetch", "for", "into",
                                                        "procedure", "lock", "top"};
                for (const char *b : blockers)
                    if (word == QLatin1String(b))
                        blocked = true;
                // These words also rule out a derived table. LIMIT, OFFSET, FETCH and TOP do not,
                // since a derived table may keep them.
                static const char *const writers[] = {"for", "into", "procedure", "lock"};
                for (const char *b : writers)
                    if (word == QLatin1String(b))
                        effects = true;
            }
            prevWord = word;
            prevWordPos = start;
            lastEnd = i;
            continue;
        }
        // Any other character (operators, commas, dots).
        ++i;
        lastEnd = i;
        prevWord.clear();
    }

    settleEnd(QString());
    // core ends at the last significant token, dropping trailing spaces, comments and semicolons.
    // For example "select 1; -- x" gives "select 1".
    s.core = sql.left(lastEnd);
    s.multipleStatements = multi;
    // Unclosed quotes or comments, a stray ")" or brackets left open make the text not a single
    // statement. Such a text is then neither rerunnable, wrappable nor derivable.
    s.singleStatement = !multi && !unbalanced && depth == 0;
    // rerunnable is set only when the first word is one of these and the text is a single
    // statement.
    static const char *const readOnly[] = {"select", "with", "values", "show", "pragma", "explain",
                                           "describe", "desc", "table"};
    for (const char *w : readOnly)
        if (s.firstWord == QLatin1String(w))
            s.rerunnable = s.singleStatement;
    s.hasOrderBy = orderPos >= 0;
    s.wrappable = s.singleStatement && !blocked
                  && (s.firstWord == QLatin1String("select") || s.firstWord == QLatin1String("with"));
    // countCore cuts at the last top-level ORDER only for a wrappable statement, where ORDER BY is
    // the last clause. "select a from t order by a" gives "select a from t ". For any other
    // statement countCore equals core.
    s.countCore = s.wrappable && orderPos >= 0 ? sql.left(orderPos) : s.core;
    // derivable ignores LIMIT, OFFSET, FETCH and TOP but not the clauses that write or lock.
    s.derivable = s.singleStatement && !effects
                  && (s.firstWord == QLatin1String("select") || s.firstWord == QLatin1String("with"));
    return s;
}

namespace {

// The dialect's clause for rows [offset, offset + limit) appended to a statement; unordered is
// the statement without its own trailing ORDER BY (the same text when it has none).
QString pageClause(const QString &core, const QString &unordered, Dialect dialect, qint64 offset, qint64 limit,
                   int major) {
    // Only the lengths are compared. When countCore is passed as unordered, a shorter text means a
    // trailing ORDER BY was cut off. derivedPagedSql passes the same text twice and so never has
    // an order.
    const bool hasOrder = unordered.size() != core.size();
    switch (dialect) {
    case Dialect::SingleFile:
    case Dialect::Sqlite:
        // In SQLite a negative LIMIT means no limit, so -1 reads to the end. Offset 20 and limit
        // 10 append "LIMIT 10 OFFSET 20".
        return core + QStringLiteral("\nLIMIT %1 OFFSET %2").arg(limit < 0 ? -1 : limit).arg(offset);
    case Dialect::MySql:
        // MySQL takes OFFSET only after a LIMIT, so reading to the end is written as a very large
        // limit.
        return core + QStringLiteral("\nLIMIT %1 OFFSET %2")
                          .arg(limit < 0 ? QStringLiteral("18446744073709551615") : QString::number(limit))
                          .arg(offset);
    case Dialect::PostgreSql:
        // PostgreSQL takes OFFSET alone for the rows to the end.
        if (limit < 0)
            return core + QStringLiteral("\nOFFSET %1").arg(offset);
        return core + QStringLiteral("\nLIMIT %1 OFFSET %2").arg(limit).arg(offset);
    case Dialect::SqlServer: {
        // The unordered statement becomes a derived table, and ROW_NUMBER() is computed over the
        // statement's own ORDER BY text. The outer query then keeps the range. Offset 20 and limit
        // 10 keep QM_ROW_NO > 20 AND QM_ROW_NO <= 30. The helper column comes last, where readers
        // drop it.
        if (pagingAddsRowNumber(dialect, major)) {
            // Before 2012: the rows numbered in the statement's own order (a derived table may not
            // keep an ORDER BY of its own there), then the range taken by that number.
            const QString n = rowNumberColumn();
            // The ORDER BY clause itself is the tail of core past the unordered text.
            const QString order = hasOrder ? core.mid(unordered.size()) : QStringLiteral("ORDER BY (SELECT NULL)");
            const QString range = limit < 0 ? QStringLiteral("%1 > %2").arg(n).arg(offset)
                                            : QStringLiteral("%1 > %2 AND %1 <= %3").arg(n).arg(offset).arg(offset + limit);
            return QStringLiteral("select * from (select q_.*, ROW_NUMBER() OVER (\n%1\n) %2 from (\n%3\n) q_) q_n "
                                  "where %4 order by %2")
                .arg(order, n, unordered, range);
        }
        // OFFSET needs an ORDER BY; without one the rows keep the order the server gives.
        const QString ordered = hasOrder ? core : core + QStringLiteral("\nORDER BY (SELECT NULL)");
        if (limit < 0)
            return ordered + QStringLiteral("\nOFFSET %1 ROWS").arg(offset);
        // FETCH NEXT asks for at least one row, so a limit of 0 is sent as 1.
        return ordered + QStringLiteral("\nOFFSET %1 ROWS FETCH NEXT %2 ROWS ONLY").arg(offset).arg(qMax<qint64>(limit, 1));
    }
    case Dialect::Db2:
    case Dialect::Oracle:
        // pagingAddsRowNumber is true here only for Oracle before 12. The inner ROWNUM <= offset +
        // limit stops at the page's end, and the outer filter drops the rows before the page.
        // Offset 20 and limit 10 keep rows 21 to 30.
        if (pagingAddsRowNumber(dialect, major)) {
            // ROWNUM numbers the rows as they come out of the inner query, in its order.
            const QString n = rowNumberColumn();
            if (limit < 0)
                return QStringLiteral("select * from (select q_.*, ROWNUM %1 from (\n%2\n) q_) where %1 > %3")
                    .arg(n, core).arg(offset);
            return QStringLiteral("select * from (select q_.*, ROWNUM %1 from (\n%2\n) q_ where ROWNUM <= %3) where %1 > %4")
                .arg(n, core).arg(offset + limit).arg(offset);
        }
        // Later Oracle servers and DB2 take OFFSET ... ROWS, alone when reading to the end.
        if (limit < 0)
            return core + QStringLiteral("\nOFFSET %1 ROWS").arg(offset);
        // DB2's own words are FETCH FIRST; Oracle takes either.
        return core + QStringLiteral("\nOFFSET %1 ROWS FETCH %2 %3 ROWS ONLY")
                          .arg(offset)
                          .arg(dialect == Dialect::Db2 ? QStringLiteral("FIRST") : QStringLiteral("NEXT"))
                          .arg(qMax<qint64>(limit, 1));
    // An empty text tells the caller that this dialect cannot page the statement.
    case Dialect::Generic:
        return {};
    }
    return {};
}

} // namespace

QString rowNumberColumn() { return QStringLiteral("QM_ROW_NO"); }

// serverMajor 0 means unknown and is taken as a current server. SQL Server 10 gives true and 11
// gives false; Oracle 11 gives true and 12 gives false.
bool pagingAddsRowNumber(Dialect dialect, int serverMajor) {
    return serverMajor > 0
           && ((dialect == Dialect::Oracle && serverMajor < 12) || (dialect == Dialect::SqlServer && serverMajor < 11));
}

// Both conditions are needed: a statement's own column of that name is kept when the server's page
// queries add none.
bool isAddedRowNumber(const QString &lastColumn, Dialect dialect, int serverMajor) {
    return pagingAddsRowNumber(dialect, serverMajor) && lastColumn.compare(rowNumberColumn(), Qt::CaseInsensitive) == 0;
}

// The text is only scanned, never prepared, so a refusal comes before anything reaches the
// database.
void requireSingleStatement(const QString &sql, Dialect dialect) {
    const SqlShape s = analyseSql(sql, dialect);
    if (s.multipleStatements)
        throw DbError(QStringLiteral("一次只能执行一条SQL语句：这段文字含有多条语句（以“;”分开），其中任何一条都没有执行。"));
    if (s.unfinishedComment)
        throw DbError(QStringLiteral("SQL语句中的注释“/*”没有结束（缺少“*/”），语句没有执行。"));
}

// countCore has no trailing ORDER BY, which cannot change a count.
QString countSql(const SqlShape &shape) {
    return QStringLiteral("select count(*) from (\n") + shape.countCore + QStringLiteral("\n) q_count");
}

QString pagedSql(const SqlShape &shape, Dialect dialect, qint64 offset, qint64 limit, int serverMajor) {
    // A statement that is not wrappable gets no page query. A WITH statement gets none either on a
    // SQL Server that pages by row number, because its WITH would have to sit inside the derived
    // table.
    if (!shape.wrappable)
        return {};
    // Numbering the rows puts the statement in a derived table, where SQL Server takes no WITH.
    if (shape.firstWord == QLatin1String("with") && dialect == Dialect::SqlServer
        && pagingAddsRowNumber(dialect, serverMajor))
        return {};
    return pageClause(shape.core, shape.countCore, dialect, offset, limit, serverMajor);
}

// SQL Server and DB2 take no WITH inside a derived table.
static bool takesDerived(const SqlShape &shape, Dialect dialect) {
    // derivable already excludes INTO, FOR, LOCK and PROCEDURE at the top level. The generic
    // dialect has no paging syntax, so it gets nothing here.
    if (!shape.derivable || dialect == Dialect::Generic)
        return false;
    if (shape.firstWord == QLatin1String("with") && (dialect == Dialect::SqlServer || dialect == Dialect::Db2))
        return false;
    return true;
}

QString derivedCountSql(const SqlShape &shape, Dialect dialect) {
    if (!takesDerived(shape, dialect))
        return {};
    // Unlike countSql this keeps core whole, with any ORDER BY or LIMIT of its own, since the
    // statement runs as it stands inside the subquery.
    return QStringLiteral("select count(*) from (\n") + shape.core + QStringLiteral("\n) q_count");
}

QString derivedPagedSql(const SqlShape &shape, Dialect dialect, qint64 offset, qint64 limit, int serverMajor) {
    if (!takesDerived(shape, dialect))
        return {};
    // The wrapper has no ORDER BY, so the same text is passed twice and pageClause sees no order.
    // On SQL Server 2012 and later it then adds ORDER BY (SELECT NULL).
    const QString derived = QStringLiteral("select * from (\n") + shape.core + QStringLiteral("\n) q_page");
    return pageClause(derived, derived, dialect, offset, limit, serverMajor);
}

QString unquoteName(const QString &name) {
    const QString t = name.trimmed();
    // A text shorter than two characters cannot hold a quote pair, so it comes back trimmed as it
    // is.
    if (t.size() < 2)
        return t;
    const QChar open = t.front(), close = t.back();
    const bool quoted = (open == QLatin1Char('[') && close == QLatin1Char(']'))
                        || (open == QLatin1Char('`') && close == QLatin1Char('`'))
                        || (open == QLatin1Char('"') && close == QLatin1Char('"'));
    if (!quoted)
        return t;
    // The closing character is written twice inside the name.
    QString inner = t.mid(1, t.size() - 2);
    // For example [a]]b] gives a]b, and "x""y" gives x"y.
    inner.replace(QString(2, close), QString(close));
    return inner;
}

std::optional<TableSelect> simpleTableSelect(const QString &sql) {
    // The table is a bracketed, backquoted or double-quoted name with doubled closing characters
    // inside, or a plain run of word characters and $. A dot matches none of these, and a comma
    // cannot follow the name, so a.b or "t, u" fails here.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*select\s+\*\s+from\s+(\[(?:[^\]]|\]\])+\]|`(?:[^`]|``)+`|"(?:[^"]|"")+"|[\w$]+)(\s.*)?$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption
            | QRegularExpression::UseUnicodePropertiesOption);
    // The generic dialect applies no MySQL comment or escape rules. The match runs on core, so
    // trailing comments and ";" do not stop it.
    const SqlShape shape = analyseSql(sql, Dialect::Generic);
    if (!shape.singleStatement)
        return std::nullopt;
    const auto m = re.match(shape.core);
    if (!m.hasMatch())
        return std::nullopt;
    TableSelect t;
    t.written = m.captured(1);
    t.name = unquoteName(t.written);
    t.rest = m.captured(2);
    const QString rest = t.rest.trimmed().toLower();
    // What follows the table must be empty or begin with WHERE or ORDER, so a table alias gives
    // nothing.
    static const QRegularExpression restRe(QStringLiteral(R"(^((where|order)\b.*)?$)"),
                                           QRegularExpression::DotMatchesEverythingOption);
    if (!restRe.match(rest).hasMatch())
        return std::nullopt;
    // These words, matched whole anywhere in the rest, give nothing even after a WHERE.
    static const QRegularExpression blockers(QStringLiteral(R"(\b(union|intersect|except|group|having|join|limit|offset|fetch|for)\b)"));
    if (blockers.match(rest).hasMatch())
        return std::nullopt;
    return t;
}

} // namespace db
