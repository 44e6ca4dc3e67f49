#pragma once
// The help and tools menu entries that show text or open the maker's pages: the usage text, the
// home and forum pages, and the server scan that does not exist.
#include <QString>

class QWidget;

// The usage text: fifteen lines joined by CR LF, no line break after the last.
QString UsageText();

// Hand the maker's pages to the user's browser; nothing is reported when that fails.
void OpenHomePage(QWidget *mainWindow);
void OpenForumPage(QWidget *mainWindow);

// The message that there is no server scan.
void ShowNoScanMessage(QWidget *mainWindow);
