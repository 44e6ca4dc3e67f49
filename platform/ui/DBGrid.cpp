#include "ui/DBGrid.h"
#include "ui/ErrorBox.h"
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>
#include <climits>

namespace ui {

// Cell editors that report the first keystroke, and column lines without row lines.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(w))
            QObject::connect(line, &QLineEdit::textEdited, m_grid, [g = m_grid] { g->editorTyped(); });
        m_grid->m_editor = w;
        return w;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QColor(0xb8, 0xbc, 0xb0));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }

private:
    DBGrid *m_grid;
};

DataSourceModel::DataSourceModel(QObject *parent) : QAbstractTableModel(parent) {}

void DataSourceModel::setDataSource(DataSource *src) {
    if (m_src)
        disconnect(m_src, nullptr, this, nullptr);
    m_src = src;
    if (src) {
        connect(src, &DataSource::reset, this, &DataSourceModel::resetFromSource);
        connect(src, &DataSource::rowChanged, this, [this](qint64 row) {
            const int r = modelRow(row);
            if (r >= 0)
                emit dataChanged(index(r, 0), index(r, qMax(0, m_cols - 1)));
        });
    }
    resetFromSource();
}

void DataSourceModel::resetFromSource() {
    beginResetModel();
    const qint64 total = m_src ? m_src->rowCount() : 0;
    m_top = qBound<qint64>(0, m_top, qMax<qint64>(0, total - 1));
    m_rows = int(qBound<qint64>(0, total - m_top, qint64(m_capacity)));
    m_cols = m_src ? m_src->fieldCount() : 0;
    endResetModel();
}

void DataSourceModel::setWindow(qint64 top, int capacity) {
    const qint64 total = m_src ? m_src->rowCount() : 0;
    m_top = qMax<qint64>(0, top);
    m_capacity = qMax(1, capacity);
    const int n = int(qBound<qint64>(0, total - m_top, qint64(m_capacity)));
    if (n > m_rows) {
        beginInsertRows({}, m_rows, n - 1);
        m_rows = n;
        endInsertRows();
    } else if (n < m_rows) {
        beginRemoveRows({}, n, m_rows - 1);
        m_rows = n;
        endRemoveRows();
    }
    // Every row of the window may be another row of the table now.
    if (m_rows > 0 && m_cols > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
}

int DataSourceModel::modelRow(qint64 sourceRow) const {
    const qint64 r = sourceRow - m_top;
    return sourceRow >= 0 && r >= 0 && r < m_rows ? int(r) : -1;
}

int DataSourceModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }
int DataSourceModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_cols; }

QVariant DataSourceModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    return sourceData(sourceRow(index.row()), index.column(), role);
}

QVariant DataSourceModel::sourceData(qint64 row, int col, int role) const {
    if (!m_src || row < 0 || col < 0 || col >= m_cols)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ForegroundRole) {
        bool failed = false;
        const db::Value v = m_src->value(row, col, &failed);
        // A row that could not be read is marked as such, never shown as empty values.
        if (role == Qt::ForegroundRole)
            return failed ? QVariant(QColor(Qt::gray)) : QVariant();
        if (failed)
            return role == Qt::DisplayRole ? QStringLiteral("（无法读取）") : QString();
        return v ? *v : QString();
    }
    return {};
}

QVariant DataSourceModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && role == Qt::DisplayRole && m_src)
        return m_src->fieldName(section);
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags DataSourceModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_src && m_src->canModify())
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSourceModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!m_src || !index.isValid() || role != Qt::EditRole)
        return false;
    const qint64 row = sourceRow(index.row());
    const QString text = value.toString();
    const db::Value old = m_src->value(row, index.column());
    // An editor closed without a change is no edit: the row must not be posted for it.
    if (old.value_or(QString()) == text)
        return false;
    // Only the source's current row takes text: an editor left over from a row the source has
    // moved away from must not write into whatever row is shown there now.
    if (m_src->currentRow() != row)
        return false;
    try {
        m_src->setField(index.column(), text.isEmpty() ? db::Value() : db::Value(text));
    } catch (const db::DbError &) {
        return false;
    }
    return true;
}

DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent), m_model(new DataSourceModel(this)), m_bar(new QScrollBar(Qt::Vertical, this)),
      m_dragTimer(new QTimer(this)) {
    setModel(m_model);
    setItemDelegate(new GridDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    QFont bold = horizontalHeader()->font();
    bold.setBold(true);
    horizontalHeader()->setFont(bold);
    setShowGrid(false);   // the delegate draws the column lines
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // The view itself never scrolls up or down: the rows move through its model, driven by the
    // grid's own bar, which covers the whole table. The bar sits where the view's own would, whose
    // place it takes.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerItem);
    verticalScrollBar()->hide();
    addScrollBarWidget(m_bar, Qt::AlignTop);
    m_bar->setSingleStep(1);
    connect(m_bar, &QScrollBar::valueChanged, this, &DBGrid::barMoved);
    connect(m_bar, &QScrollBar::sliderReleased, this, &DBGrid::barReleased);
    m_dragTimer->setInterval(50);
    connect(m_dragTimer, &QTimer::timeout, this, &DBGrid::dragScroll);
}

void DBGrid::setDataSource(DataSource *src) {
    if (DataSource *old = m_model->dataSource())
        disconnect(old, nullptr, this, nullptr);
    m_model->setDataSource(src);
    if (src) {
        connect(src, &DataSource::reset, this, &DBGrid::sourceReset);
        connect(src, &DataSource::rowInserted, this, &DBGrid::sourceRowsMoved);
        connect(src, &DataSource::rowRemoved, this, &DBGrid::sourceRowsMoved);
        connect(src, &DataSource::rowCountChanged, this, &DBGrid::layoutRows);
        connect(src, &DataSource::currentChanged, this, &DBGrid::syncCurrentFromSource);
        connect(src, &DataSource::updateRecord, this, &DBGrid::commitEditor);
        connect(src, &DataSource::editCancelled, this, &DBGrid::dropEditor);
        // Said once, after the paint that ran into it.
        connect(src, &DataSource::fetchFailed, this, [this](const QString &message) { showErrorBox(this, message); },
                Qt::QueuedConnection);
    }
    sourceReset();
}

// Every row may be another one now: the selection goes back to the source's row.
void DBGrid::sourceReset() {
    m_selected.clear();
    m_anchor = -1;
    layoutRows();
    sizeColumns();
    selectSourceRow();
}

// A row came or went: the rows below it moved, the selection goes back to the source's row.
void DBGrid::sourceRowsMoved() {
    layoutRows();
    selectSourceRow();
}

void DBGrid::sizeColumns() {
    // From the title and the rows already read (the first block), never from rows further down a
    // long table; the grid need not be shown yet.
    DataSource *src = dataSource();
    const int cols = m_model->columnCount();
    if (!src || cols == 0)
        return;
    const QFontMetrics body(font());
    const QFontMetrics title(horizontalHeader()->font());
    const int rows = int(qMin<qint64>(src->rowCount(), 200));
    for (int c = 0; c < cols; ++c) {
        int w = title.horizontalAdvance(src->fieldName(c));
        for (int r = 0; r < rows; ++r)
            w = qMax(w, body.horizontalAdvance(src->value(r, c).value_or(QString())));
        setColumnWidth(c, qMin(w + 16, 250));
    }
}

// --- The window of rows ---------------------------------------------------------------------

int DBGrid::rowHeight() const { return qMax(1, verticalHeader()->defaultSectionSize()); }

int DBGrid::visibleRows() const { return qMax(1, viewport()->height() / rowHeight()); }

qint64 DBGrid::rowCount() const {
    DataSource *src = dataSource();
    return src ? src->rowCount() : 0;
}

qint64 DBGrid::maxTop() const { return qMax<qint64>(0, rowCount() - visibleRows()); }

void DBGrid::layoutRows() {
    const int fit = visibleRows();
    const qint64 top = qBound<qint64>(0, m_model->top(), maxTop());
    {
        const QSignalBlocker block(m_bar);
        m_bar->setRange(0, int(qMin<qint64>(maxTop(), INT_MAX)));
        m_bar->setPageStep(fit);
        m_bar->setValue(int(qMin<qint64>(top, INT_MAX)));
    }
    const Qt::ScrollBarPolicy needed = rowCount() > fit ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != needed)
        setVerticalScrollBarPolicy(needed);   // the view grows or shrinks: back here through resizeEvent
    setTop(top, true);
}

