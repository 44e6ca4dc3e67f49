// The Access dialog's file dialog as the real one shows it: Qt's title in Chinese and each
// filter's pattern once.
#include "AssistantFixture.h"
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QTimer>

using namespace assistant_test;

TEST_F(AssistantTest, AccessFileDialogTitleAndFilters) {
    Form1->Access2Click();
    Form7->SpeedButton1->click();
    // The click hands its request to the recording file service instead of opening a dialog, so
    // exactly one request must be on record before the real dialog is run with it.
    ASSERT_EQ(files.requests.size(), 1);
    ui::FileDialogRequest request = files.last();
    // Pointing the request at the temporary folder gives the real dialog a folder that exists.
    request.directory = testing_support::tempDir();

    QString title;
    QStringList filters;
    QTimer timer;
    timer.setInterval(10);
    // run() blocks in the modal dialog's own loop, so this timer polls every 10 ms from inside it.
    // It stops before reading so it fires only once, takes the title and each filter entry, and
    // rejects the dialog so run() returns.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            timer.stop();
            title = d->windowTitle();
            if (auto *combo = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
                for (int i = 0; i < combo->count(); ++i)
                    filters << combo->itemText(i);
            d->reject();
        }
    });
    timer.start();
    ui::QtFileDialogService().run(Form7, request);
    EXPECT_EQ(title, QStringLiteral("打开"));
    EXPECT_EQ(filters, (QStringList{QStringLiteral("*.mdb"), QStringLiteral("*.*")}));
    Form7->SpeedButton3->click();
}
