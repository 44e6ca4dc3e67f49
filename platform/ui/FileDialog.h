#pragma once
// File open/save dialog service. Windows call runFileDialog(); tests replace the service with a
// double that records each request and answers from a script.
#include <QList>
#include <QPair>
#include <QString>

class QWidget;

namespace ui {

enum class FileDialogMode { Open, Save };

struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::Open;
    QString title;                              // empty: the platform's own title
    // Pairs of description and patterns ("*.mdb" or "*.txt;*.log"); the first is chosen at start.
    QList<QPair<QString, QString>> filters;
    QString directory;                          // start folder (empty: current folder)
    QString fileName;                           // file name shown at start (may be a full path)
    QString defaultSuffix;                      // without the dot; added when the name has none
    bool mustExist = true;                      // Open only: the chosen file has to exist
    bool confirmOverwrite = true;               // Save only
};

struct FileDialogResult {
    bool accepted = false;
    QString path;                               // full path of the chosen file when accepted
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    virtual FileDialogResult run(QWidget *parent, const FileDialogRequest &request) = 0;
};

// The real one: a modal QFileDialog.
class QtFileDialogService : public FileDialogService {
public:
    FileDialogResult run(QWidget *parent, const FileDialogRequest &request) override;
};

// The service in use; the Qt one unless replaced. Passing nullptr restores the Qt one.
FileDialogService &fileDialogService();
void setFileDialogService(FileDialogService *service);

FileDialogResult runFileDialog(QWidget *parent, const FileDialogRequest &request);

// "Description (*.a *.b)" as QFileDialog takes it.
QString qtFilterText(const QPair<QString, QString> &filter);

} // namespace ui
