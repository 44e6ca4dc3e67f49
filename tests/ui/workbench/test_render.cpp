// Renders the main window and each dialog to PNG files for a person to look at. Run by hand:
//   QM_SHOTS=/tmp/shots workbench_ui_tests --gtest_also_run_disabled_tests --gtest_filter='*Render*'
#include "WorkbenchFixture.h"
#include <QDir>

using namespace wbtest;

class RenderTest : public WorkbenchTest {};

// The DISABLED_ prefix keeps gtest from running this test unless --gtest_also_run_disabled_tests
// is given.
TEST_F(RenderTest, DISABLED_RenderWindows) {
    // QM_SHOTS picks the output directory, falling back to a shots folder under the temp
    // directory. mkpath creates it if it is missing.
    const QString dir = qEnvironmentVariable("QM_SHOTS", testing_support::tempDir() + "/shots");
    QDir().mkpath(dir);
    // Each grab comes after settle, so pending layout and paint have run. A failed save is
    // reported under the image's name.
    auto save = [&](QWidget *w, const QString &name) {
        settle();
        EXPECT_TRUE(w->grab().save(dir + "/" + name + ".png")) << name.toStdString();
    };
    save(form.get(), "form1-startup");
    for (const char *menu : {"dataaccess", "datamssql", "dataodbc", "datadb2", "dataoracle", "datamysql"}) {
        find<QAction>(menu)->trigger();
        settle();
        // Each data menu opens a SecondaryWindow. Every visible one is captured and then closed,
        // so the next menu starts with none open.
        for (QWidget *t : QApplication::topLevelWidgets())
            if (qobject_cast<SecondaryWindow *>(t) && t->isVisible()) {
                // The password box has a different name in each dialog. It is filled so that the
                // image shows an entry in the field.
                if (auto *pw = t->findChild<QLineEdit *>(QString(menu) == "dataoracle" ? "Text3" : (QString(menu) == "dataaccess" ? "Text2" : "Text4")))
                    pw->setText("secret");
                save(t, QString("dialog-") + menu);
                t->close();
            }
        settle();
    }
    connectWith(jetString(makeSqliteDb("shots.db", kUsersSql)));
    pickTable("users");
    form->Combo3->setText("2");
    form->Command2->click();
    save(form.get(), "form1-worked-example");
}
