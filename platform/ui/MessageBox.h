#pragma once
// Message box service. Windows call showMessage(); tests replace the service with a double that
// records each box and answers from a script.
#include <QString>

class QWidget;

namespace ui {

enum class Icon { None, Information, Exclamation, Error, Question };
enum class Buttons { Ok, YesNo, OkCancel };
enum class Answer { Ok, Yes, No, Cancel };

struct MessageRequest {
    QString text;
    QString title;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    Answer defaultAnswer = Answer::Ok;   // with YesNo: Yes or No
    bool centredOnScreen = false;         // else centred over its parent window
};

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual Answer show(QWidget *parent, const MessageRequest &request) = 0;
};

// The real one: a modal QMessageBox.
class QtMessageBoxService : public MessageBoxService {
public:
    Answer show(QWidget *parent, const MessageRequest &request) override;
};

// The service in use; the Qt one unless replaced. Passing nullptr restores the Qt one.
MessageBoxService &messageBoxService();
void setMessageBoxService(MessageBoxService *service);

Answer showMessage(QWidget *parent, const QString &text, const QString &title,
                   Icon icon = Icon::None, Buttons buttons = Buttons::Ok,
                   Answer defaultAnswer = Answer::Ok);

} // namespace ui