void DBGrid::setTop(qint64 top, bool force) {
    top = qBound<qint64>(0, top, maxTop());
    const bool moved = top != m_model->top();
    if (!moved && !force && m_model->rowCount() == int(qBound<qint64>(0, rowCount() - top, qint64(visibleRows() + 1))))
        return;
    // An open editor belongs to the row it was opened on: what it holds goes into that row's
    // buffer before another row takes its place.
    if (moved && m_editor && !m_editor->isHidden()) {
        commitData(m_editor);
        closeEditor(m_editor, QAbstractItemDelegate::NoHint);
    }
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    m_model->setWindow(top, visibleRows() + 1);
    {
        const QSignalBlocker block(m_bar);
        m_bar->setValue(int(qMin<qint64>(top, INT_MAX)));
    }
    m_syncing = wasSyncing;
    placeCurrent(false);
    viewport()->update();
}

void DBGrid::showRow(qint64 row) {
    const qint64 top = m_model->top();
    const int fit = visibleRows();
    if (row < top)
        setTop(row);
    else if (row >= top + fit)
        setTop(row - fit + 1);
    else
        setTop(top);   // the window may be short of rows after a change
}

void DBGrid::showCurrent() {
    DataSource *src = dataSource();
    if (src && src->currentRow() >= 0)
        showRow(src->currentRow());
}

QModelIndex DBGrid::cellIndex(qint64 row, int col) const {
    const int r = m_model->modelRow(row);
    return r < 0 ? QModelIndex() : m_model->index(r, col);
}

void DBGrid::placeCurrent(bool selectCurrentRow) {
    DataSource *src = dataSource();
    const qint64 cur = src ? src->currentRow() : -1;
    if (selectCurrentRow)
        m_selected = cur >= 0 ? Ranges{{cur, cur}} : Ranges{};
    const int cols = m_model->columnCount();
    const qint64 top = m_model->top();
    const qint64 bottom = top + m_model->rowCount() - 1;
    QItemSelection sel;
    for (const auto &[first, last] : std::as_const(m_selected)) {
        const qint64 a = qMax(first, top), b = qMin(last, bottom);
        if (a <= b && cols > 0)
            sel.select(m_model->index(int(a - top), 0), m_model->index(int(b - top), cols - 1));
    }
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    selectionModel()->setCurrentIndex(cols > 0 ? cellIndex(cur, qBound(0, m_col, cols - 1)) : QModelIndex(),
                                      QItemSelectionModel::NoUpdate);
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    m_syncing = wasSyncing;
}

void DBGrid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) {
    QTableView::selectionChanged(selected, deselected);
    if (!m_syncing)
        recordSelection(true);
}

// The user's selection, kept in the table's rows; those out of view stay selected unless dropped.
void DBGrid::recordSelection(bool keepOutOfView) {
    const qint64 top = m_model->top();
    const qint64 end = top + m_model->rowCount();
    Ranges rows;
    if (keepOutOfView) {
        for (const auto &[first, last] : std::as_const(m_selected)) {
            if (first < top)
                rows.append({first, qMin(last, top - 1)});
            if (last >= end)
                rows.append({qMax(first, end), last});
        }
    }
    for (const QItemSelectionRange &r : selectionModel()->selection())
        rows.append({top + r.top(), top + r.bottom()});
    std::sort(rows.begin(), rows.end());
    m_selected.clear();
    for (const auto &r : std::as_const(rows)) {
        if (!m_selected.isEmpty() && r.first <= m_selected.last().second + 1)
            m_selected.last().second = qMax(m_selected.last().second, r.second);
        else
            m_selected.append(r);
    }
}

