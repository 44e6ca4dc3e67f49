#include "ui/DBGrid.h"
#include "ui/ErrorBox.h"
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <climits>

namespace ui {

DataSourceModel::DataSourceModel(QObject *parent) : QAbstractTableModel(parent) {}

void DataSourceModel::setDataSource(DataSource *src) {
    if (m_src)
        disconnect(m_src, nullptr, this, nullptr);
    m_src = src;
    if (src) {
        connect(src, &DataSource::reset, this, &DataSourceModel::resetFromSource);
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

int DataSourceModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }
int DataSourceModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_cols; }

QVariant DataSourceModel::data(const QModelIndex &index, int role) const {
    if (!m_src || !index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const db::Value v = m_src->value(index.row(), index.column());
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
    try {
        if (m_src->currentRow() != index.row())
            m_src->moveTo(index.row());   // the view only edits the current row
        if (m_src->currentRow() != index.row())
            return false;
        m_src->setField(index.column(), text.isEmpty() ? db::Value() : db::Value(text));
    } catch (const db::DbError &) {
        return false;
    }
    return true;
}

DBGrid::DBGrid(QWidget *parent) : QTableView(parent), m_model(new DataSourceModel(this)) {
    setModel(m_model);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Column widths from the rows in view only, never from rows further down a long table.
    verticalHeader()->setResizeContentsPrecision(0);
    horizontalHeader()->setResizeContentsPrecision(0);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    QFont bold = horizontalHeader()->font();
    bold.setBold(true);
    horizontalHeader()->setFont(bold);
    setSelectionBehavior(QAbstractItemView::SelectItems);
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
    }
    sourceReset();
}

void DBGrid::sourceReset() {
    // Size the columns on the rows in view only: the table may be very long.
    if (m_model->columnCount() > 0) {
        resizeColumnsToContents();
        for (int c = 0; c < m_model->columnCount(); ++c)
            if (columnWidth(c) > 250)
                setColumnWidth(c, 250);
    }
    syncCurrentFromSource();
}

void DBGrid::syncCurrentFromSource() {
    DataSource *src = dataSource();
    if (!src)
        return;
    const qint64 row = src->currentRow();
    if (row < 0 || row >= m_model->rowCount())
        return;
    if (currentIndex().isValid() && currentIndex().row() == row)
        return;
    const int col = currentIndex().isValid() ? currentIndex().column() : 0;
    m_syncing = true;
    const QModelIndex idx = m_model->index(int(row), qMax(0, col));
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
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

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    // The base commits an open editor into the row being left before we move.
    QTableView::currentChanged(current, previous);
    DataSource *src = dataSource();
    if (m_syncing || !src || !current.isValid() || current.row() == src->currentRow())
        return;
    const int col = current.column();
    if (!guarded([&] { src->moveTo(current.row()); }) || src->currentRow() != current.row()) {
        // The row in edit could not be posted (or was dropped): stay on the row the source has.
        m_syncing = true;
        const qint64 row = src->currentRow();
        if (row >= 0 && row < m_model->rowCount()) {
            const QModelIndex idx = m_model->index(int(row), col);
            selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
            scrollTo(idx);
        }
        m_syncing = false;
    }
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent *event) {
    if (DataSource *src = dataSource(); src && src->readOnly() && indexAt(event->pos()).isValid()) {
        guarded([&] { src->refuseIfReadOnly(); });
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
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
        if (event->key() == Qt::Key_Down && !ctrl && src->state() == DataSource::Browse &&
            src->canModify() && src->currentRow() == src->rowCount() - 1) {
            guarded([&] { src->insert(); });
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
