#pragma once
// The workbench's process-wide state: one record from program start to end.
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct WorkbenchState {
    QString ConnStr;          // the connection string that last opened
    QString TableName;        // table picked in Combo1
    // Fields of the automatic query, each name whole (a name may hold ","), or {"*"} for all.
    QStringList FieldList;
    QString QuerySql;         // statement of the manual paged view (always a select)
    QString QueryMode;        // "自动查询", "手工查询" or empty
    QString FieldSeparator;   // put before each field value of a rendered row
    QString DbKind;           // "access", "mssql", "odbc", "db2", "oracle", "mysql", "unknown"
    QString LastFolder;       // initial folder of the file dialogs
    qint32 FieldCount = 0;
    qint32 RowsPerPage = 0;
    qint64 CurrentPage = 0;
    qint32 PageTotal = 0;
    qint64 RowNumber = 0;     // wide on purpose: pages beyond row 32,767 are numbered correctly
};

// The one instance.
WorkbenchState &Module1();
