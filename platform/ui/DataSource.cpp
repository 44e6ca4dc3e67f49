#include "ui/DataSource.h"
#include "ui/Busy.h"
#include "ui/ErrorBox.h"
#include "ui/MessageBox.h"

namespace ui {

namespace {
struct BusyGuard {
    bool &flag;
    explicit BusyGuard(bool &f) : flag(f) { flag = true; }
    ~BusyGuard() { flag = false; }
};
} // namespace

DataSource::DataSource(QObject *parent) : QObject(parent) {}

void DataSource::setDataSet(db::Dataset *dataset) {
    if (m_dataset == dataset)
        return;
    if (m_conn)
        disconnect(m_conn);
    if (m_countConn)
        disconnect(m_countConn);
    m_dataset = dataset;
    if (dataset) {
        m_conn = connect(dataset, &db::Dataset::changed, this, &DataSource::datasetChanged);
        // Rows are shown before the count is in; then the rest of the rows come into reach.
        m_countConn = connect(dataset, &db::Dataset::countChanged, this, [this] {
            clampCurrent();
            emit rowCountChanged();
        });
    }
    datasetChanged();
}

bool DataSource::active() const { return m_dataset && m_dataset->Active(); }

bool DataSource::canModify() const { return active() && m_dataset->CanModify(); }

bool DataSource::readOnly() const { return active() && m_dataset->ReadOnly(); }

void DataSource::refuseIfReadOnly() const {
    if (readOnly())
        throw db::DbError(db::readOnlyMessage());
}

qint64 DataSource::recordCount() const {
    if (!active())
        return 0;
    try {
        return m_dataset->rowsKnown();
    } catch (const db::DbError &) {
        return 0;
    }
}

qint64 DataSource::rowCount() const { return recordCount() + (m_state == Insert ? 1 : 0); }

bool DataSource::awaitCount() {
    QPointer<db::Dataset> ds = active() ? m_dataset : nullptr;
    if (!ds || ds->countKnown())
        return false;
    if (const std::function<void()> wait = ds->countWait())
        runBusy(wait);
    if (ds && !ds->countKnown())
        ds->RecordCount();   // in at once now; its signal tells the widgets
    return true;
}

int DataSource::fieldCount() const { return active() ? m_dataset->FieldCount() : 0; }

QString DataSource::fieldName(int col) const { return active() ? m_dataset->FieldName(col) : QString(); }

db::Value DataSource::value(qint64 row, int col, bool *failed) const {
    if (failed)
        *failed = false;
    if (editing() && row == m_editRow)
        return col >= 0 && col < m_buffer.size() ? m_buffer.at(col) : db::Value();
    if (m_state == Insert && row > m_editRow)
        --row;   // the rows below the new one are shown one place further down
    if (active() && row >= recordCount() && !m_dataset->countKnown())
        m_dataset->RecordCount();   // a row past those read so far: wait for the count
    if (!active() || row < 0 || (row >= recordCount() && !m_dataset->countFailed()))
        return {};
    try {
        return m_dataset->value(row, col);
    } catch (const db::DbError &e) {
        if (failed)
            *failed = true;
        if (!m_fetchFailureReported) {
            m_fetchFailureReported = true;
            emit const_cast<DataSource *>(this)->fetchFailed(e.description());
        }
        return {};
    }
}

void DataSource::datasetChanged() {
    if (m_busy)
        return;
    // Opened, closed or re-read behind our back: whatever was in edit belongs to rows that are
    // gone. Windows post before they do that (checkBrowseMode).
    m_buffer.clear();
    m_modified = false;
    m_editRow = -1;
    m_fetchFailureReported = false;
    m_state = active() ? Browse : Inactive;
    const qint64 n = recordCount();
    m_current = n > 0 ? 0 : -1;
    emit reset();
    emit stateChanged();
    emit currentChanged(m_current);
}

void DataSource::setState(State s) {
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged();
}

void DataSource::setCurrent(qint64 row) {
    if (m_current == row)
        return;
    m_current = row;
    emit currentChanged(row);
}

void DataSource::clampCurrent() {
    const qint64 n = rowCount();
    if (n == 0)
        setCurrent(-1);
    else if (m_current < 0)
        setCurrent(0);
    else if (m_current >= n)
        setCurrent(n - 1);
}

void DataSource::moveTo(qint64 row) {
    if (!active())
        return;
    if (row == m_current)
        return;
    // Rows below a new row are shown one place down; once it is posted (the dataset adds it after
    // its last row) or dropped, they are back in their own place.
    const bool shifted = m_state == Insert && row > m_editRow;
    checkBrowseMode();
    if (shifted)
        --row;
    const qint64 n = rowCount();
    if (n == 0) {
        setCurrent(-1);
        return;
    }
    setCurrent(qBound<qint64>(0, row, n - 1));
}

void DataSource::edit() {
    refuseIfReadOnly();
    if (m_state != Browse || m_current < 0 || !canModify())
        return;
    const int n = fieldCount();
    m_buffer.clear();
    for (int c = 0; c < n; ++c)
        m_buffer.append(m_dataset->value(m_current, c));
    m_editRow = m_current;
    m_modified = false;
    setState(Edit);
}

void DataSource::insert() {
    refuseIfReadOnly();
    if (!canModify())
        return;
    checkBrowseMode();
    startInsert(m_current < 0 ? 0 : m_current);
}

void DataSource::append() {
    if (!canModify())
        return;
    checkBrowseMode();
    awaitCount();   // after the last row, not after the rows read so far
    startInsert(recordCount());
}

void DataSource::last() {
    awaitCount();
    moveTo(rowCount() - 1);
}

void DataSource::startInsert(qint64 at) {
    m_beforeInsert = m_current;
    m_buffer = db::Row(fieldCount(), db::Value());
    m_editRow = qBound<qint64>(0, at, recordCount());
    m_modified = false;
    setState(Insert);
    emit rowInserted(m_editRow);
    emit rowCountChanged();
    m_current = -2;   // the same index is another row now
    setCurrent(m_editRow);
}

void DataSource::setField(int col, const db::Value &value) {
    if (m_state == Browse)
        edit();
    if (!editing() || col < 0 || col >= m_buffer.size())
        return;
    if (m_buffer.at(col) == value)
        return;
    m_buffer[col] = value;
    m_modified = true;
    emit rowChanged(m_editRow);
}

void DataSource::post() {
    if (!editing())
        return;
    emit updateRecord();
    if (!editing())
        return;
    if (!m_modified) {
        cancel();
        return;
    }
    const qint64 row = m_editRow;
    const bool wasInsert = m_state == Insert;
    {
        BusyGuard guard(m_busy);
        if (!wasInsert)
            m_dataset->updateRow(row, m_buffer);
        else
            m_dataset->insertRow(m_buffer);
    }
    m_buffer.clear();
    m_modified = false;
    m_editRow = -1;
    setState(Browse);
    if (wasInsert) {
        // The dataset adds the row after its last one (and may hold other new rows now): the
        // new row is the current one there.
        emit reset();
        m_current = -2;
        const qint64 n = rowCount();
        setCurrent(n == 0 ? -1 : n - 1);
        return;
    }
    emit rowChanged(row);
}

void DataSource::cancel() {
    if (m_state == Edit) {
        const qint64 row = m_editRow;
        m_buffer.clear();
        m_modified = false;
        m_editRow = -1;
        emit editCancelled();
        setState(Browse);
        emit rowChanged(row);
    } else if (m_state == Insert) {
        const qint64 row = m_editRow;
        m_buffer.clear();
        m_modified = false;
        m_editRow = -1;
        emit editCancelled();
        setState(Browse);
        emit rowRemoved(row);
        emit rowCountChanged();
        const qint64 back = m_beforeInsert;
        m_current = -2;   // force the signal
        const qint64 n = rowCount();
        setCurrent(n == 0 ? -1 : qBound<qint64>(0, back < 0 ? n - 1 : back, n - 1));
    }
}

void DataSource::deleteCurrent() {
    refuseIfReadOnly();
    if (m_state == Insert) {
        cancel();
        return;
    }
    if (!canModify() || m_current < 0)
        return;
    if (m_state == Edit)
        cancel();
    {
        BusyGuard guard(m_busy);
        m_dataset->deleteRow(m_current);
    }
    emit reset();
    const qint64 keep = m_current;
    m_current = -2;
    const qint64 n = rowCount();
    setCurrent(n == 0 ? -1 : qMin(keep, n - 1));
}

void DataSource::refresh() {
    if (!active())
        return;
    checkBrowseMode();
    const qint64 keep = m_current;
    // The count may take a while on a long table: off the window thread.
    db::Dataset *ds = m_dataset;
    runBusyLending(ds->connection(), [ds] { ds->Refresh(); });   // changed(): back to the first row
    const qint64 n = rowCount();
    if (keep > 0 && n > 0)
        setCurrent(qMin(keep, n - 1));
}

void DataSource::checkBrowseMode() {
    if (!editing())
        return;
    emit updateRecord();
    if (!editing())
        return;
    if (m_modified)
        post();
    else
        cancel();
}

bool confirmDeleteRecord(QWidget *parent) {
    return showMessage(parent, QStringLiteral("删除当前记录吗？"), applicationTitle(), Icon::Question,
                       Buttons::OkCancel, Answer::Cancel) == Answer::Ok;
}

} // namespace ui
