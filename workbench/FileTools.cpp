#include "FileTools.h"
#include "DBEngine.h"
#include "Module1.h"
#include "data/DbError.h"
#include "file/AtomicFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    const QString bak = p + QStringLiteral(".bak");
    dbEngine().CompactDatabase(p, bak, std::nullopt, std::nullopt,
                               QStringLiteral(";pwd=") + w + QStringLiteral(";"));
    // The copy takes the place of p in one step: there is no moment without the user's file.
    QString error;
    if (!fileops::replaceByRename(bak, p, &error)) {
        QFile::remove(bak);
        throw db::DbError(error);
    }
    return QFileInfo(p).size();
}

QString compactStatusText(const QString &p, qint64 bytes) {
    return QStringLiteral("压缩") + p + QStringLiteral("完成！压缩后大小为")
           + QString::number(double(bytes) / 1024.0, 'g', 15) + QStringLiteral("KB");
}
