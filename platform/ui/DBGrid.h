#pragma once
// Editable data grid on a DataSource: rows are fetched from the dataset as they come into view,
// a cell edit is kept in the row's buffer and posted when the row is left, Insert appends a row,
// Ctrl+Delete deletes one after a question. Titles in bold, no indicator column.
#include "ui/DataSource.h"
#include <QAbstractTableModel>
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

private:
    void syncCurrentFromSource();
    void sourceReset();
    bool guarded(const std::function<void()> &fn);

    DataSourceModel *m_model;
    bool m_syncing = false;
};

} // namespace ui
