/*
 * Connects to the database named in Form1's connection box and reports errors in a message box.
 * ConnectDatabase opens a connection, reads its tables schema, clears the query views and disables
 * the page controls. It then lists the user tables into Combo1 through listTables, closes the
 * connection, enables the query controls and confirms success. Errors are not caught here: callers
 * catch them and call ShowErrorMessage, which rethrows the active exception to turn it into text.
 */
#include "Module2.h"
#include "Controls.h"
#include "Form1.h"
#include "Logic.h"
#include "Module1.h"
#include "data/Connection.h"
#include "data/Recordset.h"
#include "ui/MessageBox.h"
#include <QApplication>
#include <exception>

// Rethrows the exception being handled so each catch can pick its text; called with no active
// exception, the bare throw ends the program through std::terminate.
QString currentErrorDescription() {
    try {
        throw;
    } catch (const db::DbError &e) {
        return e.description();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("内存不足");
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

void ShowErrorMessage(const QString &description) {
    QWidget *parent = QApplication::activeWindow();
    ui::showMessage(parent, description, QStringLiteral("错误提示！"), ui::Icon::Exclamation,
                    ui::Buttons::Ok);
}

void ShowErrorMessage() { ShowErrorMessage(currentErrorDescription()); }

int listTables(db::Recordset *rs, QComboBox *combo) {
    auto *box = qobject_cast<wb::ComboBox *>(combo);
    int listed = 0;
    while (!rs->IsEOF()) {
        // A row with no TABLE_TYPE value counts as empty and is skipped, so only rows marked
        // exactly "TABLE" are listed.
        if (rs->value(QStringLiteral("TABLE_TYPE")).value_or(QString()) == QLatin1String("TABLE")) {
            const QString name = rs->value(QStringLiteral("TABLE_NAME")).value_or(QString());
            // A wb::ComboBox takes the name through its own list; any other combo box gets a plain
            // item.
            if (box)
                box->addListItem(name);
            else
                combo->addItem(name);
            ++listed;
        }
        rs->MoveNext();
    }
    return listed;
}

void ConnectDatabase() {
    Form1 *f = Form1::instance();
    WorkbenchState &st = Module1();
    wb::WaitCursor wait;
    db::Connection conn;
    // ConnStr is stored before Open, so if Open throws, ConnStr already holds the new text while
    // DbKind still holds the previous kind.
    st.ConnStr = wb::trimSpaces(f->Combo2->text());
    conn.Open(st.ConnStr);
    st.DbKind = wb::dbKindFor(st.ConnStr);
    auto schema = conn.OpenSchema(db::adSchemaTables);

    // Table names go straight into the list: no fixed-size name table, no 16-bit row counter.
    f->Combo1->clearList();
    f->List1->clear();
    f->Text2->setText(QString());
    f->Text1->setText(QString());
    f->Label1->setText(QString());
    f->Label2->setText(QString());
    f->Combo1->setText(QStringLiteral("请选择数据表查询"));
    // The page view is gone with the old connection: its page controls would page through a
    // table of the database connected before.
    for (QWidget *w : std::initializer_list<QWidget *>{f->firstpage, f->prevpage, f->nextpage,
                                                       f->lastpage, f->Command4, f->Text1})
        w->setEnabled(false);
    // The returned count is not used: the message below counts Combo1's items instead.
    listTables(schema.get(), f->Combo1);
    schema.reset();
    conn.Close();

    f->Command2->setEnabled(true);
    f->Command5->setEnabled(true);
    f->Command6->setEnabled(true);
    f->optiontable->setEnabled(true);
    wait.release();

    ui::showMessage(QApplication::activeWindow(), QStringLiteral("数据库连接成功,请进行下一步操作"),
                    QStringLiteral("提示"));
    f->Text4->setText(QStringLiteral(" ★ 数据库连接成功!当前数据库要有 ") +
                      QString::number(f->Combo1->count()) +
                      QStringLiteral(" 个数据表，你现在可以对数据库进行操作了,查询数据库内容请选择数据表。"));
    // Reached only when every step above succeeded, so only strings that actually connected are
    // added to the connection box's list.
    f->Combo2->addListItem(st.ConnStr);
}
