/*
 * Renders one page of the automatic or the manual query as text for the main window, updating the
 * shared WorkbenchState as it goes. renderPage opens its own connection and builds the statement,
 * using automaticStatement with the connection's quoting in the automatic mode. It then opens a
 * keyset recordset, sets the page size and clamps CurrentPage to the page count. Finally it
 * numbers and writes out each row of the page and closes everything before returning the texts in
 * a PageResult.
 */
#include "PageView.h"
#include "Logic.h"
#include "data/Connection.h"
#include "data/Recordset.h"

namespace wb {

namespace {
bool allFields(const QStringList &fieldList) {
    // Only the exact list {"*"} means all fields; a "*" among other names is quoted like any name.
    return fieldList.size() == 1 && fieldList.front() == QLatin1String("*");
}
} // namespace

QString automaticStatement(const QStringList &fieldList, const QString &tableName,
                           const std::function<QString(const QString &)> &quote) {
    QString fields;
    if (fieldList.isEmpty() || allFields(fieldList)) {
        fields = QStringLiteral("*");
    } else {
        QStringList names = fieldList;
        for (QString &n : names)
            n = quote(n);
        fields = names.join(QLatin1Char(','));
    }
    // Orders by the first column, descending.
    return "select " + fields + " from " + quote(tableName) + " order by 1 desc";
}

PageResult renderPage(WorkbenchState &s, PageMode mode, const QString &pageSizeText,
                      const QString &separatorText, const std::function<void()> &afterClamp,
                      QString *statementOut) {
    const bool automatic = mode == PageMode::Automatic;
    const QString CRLF = QStringLiteral("\r\n");
    PageResult r;

    // The separator is stored in the state before anything can fail, so it persists even if the
    // query throws.
    s.FieldSeparator = fieldSeparatorFrom(separatorText);

    db::Connection conn;
    conn.Open(s.ConnStr);
    db::Recordset rs;

    QStringList names;
    int lastColumn = -1;
    if (automatic) {
        // An empty field list is written back into the state as {"*"}.
        if (s.FieldList.isEmpty())
            s.FieldList = QStringList{QStringLiteral("*")};
        names = s.FieldList;
        lastColumn = int(names.size()) - 1;
    }
    QString text = QStringLiteral("查询字段：") + CRLF;
    if (automatic) {
        // For "*", the column count comes from the state's FieldCount rather than from the
        // recordset.
        if (allFields(s.FieldList))
            lastColumn = s.FieldCount - 1;
        r.statement = automaticStatement(s.FieldList, s.TableName,
                                         [&](const QString &n) { return conn.quoteIfNeeded(n); });
    } else {
        r.statement = s.QuerySql;
    }
    if (statementOut)
        *statementOut = r.statement;

    rs.Open(r.statement, conn, db::adOpenKeyset, db::adLockReadOnly);

    if (automatic) {
        s.QueryMode = QStringLiteral("自动查询");
        if (allFields(s.FieldList)) {
            for (int i = 0; i < s.FieldCount; ++i)
                text += "  [" + QString::number(i) + "]" + rs.FieldName(i);
        } else {
            for (const QString &n : names)
                text += n + s.FieldSeparator;
        }
        text += CRLF + CRLF;
    }

    // A statement the database can neither count nor page is then read once, for both.
    try {
        // A bad page size is ignored here; pageSizeFrom is called again below, where it throws.
        rs.expectPage(pageSizeFrom(pageSizeText), s.CurrentPage);
    } catch (const db::DbError &) {
        // the page size is reported where it is read
    }
    const qint64 recordCount = rs.RecordCount();
    s.RowsPerPage = pageSizeFrom(pageSizeText);
    rs.setPageSize(s.RowsPerPage);
    qint64 rowsLeft = rs.PageSize();
    // PageCount is capped at the 32-bit maximum so it fits PageTotal.
    s.PageTotal = qint32(qMin<qint64>(rs.PageCount(), std::numeric_limits<qint32>::max()));

    // With no rows, PageTotal is 0 and the page is raised to 1 and then lowered to 0, so the page
    // line reads "0/0".
    if (s.CurrentPage < 1)
        s.CurrentPage = 1;
    if (s.CurrentPage > s.PageTotal)
        s.CurrentPage = s.PageTotal;
    if (afterClamp)
        afterClamp();
    // The position is moved only when there is more than one page.
    if (s.PageTotal > 1)
        rs.setAbsolutePage(s.CurrentPage);

    if (!automatic) {
        for (int i = 0; i < rs.FieldCount(); ++i)
            text += "  [" + QString::number(i) + "]" + rs.FieldName(i);
        text += CRLF + CRLF;
        lastColumn = rs.FieldCount() - 1;
    }

    // Starts from the number of rows before this page. Example: page 3 with 20 rows per page
    // starts at 40, so its first row is numbered 41.
    s.RowNumber = qint64(rs.PageSize()) * (s.CurrentPage - 1);
    while (rowsLeft > 0 && !rs.IsEOF() && !rs.IsBOF()) {
        --rowsLeft;
        ++s.RowNumber;
        text += QString::number(s.RowNumber) + QStringLiteral("】");
        for (int j = 0; j <= lastColumn; ++j) {
            text += s.FieldSeparator;
            const db::Value v = rs.value(j);
            // A null value still gets its separator but adds no text.
            if (v)
                text += *v;
        }
        text += CRLF + CRLF;
        rs.MoveNext();
    }

    r.pageLine = (automatic ? QStringLiteral("记录条数：") : QStringLiteral("搜索记录条数：")) +
                 QString::number(recordCount) + QStringLiteral(" 页码：") +
                 QString::number(s.CurrentPage) + "/" + QString::number(s.PageTotal);
    r.pageBox = QString::number(s.CurrentPage);
    rs.Close();
    conn.Close();
    r.text = text;
    r.status = automatic ? r.statement + QStringLiteral("  操作成功！")
                         : s.QuerySql + QStringLiteral("  操作成功！当前模式：") + s.QueryMode;
    return r;
}

} // namespace wb
