#pragma once
// Reading a driver's cursor to its end in tests.
#include "data/Driver.h"
#include <QList>

namespace testing_support {

inline QList<db::Row> readAll(db::Cursor &c) {
    QList<db::Row> rows;
    while (c.next()) {
        db::Row r;
        for (int i = 0; i < c.columnCount(); ++i)
            r.append(c.value(i));
        rows.append(r);
    }
    return rows;
}

} // namespace testing_support
