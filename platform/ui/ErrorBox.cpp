/*
 * Keeps the application title in a function-local static and shows error and plain message boxes
 * through the message box service.
 */
#include "ui/ErrorBox.h"
#include "ui/MessageBox.h"

namespace ui {

namespace {
QString &titleStore() {
    static QString title;
    return title;
}
} // namespace

void setApplicationTitle(const QString &title) { titleStore() = title; }
QString applicationTitle() { return titleStore(); }

QString errorBoxText(const QString &text) {
    // Example: "Disk full" becomes "Disk full.". Text ending in ")", which sorts before ".", is
    // returned unchanged, as is empty text.
    if (!text.isEmpty() && text.back() > QChar('.'))
        return text + QChar('.');
    return text;
}

void showErrorBox(QWidget *parent, const QString &text) {
    showMessage(parent, errorBoxText(text), applicationTitle(), Icon::Error, Buttons::Ok);
}

void showTextMessage(QWidget *parent, const QString &text) {
    MessageRequest r{text, applicationTitle(), Icon::None, Buttons::Ok, Answer::Ok};
    r.centredOnScreen = true;
    messageBoxService().show(parent, r);
}

} // namespace ui
