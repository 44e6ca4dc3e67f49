/*
 * Builds a row of tool buttons that drive a DataSource and keeps their enabled state in step with
 * it. Every click goes through BtnClick, which calls the matching DataSource method and shows any
 * DbError in an error box. updateButtons recomputes all buttons from the source's activity,
 * editing state, current row and row count whenever the source signals a change.
 */
#include "ui/DBNavigator.h"
#include "ui/ErrorBox.h"
#include <QHBoxLayout>
#include <QToolButton>

namespace ui {

namespace {
struct ButtonDef {
    const char *name;
    const char *glyph;
    const char *hint;
};
// Indexed by the Button enum, so the entries must stay in the same order as nbFirst through
// nbRefresh.
const ButtonDef kButtons[DBNavigator::ButtonCount] = {
    {"nbFirst", "|◀", "第一条记录"}, {"nbPrior", "◀", "上一条记录"},
    {"nbNext", "▶", "下一条记录"},   {"nbLast", "▶|", "最后一条记录"},
    {"nbInsert", "+", "插入记录"},   {"nbDelete", "−", "删除记录"},
    {"nbEdit", "▲", "编辑记录"},     {"nbPost", "✔", "保存修改"},
    {"nbCancel", "✘", "取消修改"},   {"nbRefresh", "↻", "刷新数据"},
};
} // namespace

DBNavigator::DBNavigator(QWidget *parent) : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(kButtons[i].name);
        b->setText(QString::fromUtf8(kButtons[i].glyph));
        b->setToolTip(QString::fromUtf8(kButtons[i].hint));
        b->setAutoRaise(true);
        // With no focus, clicking a button leaves keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
        m_buttons[i] = b;
        // Each lambda captures i by value, so it keeps its own button's index.
        connect(b, &QToolButton::clicked, this, [this, i] { BtnClick(Button(i)); });
    }
    // With no source yet, active is false and every button starts disabled.
    updateButtons();
}

void DBNavigator::setDataSource(DataSource *src) {
    // Drops every connection from the old source to this navigator before the new one is wired.
    if (m_src)
        disconnect(m_src, nullptr, this, nullptr);
    m_src = src;
    if (src) {
        for (auto sig : {&DataSource::reset, &DataSource::rowCountChanged, &DataSource::stateChanged})
            connect(src, sig, this, &DBNavigator::updateButtons);
        // currentChanged carries a row argument, so its member pointer has another type and cannot
        // join the list above.
        connect(src, &DataSource::currentChanged, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

void DBNavigator::BtnClick(Button b) {
    // A disabled button does nothing, even when BtnClick is called directly.
    if (!m_src || !m_buttons[b]->isEnabled())
        return;
    try {
        switch (b) {
        case nbFirst: m_src->first(); break;
        case nbPrior: m_src->prior(); break;
        case nbNext: m_src->next(); break;
        case nbLast: m_src->last(); break;
        case nbInsert: m_src->insert(); break;
        // A read-only source throws from refuseIfReadOnly, so the error box appears instead of the
        // delete question.
        case nbDelete:
            m_src->refuseIfReadOnly();   // before asking
            if (confirmDeleteRecord(window()))
                m_src->deleteCurrent();
            break;
        case nbEdit: m_src->edit(); break;
        case nbPost: m_src->post(); break;
        case nbCancel: m_src->cancel(); break;
        case nbRefresh: m_src->refresh(); break;
        default: break;
        }
    } catch (const db::DbError &e) {
        showErrorBox(window(), e.description());
    }
    // This also runs after a caught error, so the buttons show whatever state the source is left
    // in.
    updateButtons();
}

void DBNavigator::updateButtons() {
    const bool active = m_src && m_src->active();
    const bool editing = active && m_src->editing();
    const qint64 row = active ? m_src->currentRow() : -1;
    const qint64 n = active ? m_src->rowCount() : 0;
    // On a read-only database the edit buttons stay usable so that a click says why nothing changes.
    const bool canModify = active && (m_src->canModify() || m_src->readOnly());
    // Example: row 0 of 5 gives bof true and eof false, and row 4 gives eof true. With no rows
    // (row -1, n 0), both hold.
    const bool bof = row <= 0;
    const bool eof = row < 0 || row >= n - 1;
    m_buttons[nbFirst]->setEnabled(active && !bof);
    m_buttons[nbPrior]->setEnabled(active && !bof);
    m_buttons[nbNext]->setEnabled(active && !eof);
    m_buttons[nbLast]->setEnabled(active && !eof);
    m_buttons[nbInsert]->setEnabled(canModify);
    m_buttons[nbDelete]->setEnabled(canModify && row >= 0);
    m_buttons[nbEdit]->setEnabled(canModify && !editing && row >= 0);
    m_buttons[nbPost]->setEnabled(editing);
    m_buttons[nbCancel]->setEnabled(editing);
    m_buttons[nbRefresh]->setEnabled(active);
}

} // namespace ui
