// Connecting through the connection box, the table list, and connecting errors.
#include "WorkbenchFixture.h"

using namespace wbtest;

// Adds nothing to WorkbenchTest; it only groups these tests under their own name, using the
// fixture's form, message-box recorder and helpers.
class ConnectTest : public WorkbenchTest {};

TEST_F(ConnectTest, ConnectsAndListsTablesOnly) {
    // The view v must not appear in the table list, so only a and b are expected even though the
    // script creates three objects.
    const QString path = makeSqliteDb("shop.db",
                                      "create table b (x int); create table a (y int);"
                                      "create view v as select * from a;");
    // The surrounding spaces test trimming: the stored string and the history entry are expected
    // trimmed, while the box keeps the spaces.
    const QString conn = "  " + jetString(path) + " ";
    form->Combo2->setText(conn);
    click(form->Command1);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->last().text, QStringLiteral("数据库连接成功,请进行下一步操作"));
    EXPECT_EQ(boxes->last().title, QStringLiteral("提示"));
    EXPECT_EQ(boxes->last().icon, ui::Icon::None);

    // Combo1's item order is not part of the contract, so the names are sorted before the compare.
    QStringList tables;
    for (int i = 0; i < form->Combo1->count(); ++i)
        tables << form->Combo1->itemText(i);
    tables.sort();
    EXPECT_EQ(tables, (QStringList{"a", "b"}));
    EXPECT_EQ(form->Combo1->text(), QStringLiteral("请选择数据表查询"));
    EXPECT_EQ(form->List1->count(), 0);
    EXPECT_EQ(form->Label1->text(), "");
    EXPECT_EQ(form->Text4->text(), QStringLiteral(" ★ 数据库连接成功!当前数据库要有 2 个数据表，你现在可以对数据库进行操作了,查询数据库内容请选择数据表。"));
    // DbKind stays "unknown" when connecting through the box, because no dialog has named a
    // database kind.
    EXPECT_EQ(Module1().ConnStr, jetString(path));
    EXPECT_EQ(Module1().DbKind, "unknown");
    for (QWidget *w : {static_cast<QWidget *>(form->Command2), static_cast<QWidget *>(form->Command5),
                       static_cast<QWidget *>(form->Command6)})
        EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(form->optiontable->isEnabled());
    // The box keeps what was typed; the history holds the trimmed string.
    EXPECT_EQ(form->Combo2->text(), conn);
    ASSERT_EQ(form->Combo2->count(), 1);
    EXPECT_EQ(form->Combo2->itemText(0), jetString(path));

    // Enter connects again; the history takes the string a second time.
    QTest::keyClick(form->Combo2, Qt::Key_Return);
    // Each connect shows one more box and appends to the history even when the entry repeats, so
    // both counts go to 2.
    EXPECT_EQ(boxes->shown.size(), 2);
    EXPECT_EQ(form->Combo2->count(), 2);
}

// All 500 tables are made in one script, to show that neither the list nor the count in the status
// text stops short of that.
TEST_F(ConnectTest, FiveHundredTables) {
    QString sql;
    for (int i = 0; i < 500; ++i)
        sql += QStringLiteral("create table t%1 (x int);").arg(i);
    const QString path = makeSqliteDb("many.db", sql);
    connectWith(jetString(path));
    EXPECT_EQ(form->Combo1->count(), 500);
    EXPECT_TRUE(form->Text4->text().contains(QStringLiteral("要有 500 个数据表")));
}

TEST_F(ConnectTest, ErrorsShowTheErrorBoxAndChangeNothingElse) {
    const QString path = makeSqliteDb("locked.db", "create table t (x int);");
    const QString missing = testing_support::tempDir() + "/nothing-here.db";
    // Each case carries a label that is streamed into every failed expectation, so a failure names
    // its case.
    struct Case { QString conn; const char *what; };
    const Case cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source={unclosed", "does not parse"},
        {jetString(missing), "missing file"},
        {"   ", "only spaces"},
    };
    for (const Case &c : cases) {
        boxes->clear();
        form->Combo2->setText(c.conn);
        click(form->Command1);
        ASSERT_EQ(boxes->shown.size(), 1) << c.what;
        EXPECT_EQ(boxes->last().title, QStringLiteral("错误提示！")) << c.what;
        EXPECT_EQ(boxes->last().icon, ui::Icon::Exclamation) << c.what;
        EXPECT_EQ(boxes->last().buttons, ui::Buttons::Ok) << c.what;
        EXPECT_FALSE(boxes->last().text.isEmpty()) << c.what;
        EXPECT_EQ(form->Combo1->text(), QStringLiteral("你尚未连接数据库")) << c.what;
        EXPECT_EQ(form->Combo2->count(), 0) << c.what;
        EXPECT_FALSE(form->Command2->isEnabled()) << c.what;
        // ConnStr is set from the trimmed text even when the open fails; in the spaces-only case
        // it becomes empty.
        EXPECT_EQ(Module1().ConnStr, c.conn.trimmed()) << c.what;   // taken before the open
    }
    // A failed open of a missing path must not create that file.
    EXPECT_FALSE(QFile::exists(missing));
    // The file stays untouched by the failed attempts.
    connectWith(jetString(path));
    // A later successful connect that lists the one table shows the failed attempts left the
    // database usable.
    EXPECT_EQ(form->Combo1->count(), 1);
}

