/*
 * Turns a FileDialogRequest into a modal QFileDialog and its outcome into a FileDialogResult.
 * runFileDialog sends every request to whichever service the slot holds.
 */
#include "ui/FileDialog.h"
#include "ui/ServiceSlot.h"
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace ui {

// Example: {"Logs", "*.txt;*.log"} becomes "Logs (*.txt *.log)". simplified() folds the double
// space that a "; " separator leaves.
QString qtFilterText(const QPair<QString, QString> &filter) {
    QString patterns = filter.second;
    patterns.replace(';', ' ');
    return QStringLiteral("%1 (%2)").arg(filter.first, patterns.simplified());
}

FileDialogResult QtFileDialogService::run(QWidget *parent, const FileDialogRequest &r) {
    QFileDialog dlg(parent, r.title);
    const bool save = r.mode == FileDialogMode::Save;
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving, or an Open without mustExist, lets the user type a name that does not exist yet.
    dlg.setFileMode(save || !r.mustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save && !r.confirmOverwrite)
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
    // The list shows each description as given (which often names its pattern already);
    // the pattern part Qt needs for filtering is not shown a second time.
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    QStringList filters;
    for (const auto &f : r.filters)
        filters << qtFilterText(f);
    if (!filters.isEmpty())
        dlg.setNameFilters(filters);
    if (!r.defaultSuffix.isEmpty())
        dlg.setDefaultSuffix(r.defaultSuffix);
    QString dir = r.directory;
    QString name = r.fileName;
    if (!name.isEmpty()) {
        const QFileInfo fi(name);
        // An absolute fileName is split. "C:/data/a.mdb" with no directory starts in C:/data
        // showing a.mdb; when a directory is given, only a.mdb is kept. Relative names pass
        // through whole.
        if (fi.isAbsolute()) {
            if (dir.isEmpty())
                dir = fi.absolutePath();
            name = fi.fileName();
        }
    }
    if (!dir.isEmpty())
        dlg.setDirectory(dir);
    if (!name.isEmpty())
        dlg.selectFile(name);
    // Cancel, or no file chosen, returns the default result: not accepted, with an empty path.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return {true, QDir::toNativeSeparators(dlg.selectedFiles().first())};
}

namespace {
ServiceSlot<FileDialogService, QtFileDialogService> g_slot;
}

FileDialogService &fileDialogService() { return g_slot.get(); }
void setFileDialogService(FileDialogService *service) { g_slot.set(service); }

FileDialogResult runFileDialog(QWidget *parent, const FileDialogRequest &request) {
    return fileDialogService().run(parent, request);
}

} // namespace ui
