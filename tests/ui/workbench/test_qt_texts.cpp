// Qt's own texts in Chinese, as the programs show them: the real message box's buttons, the real
// file dialog with the workbench's filters, a text box's context menu.
#include "WorkbenchFixture.h"
#include "support/FakeFileDialog.h"
#include "ui/ColorDialog.h"
#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <functional>

using namespace wbtest;

namespace {

// Runs inspect on the modal dialog once it is up, then closes it.
template <class D> void whenShown(std::function<void(D *)> inspect) {
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
        if (auto *d = qobject_cast<D *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            inspect(d);
            d->reject();
        }
    });
    timer->start();
}

QStringList buttonTexts(const QList<QAbstractButton *> &buttons) {
    QStringList out;
    for (QAbstractButton *b : buttons)
        out << b->text();
    out.sort();
    return out;
}

// A menu or button text without its accelerator ("(&U)", "&") and shortcut ("\tCtrl+Z").
QString bare(QString text) {
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    text.remove(QLatin1Char('&'));
    return text;
}

const QRegularExpression kLatin(QStringLiteral("[A-Za-z]"));

} // namespace

class QtTextsTest : public WorkbenchTest {};

TEST_F(QtTextsTest, MessageBoxButtonsAreChinese) {
    ui::QtMessageBoxService real;
    const struct {
        ui::Buttons buttons;
        QStringList texts;
    } cases[] = {
        {ui::Buttons::Ok, {QStringLiteral("确定")}},
        {ui::Buttons::OkCancel, {QStringLiteral("取消"), QStringLiteral("确定")}},
        {ui::Buttons::YesNo, {QStringLiteral("否"), QStringLiteral("是")}},
    };
    for (const auto &c : cases) {
        QStringList seen;
        whenShown<QMessageBox>([&](QMessageBox *box) {
            for (QAbstractButton *b : box->buttons())
                seen << bare(b->text());
            seen.sort();
        });
        real.show(form.get(), {QStringLiteral("内容"), QStringLiteral("提示"), ui::Icon::Information, c.buttons});
        EXPECT_EQ(seen, c.texts);
    }
}

TEST_F(QtTextsTest, FileDialogIsChineseAndShowsEachPatternOnce) {
    // The request the text-import menu makes, shown by the real dialog.
    testing_support::FakeFileDialog files;
    find<QAction>("showopen")->trigger();
    ASSERT_EQ(files.requests.size(), 1);
    ui::FileDialogRequest request = files.last();
    request.directory = testing_support::tempDir();
    ui::setFileDialogService(nullptr);

    QString title;
    QStringList filters, buttons;
    whenShown<QFileDialog>([&](QFileDialog *d) {
        title = d->windowTitle();
        if (auto *combo = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < combo->count(); ++i)
                filters << combo->itemText(i);
        if (auto *box = d->findChild<QDialogButtonBox *>())
            buttons = buttonTexts(box->buttons());
    });
    ui::QtFileDialogService().run(form.get(), request);
    EXPECT_EQ(title, request.title);
    EXPECT_EQ(filters, (QStringList{QStringLiteral("文本文件 (*.txt)"), QStringLiteral("所有文件 (*.*)")}));
    ASSERT_EQ(buttons.size(), 2);
    for (const QString &b : buttons)
        EXPECT_FALSE(bare(b).contains(kLatin)) << b.toStdString();

    // Without a title of its own the dialog carries Qt's, in Chinese.
    request.title.clear();
    whenShown<QFileDialog>([&](QFileDialog *d) { title = d->windowTitle(); });
    ui::QtFileDialogService().run(form.get(), request);
    EXPECT_EQ(title, QStringLiteral("打开"));
}

TEST_F(QtTextsTest, ColorDialogIsChinese) {
    QString title;
    QStringList texts;
    whenShown<QColorDialog>([&](QColorDialog *d) {
        title = d->windowTitle();
        for (QAbstractButton *b : d->findChildren<QAbstractButton *>())
            if (!b->text().isEmpty())
                texts << b->text();
        for (QLabel *l : d->findChildren<QLabel *>())
            if (!l->text().isEmpty() && !l->text().startsWith(QLatin1Char('<')))
                texts << l->text();
    });
    ui::QtColorDialogService().choose(form.get(), {});
    EXPECT_EQ(title, QStringLiteral("选择颜色"));
    ASSERT_GE(texts.size(), 4);
    for (const QString &t : texts)   // "HTML" is a name, the same in Chinese
        EXPECT_FALSE(bare(t).remove(QStringLiteral("HTML")).contains(kLatin)) << t.toStdString();
}

TEST_F(QtTextsTest, TextBoxContextMenuIsChinese) {
    // The SQL box is editable (undo, cut, copy, paste, delete, select all); the result area is
    // read-only (copy, select all).
    const struct {
        wb::TextBox *box;
        int actions;
        const char *has;
    } cases[] = {{form->Text3, 6, "粘贴"}, {form->Text2, 2, "全选"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        std::unique_ptr<QMenu> menu(c.box->createStandardContextMenu());
        QStringList texts;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                texts << a->text();
        EXPECT_GE(texts.size(), c.actions) << texts.join(' ').toStdString();
        for (const QString &t : texts)
            EXPECT_FALSE(bare(t).contains(kLatin)) << t.toStdString();
        EXPECT_TRUE(texts.join(' ').contains(QString::fromUtf8(c.has))) << texts.join(' ').toStdString();
    }
}
