// Form1's handlers of the text-area tools and the single-file database tools.
#include "FileTools.h"
#include "Form1.h"
#include "Module1.h"
#include "Module2.h"
#include "TextAreaTools.h"
#include "form2.h"
#include "ui/ColorDialog.h"
#include "ui/MessageBox.h"

void Form1::showlock_Click() {
    // The check mark and the read-only state always go together.
    const bool lock = !Text2->isReadOnly();
    showlock->setChecked(lock);
    Text2->setReadOnly(lock);
    if (lock)
        Text2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void Form1::showclear_Click() { Text2->setText(QString()); }

void Form1::showbg_Click() {
    try {
        if (const auto c = ui::chooseColor(this))
            wb::setColours(Text2, wb::bgrColour(*c), QColor());
    } catch (...) {
        ShowErrorMessage();
    }
}

void Form1::showfont_Click() {
    try {
        if (const auto c = ui::chooseColor(this))
            wb::setColours(Text2, QColor(), wb::bgrColour(*c));
    } catch (...) {
        ShowErrorMessage();
    }
}

void Form1::showopen_Click() {
    try {
        const FileDialogAnswer a = RunFileDialog(this, FileDialogKind::Open, textFileFilter(),
                                                 QStringLiteral("请选择要打开的文本文件"));
        if (!a.accepted)
            return;
        const QString text = ReadTextFile(a.path);
        Text2->setText(text);
        RememberFolder(a.path);
        Label1->setText(QStringLiteral("当前打开的文件:") + a.path);
    } catch (...) {
        ShowErrorMessage();
    }
}

void Form1::showsave_Click() {
    try {
        const FileDialogAnswer a = RunFileDialog(this, FileDialogKind::Save, textFileFilter(),
                                                 QStringLiteral("文本框内容另存为"));
        if (!a.accepted)
            return;
        WriteTextFile(a.path, Text2->text());
        RememberFolder(a.path);
        Text4->setText(a.path + QStringLiteral("保存成功!"));
    } catch (...) {
        ShowErrorMessage();
    }
}

void Form1::otheraccess_Click() {
    try {
        const FileDialogAnswer a = RunFileDialog(this, FileDialogKind::Save, accessFileFilter(),
                                                 QStringLiteral("选择ACCESS数据库存放处"));
        if (!a.accepted)
            return;
        CreateAccessDatabaseFile(a.path);
        RememberFolder(a.path);
        Text4->setText(QStringLiteral("新数据库建立成功，保存在") + a.path);
        ui::showMessage(this, QStringLiteral("新数据库建立成功,保存在") + a.path, QStringLiteral("提示"));
    } catch (...) {
        ShowErrorMessage();
    }
}

void Form1::othercom_Click() { form2::openCompactMode(); }

void Form1::connectFileTools() {
    connect(showlock, &QAction::triggered, this, [this] { showlock_Click(); });
    connect(showbg, &QAction::triggered, this, [this] { showbg_Click(); });
    connect(showfont, &QAction::triggered, this, [this] { showfont_Click(); });
    connect(showclear, &QAction::triggered, this, [this] { showclear_Click(); });
    connect(showopen, &QAction::triggered, this, [this] { showopen_Click(); });
    connect(showsave, &QAction::triggered, this, [this] { showsave_Click(); });
    connect(otheraccess, &QAction::triggered, this, [this] { otheraccess_Click(); });
    connect(othercom, &QAction::triggered, this, [this] { othercom_Click(); });
}
