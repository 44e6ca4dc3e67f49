/*
 * Shows modal message boxes through a replaceable service. showMessage packs its arguments into a
 * MessageRequest for the service in the slot. The Qt service maps the request's icon and buttons
 * onto a QMessageBox, then maps its result back onto an Answer.
 */
#include "ui/MessageBox.h"
#include "ui/ServiceSlot.h"
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QPushButton>

namespace ui {

namespace {
// A box that opens in the middle of its screen instead of over its parent.
class ScreenCentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    // Set before exec(); showEvent moves the box only when this is true.
    bool centred = false;

protected:
    void showEvent(QShowEvent *e) override {
        QMessageBox::showEvent(e);   // sizes the box and places it over the parent
        if (!centred)
            return;
        // Example: an available area of 1920x1040 at 0,0 has its centre at 959,519, so a 400x200
        // box moves to 759,419.
        QScreen *s = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (s)
            move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
};
} // namespace

Answer QtMessageBoxService::show(QWidget *parent, const MessageRequest &r) {
    ScreenCentredBox box(parent);
    box.centred = r.centredOnScreen;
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
        // Any default other than No selects Yes, so Ok or Cancel given here means Yes.
        box.setDefaultButton(r.defaultAnswer == Answer::No ? QMessageBox::No : QMessageBox::Yes);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        // Likewise, any default but Cancel selects Ok.
        box.setDefaultButton(r.defaultAnswer == Answer::Cancel ? QMessageBox::Cancel : QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    // The Ok button's result also lands here and maps to Answer::Ok.
    default:
        // Closing a Yes/No box by its close button counts as the non-destructive answer.
        return r.buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
}

namespace {
ServiceSlot<MessageBoxService, QtMessageBoxService> g_slot;
}

MessageBoxService &messageBoxService() { return g_slot.get(); }
void setMessageBoxService(MessageBoxService *service) { g_slot.set(service); }

Answer showMessage(QWidget *parent, const QString &text, const QString &title, Icon icon,
                   Buttons buttons, Answer defaultAnswer) {
    // Goes through messageBoxService(), so a replacement service sees every box; centredOnScreen
    // is left false.
    return messageBoxService().show(parent, MessageRequest{text, title, icon, buttons, defaultAnswer});
}

} // namespace ui
