#include "Form1.h"
#include "ui/ProgramIcon.h"
#include "ui/QtTexts.h"
#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // Qt's own texts are Chinese too, whatever the user's locale.
    ui::installChineseQtTexts(app);
    // Every window of the program carries its icon.
    QApplication::setWindowIcon(ui::programIcon(QStringLiteral("quillmere")));
    // The program ends when its last window has closed, the main window included.
    QApplication::setQuitOnLastWindowClosed(true);
    Form1 w;
    w.show();
    return app.exec();
}
