// form2's compact mode, its browse button and its compact button.
#include "FileTools.h"
#include "Form1.h"
#include "Module2.h"
#include "TextAreaTools.h"
#include "form2.h"
#include "ui/MessageBox.h"

form2 *form2::openCompactMode() {
    form2 *f = ui::SecondaryWindow::instance<form2>();
    f->setMode(CompactMode);
    f->open();
    return f;
}

// A cancelled dialog leaves Text1 and the remembered folder unchanged. Any exception from the
// dialog or from remembering the folder is reported through ShowErrorMessage.
void form2::Command1_Click() {
    try {
        const FileDialogAnswer a = RunFileDialog(this, FileDialogKind::Open, accessFileFilter(),
                                                 QStringLiteral("请选择要使用的ACCESS文件路径"));
        if (!a.accepted)
            return;
        Text1->setText(a.path);
        RememberFolder(a.path);
    } catch (...) {
        ShowErrorMessage();
    }
}

void form2::Command3_Click() {
    try {
        // Taken exactly as typed: the engine reports an empty or wrong path itself.
        const QString p = Text1->text(), w = Text2->text();
        const qint64 size = CompactAccessDatabaseInPlace(p, w);
        ui::showMessage(this, QStringLiteral("操作成功"), QStringLiteral("提示信息"));
        // The main window's status box is updated only when Form1 has an instance; the success
        // message comes first either way.
        if (Form1 *main = Form1::instance())
            main->Text4->setText(compactStatusText(p, size));
    } catch (...) {
        ShowErrorMessage();
    }
}

// Called from the constructor, so browse and compact are wired before the window is first shown.
void form2::connectFileTools() {
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}
