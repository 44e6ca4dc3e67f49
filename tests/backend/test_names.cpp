// Awkward table and field names (reserved words, ",", brackets, quotes, spaces, mixed case)
// through every statement the layer builds: field lists, search, table datasets and their edits.
#include "BackendTest.h"
#include "data/Dataset.h"
#include "base/DbError.h"

using namespace testing_support;

namespace {

const QStringList kFields = {"from", "where", "a,b", "c\"d", "e f", "order", "Price"};

class NamesTest : public BackendTest {
protected:
    // Table (id key, then kFields as text) holding rows (1, "x1", ...) and (2, "y2", ...).
    void makeAwkward(const QString &table) {
        QStringList cols = {QStringLiteral("id INTEGER PRIMARY KEY")};
        for (const QString &f : kFields)
            cols << conn.quote(f) + QStringLiteral(" VARCHAR(20)");
        exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(conn.quote(table), cols.join(", ")));
        for (int id : {1, 2}) {
            QStringList vals = {QString::number(id)};
            for (int i = 0; i < kFields.size(); ++i)
                vals << QStringLiteral("'%1%2_%3'").arg(id == 1 ? "x" : "y").arg(id).arg(i);
            exec(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(conn.quote(table), vals.join(", ")));
        }
    }
    // Rows read over a second connection, columns joined by "|".
    QStringList readBack(const QString &sql) {
        db::Connection other;
        other.Open(fresh.connectionString);
        db::Recordset rs;
        rs.Open(sql, other);
        QStringList out;
        while (!rs.IsEOF()) {
            QStringList cols;
            for (int i = 0; i < rs.FieldCount(); ++i)
                cols << rs.value(i).value_or("NULL");
            out << cols.join('|');
            rs.MoveNext();
        }
        return out;
    }
};

TEST_P(NamesTest, ReservedWordsAreQuotedPlainNamesAreNot) {
    for (const char *word : {"select", "from", "where", "order", "SELECT", "Table", "group"}) {
        SCOPED_TRACE(word);
        EXPECT_NE(conn.quoteIfNeeded(word), QString::fromLatin1(word));
    }
    for (const char *plain : {"goods", "price_1", "名字"}) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(conn.quoteIfNeeded(QString::fromUtf8(plain)), QString::fromUtf8(plain));
    }
    // A reserved word as a table and field name takes part in a statement once quoted.
    exec(QStringLiteral("CREATE TABLE %1 (%2 INTEGER)").arg(conn.quoteIfNeeded("select"), conn.quoteIfNeeded("from")));
    exec(QStringLiteral("INSERT INTO %1 VALUES (7)").arg(conn.quoteIfNeeded("select")));
    EXPECT_EQ(readBack(QStringLiteral("select %1 from %2").arg(conn.quoteIfNeeded("from"), conn.quoteIfNeeded("select"))),
              QStringList{"7"});
}

TEST_P(NamesTest, AwkwardTablesBrowseSearchAndEdit) {
    // "MyTable": created quoted, it keeps its case where bare names are folded to one.
    const QStringList tables = {"select", "we]ird", "c\"d", "a,b", "x`y", "MyTable"};
    for (const QString &table : tables) {
        SCOPED_TRACE(table.toStdString());
        makeAwkward(table);
        // Field list: each name quoted, then joined.
        QStringList quoted;
        for (const QString &f : kFields)
            quoted << conn.quoteIfNeeded(f);
        const QString qt = conn.quoteIfNeeded(table);
        const QStringList page = readBack("select " + quoted.join(',') + " from " + qt + " order by 1 desc");
        EXPECT_EQ(page, (QStringList{"y2_0|y2_1|y2_2|y2_3|y2_4|y2_5|y2_6", "x1_0|x1_1|x1_2|x1_3|x1_4|x1_5|x1_6"}));
        // Search on every field.
        for (int i = 0; i < kFields.size(); ++i)
            EXPECT_EQ(readBack("select id from " + qt + " where " + quoted[i] + " like '%x1%'"), QStringList{"1"})
                << kFields[i].toStdString();

        // Its key is found, so edits go by the key rather than by every value.
        EXPECT_EQ(conn.driver().primaryKey(table), QStringList{"id"});
        if (const auto f = conn.driver().tableFacts(table)) {
            EXPECT_EQ(f->key, QStringList{"id"});
            EXPECT_TRUE(f->rowidTable);
        }
        // The table dataset, by the name as a program writes it: read, update, insert, delete.
        for (const QString &cmd : {qt, conn.quote(table)}) {
            SCOPED_TRACE(cmd.toStdString());
            db::TableDataset t;
            t.setConnection(&conn);
            t.setCommandText(cmd);
            t.Open();
            ASSERT_EQ(t.GetFieldNames().mid(1), kFields);
            ASSERT_EQ(t.RecordCount(), 2);
            ASSERT_TRUE(t.CanModify());
            db::Row r;
            for (int c = 0; c < t.FieldCount(); ++c)
                r << t.value(0, c);
            r[2] = QStringLiteral("改");
            t.updateRow(0, r);
            t.insertRow({QStringLiteral("3"), QStringLiteral("n"), std::nullopt, QStringLiteral("k"),
                         std::nullopt, std::nullopt, std::nullopt, std::nullopt});
            EXPECT_EQ(readBack("select id, " + quoted[1] + ", " + quoted[2] + " from " + conn.quote(table) + " order by id"),
                      (QStringList{"1|改|x1_2", "2|y2_1|y2_2", "3|NULL|k"}));
            t.Refresh();
            ASSERT_EQ(t.RecordCount(), 3);
            qint64 row3 = -1;
            for (qint64 i = 0; i < 3; ++i)
                if (t.value(i, 0) == QStringLiteral("3"))
                    row3 = i;
            ASSERT_GE(row3, 0);
            t.deleteRow(row3);
            // Back as it was for the next round.
            r[2] = QStringLiteral("x1_1");
            qint64 row1 = -1;
            for (qint64 i = 0; i < t.RecordCount(); ++i)
                if (t.value(i, 0) == QStringLiteral("1"))
                    row1 = i;
            ASSERT_GE(row1, 0);
            t.updateRow(row1, r);
            EXPECT_EQ(readBack("select count(*) from " + qt), QStringList{"2"});
        }
    }
}

} // namespace

QM_BACKEND_SUITE(NamesTest);
