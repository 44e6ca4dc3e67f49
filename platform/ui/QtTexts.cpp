/*
 * Loads Qt's Simplified Chinese translation from Qt's translations folder and installs it once;
 * later calls return true without loading again.
 */
#include "ui/QtTexts.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ui {

bool installChineseQtTexts(QCoreApplication &app) {
    // Set only after a successful install, so a failed load is tried again on the next call.
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    auto *t = new QTranslator(&app);
    if (!t->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    installed = t;
    return true;
}

} // namespace ui
