#pragma once
// The paged text view without its window: renders the current page of the automatic query
// (chosen fields of the picked table) or of the manual query (a select from the SQL box) as text,
// updating the workbench state as it goes.
#include "Module1.h"
#include <QString>
#include <functional>

namespace wb {

enum class PageMode { Automatic, Manual };

struct PageResult {
    QString statement;   // the statement that was opened
    QString text;        // for Text2
    QString pageLine;    // for Label2
    QString pageBox;     // for Text1
    QString status;      // for Text4
};

// Renders CurrentPage of the state's query over a new connection to ConnStr. pageSizeText is the
// page-size box, separatorText the separator box. afterClamp runs right after the page number has
// been brought into range (the page buttons). Throws on error; the state keeps what was changed
// before the failing step. statementOut, when given, receives the statement once it is built.
PageResult renderPage(WorkbenchState &state, PageMode mode, const QString &pageSizeText,
                      const QString &separatorText, const std::function<void()> &afterClamp = {},
                      QString *statementOut = nullptr);

// The automatic statement for a field list ({"*"} or names) and a table; each name is quoted by
// quote before the names are joined by ",".
QString automaticStatement(const QStringList &fieldList, const QString &tableName,
                           const std::function<QString(const QString &)> &quote);

} // namespace wb
