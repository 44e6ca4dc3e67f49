// Test main: a QApplication on the offscreen platform, then GoogleTest.
#include "ui/QtTexts.h"
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt's own texts in Chinese, as both programs load them.
    ui::installChineseQtTexts(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
