// The database assistant.
#include "Settings.h"
#include "Unit1.h"
#include "ui/ErrorBox.h"
#include "ui/ProgramIcon.h"
#include "ui/QtTexts.h"
#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // Qt's own texts are Chinese too, whatever the user's locale.
    ui::installChineseQtTexts(app);
    ui::setApplicationTitle(settings::ApplicationTitle());
    QApplication::setWindowIcon(ui::programIcon(QStringLiteral("sql")));
    assistant::CreateForms();   // Form1 first: it is the main window
    Form1->show();
    const int rc = app.exec();
    assistant::DestroyForms();
    return rc;
}
