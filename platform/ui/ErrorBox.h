#pragma once
// The two boxes a window uses to tell the user something: the error box (an error's own text,
// the application title, an error icon, OK) and the plain message box (text, title, OK).
#include <QString>

class QWidget;

namespace ui {

// The title the boxes carry; each program sets it once at start.
void setApplicationTitle(const QString &title);
QString applicationTitle();

// The error's text, with "." appended when its last character sorts after "." (so a message
// ending in a letter, digit or CJK character gets its full stop; punctuation is left alone).
QString errorBoxText(const QString &text);
void showErrorBox(QWidget *parent, const QString &text);
// A plain message: the application title, no icon, one OK button, centred on the screen.
void showTextMessage(QWidget *parent, const QString &text);

} // namespace ui
