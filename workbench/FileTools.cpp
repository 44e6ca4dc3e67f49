#include "FileTools.h"
#include "DBEngine.h"
#include "Module1.h"
#include "base/DbError.h"
#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

FileDialogAnswer RunFileDialog(QWidget *owner, FileDialogKind kind, const QStringList &filter,
                               const QString &title) {
    ui::FileDialogRequest r;
    r.mode = kind == FileDialogKind::Open ? ui::FileDialogMode::Open : ui::FileDialogMode::Save;
    r.title = title;
    for (int i = 0; i + 1 < filter.size(); i += 2)
        r.filters.append({filter.at(i), filter.at(i + 1)});
    r.directory = Module1().LastFolder;
    r.mustExist = kind == FileDialogKind::Open;
    r.confirmOverwrite = false;
    for (;;) {
        const ui::FileDialogResult res = ui::runFileDialog(owner, r);
        if (!res.accepted || res.path.isEmpty())
            return {};
        // The dialog stays until it names an existing file (open) or a name in an existing
        // folder (save).
        const QFileInfo fi(res.path);
        QString problem;
        if (kind == FileDialogKind::Open && !fi.isFile())
            problem = QStringLiteral("%1\n找不到文件。\n请检查文件名是否正确。");
        else if (kind == FileDialogKind::Save && (fi.isDir() || !fi.absoluteDir().exists()))
            problem = QStringLiteral("%1\n路径不存在。\n请检查路径是否正确。");
        if (problem.isEmpty())
            return {true, res.path};
        ui::showMessage(owner, problem.arg(res.path), title, ui::Icon::Exclamation);
        r.directory = fi.absolutePath();
    }
}

QStringList accessFileFilter() {
    return {QStringLiteral("ACCESS数据库文件 (*.mdb)"), QStringLiteral("*.mdb"),
            QStringLiteral("所有文件 (*.*)"), QStringLiteral("*.*")};
}

QStringList textFileFilter() {
    return {QStringLiteral("文本文件 (*.txt)"), QStringLiteral("*.txt"), QStringLiteral("所有文件 (*.*)"),
            QStringLiteral("*.*")};
}

void CreateAccessDatabaseFile(const QString &path) {
    dbEngine().CreateDatabase(path, QString::fromLatin1(kNewDatabaseLocale), QVariant(qint32(2)));
}

qint64 CompactAccessDatabaseInPlace(const QString &p, const QString &w) {
    // A p + ".bak" of the user's stops the compaction before anything is touched, as it always has.
    const QFileInfo bak(p + QStringLiteral(".bak"));
    if (!p.isEmpty() && (bak.exists() || bak.isSymLink()))
        throw db::DbError(QStringLiteral("文件 %1 已经存在。").arg(QDir::toNativeSeparators(bak.filePath())));
    // The copy takes the place of p in one step: there is no moment without the user's file.
    dbEngine().CompactDatabaseInPlace(p, QStringLiteral(";pwd=") + w + QStringLiteral(";"));
    return QFileInfo(p).size();
}

QString compactStatusText(const QString &p, qint64 bytes) {
    return QStringLiteral("压缩") + p + QStringLiteral("完成！压缩后大小为")
           + QString::number(double(bytes) / 1024.0, 'g', 15) + QStringLiteral("KB");
}
