#include "ui/MessageBox.h"
#include <QMessageBox>
#include <QPushButton>

namespace ui {

Answer QtMessageBoxService::show(QWidget *parent, const MessageRequest &r) {
    QMessageBox box(parent);
    box.setWindowTitle(r.title);
    box.setText(r.text);
    switch (r.icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (r.buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(r.defaultAnswer == Answer::No ? QMessageBox::No : QMessageBox::Yes);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(r.defaultAnswer == Answer::Cancel ? QMessageBox::Cancel : QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default:
        // Closing a Yes/No box by its close button counts as the non-destructive answer.
        return r.buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
}

namespace {
MessageBoxService *g_service = nullptr;
}

MessageBoxService &messageBoxService() {
    static QtMessageBoxService qtService;
    return g_service ? *g_service : qtService;
}

void setMessageBoxService(MessageBoxService *service) { g_service = service; }

Answer showMessage(QWidget *parent, const QString &text, const QString &title, Icon icon,
                   Buttons buttons, Answer defaultAnswer) {
    return messageBoxService().show(parent, MessageRequest{text, title, icon, buttons, defaultAnswer});
}

} // namespace ui
