/*
 * Turns a line edit into a password box that shows '#' for each character. One proxy style answers
 * the password-character hint, and every box made here shares that style.
 */
#include "ui/PasswordBox.h"
#include <QApplication>
#include <QLineEdit>
#include <QProxyStyle>

namespace ui {

namespace {
class HashPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};
} // namespace

void makePasswordBox(QLineEdit *box) {
    // Created on the first call only and shared by every later box; parented to qApp, so the
    // application rather than any one box owns and deletes it.
    static HashPasswordStyle *style = [] {
        auto *s = new HashPasswordStyle;
        s->setParent(qApp);   // lives as long as the application
        return s;
    }();
    box->setStyle(style);
    box->setEchoMode(QLineEdit::Password);
}

} // namespace ui
