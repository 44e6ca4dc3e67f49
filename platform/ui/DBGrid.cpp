#include "ui/DBGrid.h"
#include "ui/ErrorBox.h"
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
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
        connect(src, &DataSource::rowInserted, this, &DataSourceModel::rowInserted);
        connect(src, &DataSource::rowRemoved, this, &DataSourceModel::rowRemoved);
        connect(src, &DataSource::rowCountChanged, this, &DataSourceModel::syncRowCount);
        connect(src, &DataSource::rowChanged, this, [this](qint64 row) {
            if (row >= 0 && row < m_rows)
                emit dataChanged(index(int(row), 0), index(int(row), qMax(0, m_cols - 1)));
        });
    }
    resetFromSource();
}

void DataSourceModel::resetFromSource() {
    beginResetModel();
    m_rows = m_src ? int(qMin<qint64>(m_src->rowCount(), INT_MAX)) : 0;
    m_cols = m_src ? m_src->fieldCount() : 0;
    endResetModel();
}

void DataSourceModel::syncRowCount() {
    const int n = m_src ? int(qMin<qint64>(m_src->rowCount(), INT_MAX)) : 0;
    if (n > m_rows) {
        beginInsertRows({}, m_rows, n - 1);
        m_rows = n;
        endInsertRows();
    } else if (n < m_rows) {
        beginRemoveRows({}, n, m_rows - 1);
        m_rows = n;
        endRemoveRows();
    }
}

void DataSourceModel::rowInserted(qint64 row) {
    if (row < 0 || row > m_rows)
        return syncRowCount();
    beginInsertRows({}, int(row), int(row));
    ++m_rows;
    endInsertRows();
}

void DataSourceModel::rowRemoved(qint64 row) {
    if (row < 0 || row >= m_rows)
        return syncRowCount();
    beginRemoveRows({}, int(row), int(row));
    --m_rows;
    endRemoveRows();
}

int DataSourceModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }
int DataSourceModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_cols; }

