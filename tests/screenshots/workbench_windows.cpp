// The workbench's main window and each connection dialog, saved as PNG files for a look by eye.
#include "ShotsDir.h"
#include "WorkbenchFixture.h"

using namespace wbtest;

class RenderTest : public WorkbenchTest {};

TEST_F(RenderTest, WorkbenchWindows) {
    const QString dir = shots::dir();
    // Every shot waits for settle() first, and a failed save reports the file name.
    auto save = [&](QWidget *w, const QString &name) {
        settle();
        EXPECT_TRUE(w->grab().save(dir + "/" + name + ".png")) << name.toStdString();
    };
    save(form.get(), "workbench_form1_startup");
    for (const char *menu : {"dataaccess", "datamssql", "dataodbc", "datadb2", "dataoracle", "datamysql"}) {
        // A menu whose dialog does not open is skipped without a shot.
        if (QWidget *t = openByMenu(menu)) {
            // The password field has a different name in each dialog: Text3 for Oracle, Text2 for
            // Access, and Text4 for the others.
            if (auto *pw = t->findChild<QLineEdit *>(QString(menu) == "dataoracle" ? "Text3" : (QString(menu) == "dataaccess" ? "Text2" : "Text4")))
                pw->setText("secret");
            save(t, QString("workbench_dialog_") + menu);
            t->close();
        }
        settle();
    }
    connectWith(jetString(makeSqliteDb("shots.db", kUsersSql)));
    pickTable("users");
    form->Combo3->setText("2");
    form->Command2->click();
    save(form.get(), "workbench_form1_users_page_1");
}