TEST_F(ConnectTest, DisconnectForgetsTheConnectionButKeepsKindAndHistory) {
    const QString path = makeSqliteDb("d.db", kUsersSql);
    connectWith(jetString(path));
    pickTable("users");
    // DbKind is set by hand so the test can show that disconnecting keeps it while the other state
    // fields are cleared.
    Module1().DbKind = "access";
    form->fileexit->trigger();
    const WorkbenchState &st = Module1();
    EXPECT_TRUE(st.ConnStr.isEmpty());
    EXPECT_TRUE(st.TableName.isEmpty());
    EXPECT_TRUE(st.QuerySql.isEmpty());
    EXPECT_EQ(st.FieldCount, 0);
    EXPECT_EQ(st.CurrentPage, 0);
    EXPECT_EQ(st.DbKind, "access");
    EXPECT_EQ(form->Combo1->count(), 0);
    // The history keeps its entry from the connect even though the box text is cleared.
    EXPECT_EQ(form->Combo2->count(), 1);
    EXPECT_EQ(form->Combo2->text(), "");
    EXPECT_FALSE(form->Command2->isEnabled());
    EXPECT_FALSE(form->Command5->isEnabled());
    EXPECT_FALSE(form->optiontable->isEnabled());
}

// The controls whose enabled state follows the connection, by name, in the state they are in.
static QStringList enabledControls(Form1 *f) {
    // The names are sorted before returning, so callers can compare against lists passed through
    // sorted() in any order.
    QStringList on;
    for (const char *name : {"Command1", "Command2", "Command4", "Command5", "Command6", "firstpage",
                             "prevpage", "nextpage", "lastpage", "Text1"})
        if (f->findChild<QWidget *>(QLatin1String(name))->isEnabled())
            on << QLatin1String(name);
    // These three entries are QActions rather than widgets, so they are looked up in a separate
    // pass.
    for (const char *name : {"optiontable", "optiondrop", "optiondcol"})
        if (f->findChild<QAction *>(QLatin1String(name))->isEnabled())
            on << QLatin1String(name);
    on.sort();
    return on;
}

// The list is taken by value, so a brace list of names can be sorted and returned in one
// expression.
static QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

TEST_F(ConnectTest, ControlStatesThroughConnectDisconnectAndReconnect) {
    const QString first = makeSqliteDb("first.db", kUsersSql);
    const QString second = makeSqliteDb("second.db", "create table other (z int);");
    // This is the baseline while connected with no page shown; the later expectations add page
    // controls to it.
    const QStringList connected = sorted({"Command1", "Command2", "Command5", "Command6", "optiontable"});
    EXPECT_EQ(enabledControls(form.get()), QStringList());

    connectWith(jetString(first));
    EXPECT_EQ(enabledControls(form.get()), connected);

    // Page 1 of 3.
    pickTable("users");
    // A page size of 1 over the three users rows gives page 1 of 3, so next and last are on while
    // first and prev stay off.
    form->Combo3->setText("1");
    click(form->Command2);
    EXPECT_EQ(enabledControls(form.get()),
              sorted(connected + QStringList{"Command4", "nextpage", "lastpage", "Text1"}));
    // On page 2 of 3 all four page buttons are enabled.
    click(form->nextpage);
    EXPECT_EQ(enabledControls(form.get()),
              sorted(connected + QStringList{"Command4", "firstpage", "prevpage", "nextpage", "lastpage", "Text1"}));

    // A new connection empties the page view, and its page controls go with it.
    connectWith(jetString(second));
    EXPECT_EQ(form->Text2->text(), QString());
    // The second connection brings the controls back to the connected baseline, with every page
    // control off.
    EXPECT_EQ(enabledControls(form.get()), connected);

    form->fileexit->trigger();
    EXPECT_EQ(enabledControls(form.get()), QStringList());

    // Connecting again from the history: as after the first connect.
    connectWith(jetString(first));
    EXPECT_EQ(enabledControls(form.get()), connected);
    pickTable("users");
    click(form->Command2);
    EXPECT_EQ(enabledControls(form.get()),
              sorted(connected + QStringList{"Command4", "nextpage", "lastpage", "Text1"}));
    // No step, including reconnecting from the history, raised a message box.
    EXPECT_TRUE(boxes->shown.isEmpty());
}
