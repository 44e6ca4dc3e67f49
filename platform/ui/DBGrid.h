#pragma once
// Editable data grid on a DataSource: rows are fetched from the dataset as they come into view,
// a cell edit is kept in the row's buffer and posted when the row is left, Insert adds a row before
// the current one, Down on the last row and Tab out of its last cell add one after it, Ctrl+Delete
// deletes one after a question. Titles in bold, column lines only, no indicator column. The row the
// grid highlights is always the data source's current row: a move the source refuses (a post that
// failed) does not happen in the grid either.
//
// However long the table, the view holds only the rows that fit on screen: its model is a window
// of rows (model row r is the table's row top + r), all rows are of one height, and the grid's own
// scroll bar covers the whole table. Everything public speaks in the table's rows.
#include "ui/DataSource.h"
#include <QAbstractTableModel>
#include <QPair>
#include <QPointer>
#include <QTableView>
#include <functional>

class QScrollBar;
class QTimer;

namespace ui {

class DataSourceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSourceModel(QObject *parent = nullptr);
    void setDataSource(DataSource *src);
    DataSource *dataSource() const { return m_src; }

    // The window: rows [top, top + rows) of the table, rows at most capacity.
    void setWindow(qint64 top, int capacity);
    qint64 top() const { return m_top; }
    qint64 sourceRow(int modelRow) const { return m_top + modelRow; }
    int modelRow(qint64 sourceRow) const;   // -1 when the row is outside the window
    // What a cell of the table shows (or holds, for Qt::EditRole), in or out of the window.
    QVariant sourceData(qint64 row, int col, int role) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    void resetFromSource();

    DataSource *m_src = nullptr;
    qint64 m_top = 0;
    int m_capacity = 1;
    int m_rows = 0;
    int m_cols = 0;
};

class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    void setDataSource(DataSource *src);
    DataSource *dataSource() const { return m_model->dataSource(); }
    DataSourceModel *gridModel() const { return m_model; }

    // In the table's rows.
    qint64 rowCount() const;                 // rows of the source (read so far while it is counted)
    qint64 topRow() const { return m_model->top(); }
    int visibleRows() const;                 // rows that fit whole on screen
    qint64 currentRow() const;               // of the current cell; -1 when none is on screen
    int currentColumn() const { return m_col; }
    QList<qint64> selectedRows() const;
    void scrollToRow(qint64 row);            // brings the row into view
    // The current cell, as a click on it makes it (the row is brought into view first).
    bool setCurrentCell(qint64 row, int col);
    QRect cellRect(qint64 row, int col) const;   // in the viewport; empty when not on screen
    QScrollBar *rowScrollBar() const { return m_bar; }

    // Types text into a cell as the user would (the cell becomes current first).
    bool setCellText(qint64 row, int col, const QString &text);
    QString cellText(qint64 row, int col) const;

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    friend class GridDelegate;
    using Ranges = QList<QPair<qint64, qint64>>;   // selected rows of the table, first and last

    void syncCurrentFromSource();
    void selectSourceRow();               // current cell and selection on the source's row
    void sourceReset();
    void sourceRowsMoved();
    void sizeColumns();
    bool guarded(const std::function<void()> &fn);
    // Moves the source to the table's row (posting first); false, after the error box, when the
    // source stayed.
    bool moveSource(qint64 row);
    void editorTyped();
    void commitEditor();
    void dropEditor();

    // The window of rows.
    int rowHeight() const;
    qint64 maxTop() const;
    void layoutRows();                     // window size and scroll bar from the viewport and the source
    void setTop(qint64 top, bool force = false);
    void showRow(qint64 row);              // moves the window the least that shows the row whole
    void showCurrent();
    void placeCurrent(bool selectCurrentRow);   // current cell and selection back onto the window
    void recordSelection(bool keepOutOfView);   // the view's selection into the table's rows
    void barMoved(int value);
    void barReleased();
    // A selection dragged past the top or bottom edge: the rows move by one and the selection and
    // current row follow to the edge row, as long as the pointer stays out there.
    void dragScroll();
    // While the source is still being counted: waits for the count with the window painting, so
    // "the end" is the table's last row; true when there was a count to wait for.
    bool awaitCount();
    QModelIndex cellIndex(qint64 row, int col) const;

    DataSourceModel *m_model;
    QScrollBar *m_bar;
    QPointer<QWidget> m_editor;
    Ranges m_selected;
    qint64 m_anchor = -1;                  // where a Shift+click selects from
    int m_col = 0;
    int m_wheel = 0;                       // wheel turn not yet a whole row
    QTimer *m_dragTimer;
    int m_dragStep = 0;                    // -1 above the rows, 1 below them, 0 inside
    bool m_dragMoved = false;              // the rows moved under the selection being dragged
    qint64 m_dragFrom = -1;                // the row a selection being dragged runs from
    bool m_syncing = false;
    bool m_inBaseCurrentChanged = false;
    bool m_pressing = false;
};

} // namespace ui
