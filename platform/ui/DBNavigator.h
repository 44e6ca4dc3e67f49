#pragma once
// Record navigator on a DataSource: first, prior, next, last, insert, delete, edit, post, cancel,
// refresh. Buttons are named nbFirst ... nbRefresh; each is enabled only where it can act.
#include "ui/DataSource.h"
#include <QWidget>

class QToolButton;

namespace ui {

class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel,
                  nbRefresh, ButtonCount };

    explicit DBNavigator(QWidget *parent = nullptr);
    void setDataSource(DataSource *src);
    DataSource *dataSource() const { return m_src; }
    QToolButton *button(Button b) const { return m_buttons[b]; }
    // What a click on the button does (the delete asks first).
    void BtnClick(Button b);

private:
    void updateButtons();

    DataSource *m_src = nullptr;
    QToolButton *m_buttons[ButtonCount] = {};
};

} // namespace ui