QItemSelectionModel::SelectionFlags DBGrid::selectionCommand(const QModelIndex &index, const QEvent *event) const {
    const auto command = QTableView::selectionCommand(index, event);
    // A selection started afresh drops the rows selected out of view as well (the rows in view
    // follow the selection model, which may not change at all).
    if (command & QItemSelectionModel::Clear)
        const_cast<DBGrid *>(this)->recordSelection(false);
    return command;
}

QList<qint64> DBGrid::selectedRows() const {
    QList<qint64> out;
    for (const auto &[first, last] : m_selected)
        for (qint64 r = first; r <= last && out.size() < 100000; ++r)
            out.append(r);
    return out;
}

bool DBGrid::awaitCount() {
    DataSource *src = dataSource();
    return src && src->awaitCount();
}

void DBGrid::barMoved(int value) {
    if (m_syncing)
        return;
    // The end of the bar is the end of the table, also while the table is still being counted;
    // while the thumb is dragged that waits for its release.
    if (value >= m_bar->maximum() && !m_bar->isSliderDown() && awaitCount()) {
        setTop(maxTop());
        return;
    }
    setTop(value);
}

void DBGrid::barReleased() {
    if (m_bar->value() >= m_bar->maximum() && awaitCount())
        setTop(maxTop());
}

void DBGrid::wheelEvent(QWheelEvent *event) {
    const QPoint turn = event->angleDelta();
    if (turn.y() == 0 || qAbs(turn.x()) > qAbs(turn.y())) {
        QTableView::wheelEvent(event);
        return;
    }
    event->accept();
    m_wheel += turn.y();
    const int steps = m_wheel / 120;
    m_wheel -= steps * 120;
    if (steps == 0)
        return;
    const qint64 top = m_model->top() - qint64(steps) * QApplication::wheelScrollLines();
    if (top >= maxTop() && steps < 0)
        awaitCount();
    setTop(top);
}

void DBGrid::resizeEvent(QResizeEvent *event) {
    QTableView::resizeEvent(event);
    layoutRows();
}

void DBGrid::updateGeometries() {
    QTableView::updateGeometries();
    verticalScrollBar()->setRange(0, 0);   // the view itself never scrolls up or down
}

// --- Following the source ---------------------------------------------------------------------

qint64 DBGrid::currentRow() const {
    const QModelIndex cur = currentIndex();
    return cur.isValid() ? m_model->sourceRow(cur.row()) : -1;
}

void DBGrid::syncCurrentFromSource() {
    DataSource *src = dataSource();
    if (!src)
        return;
    const qint64 row = src->currentRow();
    if (row < 0 || row >= rowCount())
        return;
    if (currentRow() == row)
        return;   // a move of the grid's own: its selection (Ctrl, Shift) is the user's
    selectSourceRow();
}

void DBGrid::selectSourceRow() {
    DataSource *src = dataSource();
    const qint64 row = src ? src->currentRow() : -1;
    if (row < 0 || row >= rowCount())
        return;
    showRow(row);
    placeCurrent(true);
    m_anchor = row;
}

void DBGrid::scrollToRow(qint64 row) {
    if (row >= 0 && row < rowCount())
        showRow(row);
}

bool DBGrid::setCurrentCell(qint64 row, int col) {
    if (row < 0 || row >= rowCount())
        return false;
    showRow(row);
    const QModelIndex idx = cellIndex(row, col);
    if (!idx.isValid())
        return false;
    setCurrentIndex(idx);
    return currentIndex() == idx;
}

QRect DBGrid::cellRect(qint64 row, int col) const { return visualRect(cellIndex(row, col)); }

void DBGrid::scrollTo(const QModelIndex &index, ScrollHint hint) {
    if (!index.isValid())
        return;
    // Up and down by moving the window (not while the view reports a new current cell: the grid
    // moves the source first); across by the view's own means.
    if (!m_syncing && !m_inBaseCurrentChanged) {
        const qint64 row = m_model->sourceRow(index.row());
        const int fit = visibleRows();
        switch (hint) {
        case PositionAtTop: setTop(row); break;
        case PositionAtBottom: setTop(row - fit + 1); break;
        case PositionAtCenter: setTop(row - fit / 2); break;
        default: showRow(row); break;
        }
        const QModelIndex at = cellIndex(row, index.column());
        if (at.isValid())
            QTableView::scrollTo(at, EnsureVisible);
        return;
    }
    QTableView::scrollTo(index, EnsureVisible);
}

