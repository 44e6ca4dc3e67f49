#pragma once
// Editable data grid on a DataSource: rows are fetched from the dataset as they come into view,
// a cell edit is kept in the row's buffer and posted when the row is left, Insert adds a row before
// the current one, Down on the last row and Tab out of its last cell add one after it, Ctrl+Delete
// deletes one after a question. Titles in bold, column lines only, no indicator column. The row the
// grid highlights is always the data source's current row: a move the source refuses (a post that
// failed) does not happen in the grid either.
#include "ui/DataSource.h"
#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>
#include <functional>

namespace ui {

class DataSourceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSourceModel(QObject *parent = nullptr);
    void setDataSource(DataSource *src);
    DataSource *dataSource() const { return m_src; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    void resetFromSource();
    void syncRowCount();
    void rowInserted(qint64 row);
    void rowRemoved(qint64 row);

    DataSource *m_src = nullptr;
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

    // Types text into a cell as the user would (the cell becomes current first).
    bool setCellText(int row, int col, const QString &text);
    QString cellText(int row, int col) const;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    friend class GridDelegate;
    void syncCurrentFromSource();
    void selectSourceRow();               // current cell and selection on the source's row
    void sourceReset();
    void sizeColumns();
    bool guarded(const std::function<void()> &fn);
    // Moves the source to the row shown at viewRow (posting first); false, after the error box,
    // when the source stayed.
    bool moveSource(int viewRow);
    void editorTyped();
    void commitEditor();
    void dropEditor();

    DataSourceModel *m_model;
    QPointer<QWidget> m_editor;
    bool m_syncing = false;
};

} // namespace ui
