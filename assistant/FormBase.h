#pragma once
// What the assistant's windows share: fonts, the Enter-key hook, and the secondary windows' frame
// (fixed dialog frame, close box only, stays on top, fixed start position).
#include <QFont>
#include <QWidget>
#include <functional>

class QLineEdit;

namespace assistant {

QFont songti(int pixels);        // "宋体" with the CJK fonts this system has
QFont sansSerif(int pixels);     // the windows' font: "MS Sans Serif", 11 pixels
QFont fontFamily(const QString &family, int pixels, bool bold = false);

// Calls handler(ch) for Enter (ch = '\r') before the widget gets the key; the key goes on.
void onKeyPress(QWidget *w, std::function<void(QChar &)> handler);
// Calls handler when the widget is pressed with the mouse.
void onClick(QWidget *w, std::function<void()> handler);
// The box keeps its caret and selects nothing when the keyboard enters it (Qt selects all).
void noSelectOnEntry(QLineEdit *edit);

// Runs an event handler: an error it does not catch goes to the default error box and the
// program goes on.
void runHandler(QWidget *parent, const std::function<void()> &handler);

// Gives a secondary window its frame: the caption, a fixed client size and start position, a close
// box only, on top of the main window; closing it leaves the program running.
void setUpDialogFrame(QWidget *window, const QString &caption, int clientWidth, int clientHeight,
                      int left, int top);

} // namespace assistant