bool DBGrid::guarded(const std::function<void()> &fn) {
    try {
        fn();
        return true;
    } catch (const db::DbError &e) {
        showErrorBox(this, e.description());
        return false;
    }
}

bool DBGrid::moveSource(qint64 row) {
    DataSource *src = dataSource();
    if (!src)
        return false;
    if (row == src->currentRow())
        return true;
    const bool wasEditing = src->editing();
    if (!guarded([&] { src->moveTo(row); })) {
        syncCurrentFromSource();
        return false;
    }
    // The row was posted or dropped: an editor still open belongs to the row left behind.
    if (wasEditing)
        dropEditor();
    return true;
}

void DBGrid::editorTyped() {
    // The first keystroke puts the row into edit, as the navigator's post and cancel show.
    DataSource *src = dataSource();
    if (src && src->state() == DataSource::Browse && currentRow() == src->currentRow())
        guarded([&] { src->edit(); });
}

// An editor is open while it is shown; a closed one is hidden at once and deleted later.
void DBGrid::commitEditor() {
    if (m_editor && !m_editor->isHidden())
        commitData(m_editor);
}

void DBGrid::dropEditor() {
    if (m_editor && !m_editor->isHidden())
        closeEditor(m_editor, QAbstractItemDelegate::NoHint);
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    // The table's row is taken before anything can move the window.
    const qint64 target = current.isValid() ? m_model->sourceRow(current.row()) : -1;
    if (current.isValid())
        m_col = current.column();
    // The base commits an open editor into the row being left before we move.
    const bool wasInBase = m_inBaseCurrentChanged;
    m_inBaseCurrentChanged = true;
    QTableView::currentChanged(current, previous);
    m_inBaseCurrentChanged = wasInBase;
    DataSource *src = dataSource();
    if (m_syncing || !src || target < 0 || target == src->currentRow())
        return;
    if (!guarded([&] { src->moveTo(target); }) || src->currentRow() != target) {
        // The row in edit could not be posted (or rows moved): show the row the source has.
        showCurrent();
        placeCurrent(true);
        // A key or click goes on to select the cell it aimed at once this returns.
        QTimer::singleShot(0, this, [this] { selectSourceRow(); });
        return;
    }
    // A click leaves the rows where they are: the cell under the pointer is the one it selects.
    if (!m_pressing)
        showCurrent();
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent *event) {
    if (DataSource *src = dataSource(); src && src->readOnly() && indexAt(event->pos()).isValid()) {
        guarded([&] { src->refuseIfReadOnly(); });
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

QModelIndex DBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    DataSource *src = dataSource();
    const int cols = m_model->columnCount();
    if (!src || cols == 0 || src->currentRow() < 0 || src->currentRow() >= rowCount())
        return QTableView::moveCursor(action, modifiers);
    const qint64 row = src->currentRow();
    const int col = qBound(0, m_col, cols - 1);
    const int lastCol = cols - 1;
    const auto lastRow = [&] { return rowCount() - 1; };
    const auto at = [&](int c) {
        showCurrent();
        return cellIndex(src->currentRow(), c);
    };
    const auto goTo = [&](qint64 r, int c) {
        // A row past those read so far: the count says whether it is there.
        if (r > lastRow())
            awaitCount();
        r = qBound<qint64>(0, r, qMax<qint64>(0, lastRow()));
        return moveSource(r) ? at(c) : at(col);
    };
    const bool ctrl = modifiers & Qt::ControlModifier;

    switch (action) {
    case MoveNext:
        if (col < lastCol)
            return at(col + 1);
        // Tab out of a row's last cell: post the row, then the next row's first cell; after the
        // last row, a new row.
        if (row < lastRow() || (awaitCount() && row < lastRow()))
            return moveSource(row + 1) ? at(0) : at(col);
        {
            const bool wasEditing = src->editing();
            if (!guarded([&] { src->checkBrowseMode(); }))
                return at(col);
            if (wasEditing)
                dropEditor();
            if (src->canModify() && !guarded([&] { src->append(); }))
                return at(col);
            return at(src->currentRow() == row && !src->editing() ? col : 0);
        }
    case MovePrevious:
        if (col > 0)
            return at(col - 1);
        if (row == 0)
            return at(col);   // never wraps round
        return moveSource(row - 1) ? at(lastCol) : at(col);
    case MoveLeft:
        return at(qMax(0, col - 1));
    case MoveRight:
        return at(qMin(lastCol, col + 1));
    case MoveHome:
        return ctrl ? goTo(0, 0) : at(0);
    case MoveEnd:
        if (!ctrl)
            return at(lastCol);
        awaitCount();
        return goTo(lastRow(), lastCol);
    case MoveUp:
        return goTo(row - 1, col);
    case MoveDown:
        if (row >= lastRow())
            awaitCount();
        if (row >= lastRow() && src->state() == DataSource::Browse && src->canModify())
            return guarded([&] { src->append(); }) ? at(col) : at(col);
        return goTo(row + 1, col);
    case MovePageUp:
    case MovePageDown: {
        // A page further, the rows on screen moving with it.
        const int fit = visibleRows();
        const qint64 step = action == MovePageUp ? -fit : fit;
        if (step > 0 && row + step > lastRow())
            awaitCount();
        const qint64 target = qBound<qint64>(0, row + step, qMax<qint64>(0, lastRow()));
        const qint64 top = m_model->top() + step;
        if (!moveSource(target))
            return at(col);
        setTop(top);
        return at(col);
    }
    }
    return QTableView::moveCursor(action, modifiers);
}

void DBGrid::mousePressEvent(QMouseEvent *event) {
    DataSource *src = dataSource();
    const QModelIndex idx = indexAt(event->position().toPoint());
    const qint64 row = idx.isValid() ? m_model->sourceRow(idx.row()) : -1;
    if (src && idx.isValid() && src->editing() && row != src->currentRow()) {
        // The row in edit goes first; the click lands on the row it was aimed at even when the
        // post moved rows about, and nowhere when the post failed.
        event->accept();
        if (moveSource(row)) {
            m_col = idx.column();
            showCurrent();
            const QModelIndex cur = cellIndex(src->currentRow(), idx.column());
            if (cur.isValid())
                setCurrentIndex(cur);
        }
        return;
    }
    const qint64 anchor = m_anchor;
    m_dragMoved = false;
    m_dragFrom = -1;
    m_pressing = true;
    QTableView::mousePressEvent(event);
    m_pressing = false;
    if (!src || row < 0 || src->currentRow() != row)
        return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (!(mods & Qt::ShiftModifier)) {
        m_anchor = row;
    } else if (!(mods & Qt::ControlModifier) && anchor >= 0) {
        // Shift+click selects from the row clicked before, wherever the rows have moved since;
        // the view knows only the rows on screen.
        m_selected = {{qMin(anchor, row), qMax(anchor, row)}};
        placeCurrent(false);
    }
    m_dragFrom = (mods & Qt::ShiftModifier) && !(mods & Qt::ControlModifier) && anchor >= 0 ? anchor : row;
}

void DBGrid::mouseMoveEvent(QMouseEvent *event) {
    QTableView::mouseMoveEvent(event);
    // The view scrolls sideways only: past the top or bottom edge the rows are moved here.
    const int y = event->position().toPoint().y();
    const bool selecting = (event->buttons() & Qt::LeftButton) && m_dragFrom >= 0 && state() != EditingState;
    m_dragStep = !selecting ? 0 : y < 0 ? -1 : y >= viewport()->height() ? 1 : 0;
    // Once the rows have moved, the view's own idea of where the drag began is off by as much:
    // the selection runs from the row pressed on to the row under the pointer.
    if (selecting && m_dragMoved && m_dragStep == 0) {
        const QModelIndex at = indexAt(event->position().toPoint());
        DataSource *src = dataSource();
        if (at.isValid() && src && src->currentRow() == m_model->sourceRow(at.row())) {
            const qint64 row = m_model->sourceRow(at.row());
            m_selected = {{qMin(m_dragFrom, row), qMax(m_dragFrom, row)}};
            placeCurrent(false);
        }
    }
    if (m_dragStep == 0)
        m_dragTimer->stop();
    else if (!m_dragTimer->isActive())
        m_dragTimer->start();
}

void DBGrid::mouseReleaseEvent(QMouseEvent *event) {
    m_dragTimer->stop();
    m_dragStep = 0;
    // The view would settle a press on a selected row at its release, by where it thinks the press
    // was; after the rows moved that is another row, so the dragged selection stays as it is.
    const Ranges dragged = m_selected;
    QTableView::mouseReleaseEvent(event);
    if (m_dragMoved) {
        m_selected = dragged;
        placeCurrent(false);
    }
    m_dragMoved = false;
    m_dragFrom = -1;
}

void DBGrid::dragScroll() {
    DataSource *src = dataSource();
    const qint64 n = rowCount();
    if (!src || m_dragStep == 0 || m_dragFrom < 0 || n == 0) {
        m_dragTimer->stop();
        return;
    }
    const qint64 top = qBound<qint64>(0, m_model->top() + m_dragStep, maxTop());
    const qint64 row = m_dragStep < 0 ? top : qMin(n - 1, top + visibleRows() - 1);
    if (row != src->currentRow() && !moveSource(row)) {
        m_dragTimer->stop();
        return;
    }
    setTop(top);
    m_dragMoved = true;
    m_selected = {{qMin(m_dragFrom, row), qMax(m_dragFrom, row)}};
    placeCurrent(false);
}

bool DBGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) {
    // A click on the current cell opens its editor at once, so nothing typed right after the
    // click is lost to the wait for a possible double click.
    // (Right after the click is handled: the view ends the click by leaving the editing state.)
    if (trigger == SelectedClicked && (editTriggers() & SelectedClicked)) {
        const QPersistentModelIndex at(index);
        const qint64 top = m_model->top();
        QTimer::singleShot(0, this, [this, at, top] {
            if (at.isValid() && at == currentIndex() && top == m_model->top() && !(m_editor && !m_editor->isHidden()))
                QTableView::edit(at, EditKeyPressed, nullptr);
        });
        return true;
    }
    return QTableView::edit(index, trigger, event);
}

