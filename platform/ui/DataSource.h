#pragma once
// The link between an editable dataset and the widgets that show it (grid, navigator): it holds
// the current row and the row being edited or inserted, so the widgets agree on both. Switching
// the dataset it points at switches every widget on it.
#include "data/Dataset.h"
#include <QObject>
#include <QPointer>

class QWidget;

namespace ui {

class DataSource : public QObject {
    Q_OBJECT
public:
    enum State { Inactive, Browse, Edit, Insert };

    explicit DataSource(QObject *parent = nullptr);

    void setDataSet(db::Dataset *dataset);
    db::Dataset *DataSet() const { return m_dataset; }

    State state() const { return m_state; }
    bool active() const;
    bool editing() const { return m_state == Edit || m_state == Insert; }
    bool modified() const { return m_modified; }
    bool canModify() const;
    // The database can only be read: edit, insert and delete are refused with a message.
    bool readOnly() const;
    void refuseIfReadOnly() const;         // throws DbError with the refusal

    qint64 recordCount() const;            // rows in the database's result (read so far while it is counted)
    qint64 rowCount() const;               // plus the row being inserted
    // While the rows are still being counted: waits for the count, the window painting meanwhile;
    // true when there was a count to wait for.
    bool awaitCount();
    int fieldCount() const;
    QString fieldName(int col) const;
    // What a widget shows: the edit buffer for the row in edit, else the dataset's value
    // (nullopt for NULL, and for a value the dataset could not fetch).
    // A value the dataset could not fetch sets *failed (when given); the first such failure after
    // each reset is reported through fetchFailed.
    db::Value value(qint64 row, int col, bool *failed = nullptr) const;

    qint64 currentRow() const { return m_current; }   // -1 when there is none
    qint64 editRow() const { return editing() ? m_editRow : -1; }

    // Moving posts a modified row first and drops an untouched one. When the post fails the
    // DbError is passed on and nothing moves: the row stays in edit with what was typed.
    void moveTo(qint64 row);
    void first() { moveTo(0); }
    void prior() { moveTo(m_current - 1); }
    void next() { moveTo(m_current + 1); }
    void last();

    void edit();                           // the current row into edit
    void insert();                         // a new empty row before the current one, made current
    void append();                         // a new empty row after the last one, made current
    void setField(int col, const db::Value &value);   // puts the current row into edit
    void post();                           // throws DbError; the row stays in edit then
    void cancel();
    void deleteCurrent();                  // throws DbError
    void refresh();                        // posts first; throws DbError
    void checkBrowseMode();                // post when modified, else leave edit

signals:
    void reset();                          // other dataset, opened, closed, refreshed, rows gone
    void rowInserted(qint64 row);          // the new row came at this place (before rowCountChanged)
    void rowRemoved(qint64 row);           // the new row at this place went (before rowCountChanged)
    void rowCountChanged();                // the new row came or went
    // Asked before the row in edit is posted: a widget with an open editor hands its text over.
    void updateRecord();
    void editCancelled();                  // what was typed is gone: open editors drop theirs
    void fetchFailed(const QString &message);   // rows could not be read (the database's text)
    void rowChanged(qint64 row);
    void currentChanged(qint64 row);
    void stateChanged();

private:
    void datasetChanged();
    void setState(State s);
    void setCurrent(qint64 row);
    void clampCurrent();
    void startInsert(qint64 at);

    QPointer<db::Dataset> m_dataset;
    QMetaObject::Connection m_conn;
    QMetaObject::Connection m_countConn;
    State m_state = Inactive;
    qint64 m_current = -1;
    qint64 m_editRow = -1;
    qint64 m_beforeInsert = -1;
    db::Row m_buffer;
    bool m_modified = false;
    bool m_busy = false;                   // our own calls into the dataset
    mutable bool m_fetchFailureReported = false;
};

// The question asked before a row is deleted; true when the user agrees.
bool confirmDeleteRecord(QWidget *parent);

} // namespace ui