QVariant DataSourceModel::data(const QModelIndex &index, int role) const {
    if (!m_src || !index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ForegroundRole) {
        bool failed = false;
        const db::Value v = m_src->value(index.row(), index.column(), &failed);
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
    const QString text = value.toString();
    const db::Value old = m_src->value(index.row(), index.column());
    // An editor closed without a change is no edit: the row must not be posted for it.
    if (old.value_or(QString()) == text)
        return false;
    // Only the source's current row takes text: an editor left over from a row the source has
    // moved away from must not write into whatever row is shown there now.
    if (m_src->currentRow() != index.row())
        return false;
    try {
        m_src->setField(index.column(), text.isEmpty() ? db::Value() : db::Value(text));
    } catch (const db::DbError &) {
        return false;
    }
    return true;
}

DBGrid::DBGrid(QWidget *parent) : QTableView(parent), m_model(new DataSourceModel(this)) {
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
}

void DBGrid::setDataSource(DataSource *src) {
    if (DataSource *old = m_model->dataSource())
        disconnect(old, nullptr, this, nullptr);
    m_model->setDataSource(src);
    if (src) {
        connect(src, &DataSource::reset, this, &DBGrid::sourceReset);
        connect(src, &DataSource::currentChanged, this, &DBGrid::syncCurrentFromSource);
        connect(src, &DataSource::updateRecord, this, &DBGrid::commitEditor);
        connect(src, &DataSource::editCancelled, this, &DBGrid::dropEditor);
        // Said once, after the paint that ran into it.
        connect(src, &DataSource::fetchFailed, this, [this](const QString &message) { showErrorBox(this, message); },
                Qt::QueuedConnection);
    }
    sourceReset();
}

void DBGrid::sourceReset() {
    sizeColumns();
    syncCurrentFromSource();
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

void DBGrid::syncCurrentFromSource() {
    DataSource *src = dataSource();
    if (!src)
        return;
    const qint64 row = src->currentRow();
    if (row < 0 || row >= m_model->rowCount())
        return;
    if (currentIndex().isValid() && currentIndex().row() == row)
        return;   // a move of the grid's own: its selection (Ctrl, Shift) is the user's
    selectSourceRow();
}

void DBGrid::selectSourceRow() {
    DataSource *src = dataSource();
    const qint64 row = src ? src->currentRow() : -1;
    if (row < 0 || row >= m_model->rowCount())
        return;
    const int col = currentIndex().isValid() ? currentIndex().column() : 0;
    m_syncing = true;
    const QModelIndex idx = m_model->index(int(row), qMax(0, col));
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(idx);
    m_syncing = false;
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

bool DBGrid::moveSource(int viewRow) {
    DataSource *src = dataSource();
    if (!src)
        return false;
    if (viewRow == src->currentRow())
        return true;
    const bool wasEditing = src->editing();
    if (!guarded([&] { src->moveTo(viewRow); })) {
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
    if (src && src->state() == DataSource::Browse && currentIndex().row() == src->currentRow())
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
    // The base commits an open editor into the row being left before we move.
    QTableView::currentChanged(current, previous);
    DataSource *src = dataSource();
    if (m_syncing || !src || !current.isValid() || current.row() == src->currentRow())
        return;
    const int col = current.column();
    if (!guarded([&] { src->moveTo(current.row()); }) || src->currentRow() != current.row()) {
        // The row in edit could not be posted (or rows moved): show the row the source has.
        m_syncing = true;
        const qint64 row = src->currentRow();
        if (row >= 0 && row < m_model->rowCount()) {
            const QModelIndex idx = m_model->index(int(row), col);
            selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            scrollTo(idx);
        }
        m_syncing = false;
        // A key or click goes on to select the cell it aimed at once this returns.
        QTimer::singleShot(0, this, [this] { selectSourceRow(); });
    }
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
    const QModelIndex cur = currentIndex();
    if (!src || !cur.isValid() || src->currentRow() != cur.row())
        return QTableView::moveCursor(action, modifiers);
    const int lastCol = m_model->columnCount() - 1;
    const int lastRow = m_model->rowCount() - 1;
    const auto at = [&](int col) { return m_model->index(int(src->currentRow()), col); };

    if (action == MoveNext && cur.column() == lastCol) {
        // Tab out of a row's last cell: post the row, then the next row's first cell; after the
        // last row, a new row.
        if (cur.row() < lastRow)
            return moveSource(cur.row() + 1) ? at(0) : cur;
        const bool wasEditing = src->editing();
        if (!guarded([&] { src->checkBrowseMode(); }))
            return cur;
        if (wasEditing)
            dropEditor();
        if (src->canModify() && !guarded([&] { src->append(); }))
            return at(cur.column());
        return at(src->currentRow() == cur.row() && !src->editing() ? cur.column() : 0);
    }
    if (action == MovePrevious && cur.column() == 0) {
        if (cur.row() == 0)
            return cur;   // never wraps round
        return moveSource(cur.row() - 1) ? at(lastCol) : cur;
    }
    if (action == MoveDown && cur.row() == lastRow && src->state() == DataSource::Browse && src->canModify()) {
        return guarded([&] { src->append(); }) ? at(cur.column()) : cur;
    }
    const QModelIndex target = QTableView::moveCursor(action, modifiers);
    if (!target.isValid() || target.row() == cur.row())
        return target;
    return moveSource(target.row()) ? at(target.column()) : cur;
}

void DBGrid::mousePressEvent(QMouseEvent *event) {
    DataSource *src = dataSource();
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (src && idx.isValid() && src->editing() && idx.row() != src->currentRow()) {
        // The row in edit goes first; the click lands on the row it was aimed at even when the
        // post moved rows about, and nowhere when the post failed.
        event->accept();
        if (moveSource(idx.row())) {
            const qint64 row = src->currentRow();
            if (row >= 0 && row < m_model->rowCount())
                setCurrentIndex(m_model->index(int(row), idx.column()));
        }
        return;
    }
    QTableView::mousePressEvent(event);
}

bool DBGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) {
    // A click on the current cell opens its editor at once, so nothing typed right after the
    // click is lost to the wait for a possible double click.
    // (Right after the click is handled: the view ends the click by leaving the editing state.)
    if (trigger == SelectedClicked && (editTriggers() & SelectedClicked)) {
        const QPersistentModelIndex at(index);
        QTimer::singleShot(0, this, [this, at] {
            if (at.isValid() && at == currentIndex() && !(m_editor && !m_editor->isHidden()))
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
    }
    QTableView::keyPressEvent(event);
}

bool DBGrid::setCellText(int row, int col, const QString &text) {
    const QModelIndex idx = m_model->index(row, col);
    if (!idx.isValid())
        return false;
    setCurrentIndex(idx);
    if (currentIndex() != idx)
        return false;
    return m_model->setData(idx, text, Qt::EditRole);
}

QString DBGrid::cellText(int row, int col) const {
    return m_model->data(m_model->index(row, col), Qt::DisplayRole).toString();
}

} // namespace ui