void DBGrid::keyPressEvent(QKeyEvent *event) {
    DataSource *src = dataSource();
    if (src && state() != QAbstractItemView::EditingState) {
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        // Keys that would edit, insert or delete say why nothing happens on a read-only database.
        if (src->readOnly()
            && ((event->key() == Qt::Key_Insert && !ctrl) || (event->key() == Qt::Key_Delete && ctrl)
                || event->key() == Qt::Key_F2 || (!ctrl && !event->text().isEmpty() && event->text()[0].isPrint()))) {
            guarded([&] { src->refuseIfReadOnly(); });
            return;
        }
        if (event->key() == Qt::Key_Insert && !ctrl) {
            guarded([&] { src->insert(); });
            return;
        }
        if (event->key() == Qt::Key_Delete && ctrl) {
            if (src->currentRow() >= 0 && src->canModify() && confirmDeleteRecord(this))
                guarded([&] { src->deleteCurrent(); });
            return;
        }
        if (event->key() == Qt::Key_Escape && src->editing()) {
            src->cancel();
            return;
        }
        // Typing or F2 on the current row while it is scrolled out of view: it comes back first.
        if (currentRow() != src->currentRow() && src->currentRow() >= 0
            && (event->key() == Qt::Key_F2 || (!ctrl && !event->text().isEmpty() && event->text()[0].isPrint())))
            showCurrent();
    }
    QTableView::keyPressEvent(event);
}

bool DBGrid::setCellText(qint64 row, int col, const QString &text) {
    if (!setCurrentCell(row, col))
        return false;
    return m_model->setData(currentIndex(), text, Qt::EditRole);
}

QString DBGrid::cellText(qint64 row, int col) const {
    return m_model->sourceData(row, col, Qt::DisplayRole).toString();
}

} // namespace ui
