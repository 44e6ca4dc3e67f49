#pragma once
// The workbench's file dialog procedure and the work behind its single-file database tools.
#include <QString>
#include <QStringList>

class QWidget;

enum class FileDialogKind { Open, Save };

struct FileDialogAnswer {
    bool accepted = false;
    QString path;   // full path of the chosen file when accepted
};

// Open or save dialog with two filter pairs (description, pattern, description, pattern), a title,
// starting in LastFolder. An open dialog takes only an existing file, a save dialog only a name in
// an existing folder; neither asks before overwriting. Not accepted: the caller changes nothing.
FileDialogAnswer RunFileDialog(QWidget *owner, FileDialogKind kind, const QStringList &filter,
                               const QString &title);

// The filters of the two kinds of file the workbench opens and saves.
QStringList accessFileFilter();
QStringList textFileFilter();

// The locale passed when creating a database: the general sort order, code page 1252.
inline const char *const kNewDatabaseLocale = ";LANGID=0x0409;CP=1252;COUNTRY=0";

// Creates an empty database file at path through the engine; refuses an existing file.
void CreateAccessDatabaseFile(const QString &path);

// Compacts p in place with the database password w: the compacted copy replaces p in one rename.
// Any failure (p in use by another program, read-only, wrong password...) leaves p as it was and no
// file of ours; an existing p + ".bak" fails before anything is touched. Returns the size of the
// new p in bytes. Throws db::DbError.
qint64 CompactAccessDatabaseInPlace(const QString &p, const QString &w);

// "压缩" + p + "完成！压缩后大小为" + size in KB + "KB".
QString compactStatusText(const QString &p, qint64 bytes);
