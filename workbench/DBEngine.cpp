/*
 * Creates and compacts single-file databases. Each call rejects an empty file name and takes the
 * password from the ";pwd=" part of the locale string. Compaction refuses Jet files with DbError
 * before handing the work to sfdb. dbEngine returns one shared engine, created on first use.
 */
#include "DBEngine.h"
#include "base/DbError.h"
#include "data/JetDriver.h"
#include "file/SingleFileDb.h"
#include <memory>

QString DBEngine::passwordFromLocale(const QString &locale) {
    // The key is found case-insensitively, and everything after it is the password. For example,
    // "x;PWD=a;b;" gives "a;b".
    const int at = locale.indexOf(QStringLiteral(";pwd="), 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    QString pwd = locale.mid(at + 5);
    // The password is the last part; a ";" inside it belongs to it.
    if (pwd.endsWith(QLatin1Char(';')))
        pwd.chop(1);
    return pwd;
}

void DBEngine::CreateDatabase(const QString &Name, const QString &Locale, const QVariant &) {
    if (Name.isEmpty())
        throw db::DbError(QStringLiteral("数据库文件名不能为空。"));
    sfdb::create(Name, passwordFromLocale(Locale));
}

void DBEngine::CompactDatabase(const QString &SrcName, const QString &DstName,
                               const std::optional<QString> &, const std::optional<QVariant> &,
                               const QString &SrcLocale) {
    if (SrcName.isEmpty())
        throw db::DbError(QStringLiteral("没有指定要压缩的数据库文件。"));
    if (db::isJetFile(SrcName))
        throw db::DbError(db::jetCompactRefusal());
    // The engine never leaves anything at DstName when it fails, and never removes what another
    // program put there meanwhile.
    sfdb::compact(SrcName, DstName, passwordFromLocale(SrcLocale));
}

void DBEngine::CompactDatabaseInPlace(const QString &Name, const QString &Locale) {
    if (Name.isEmpty())
        throw db::DbError(QStringLiteral("没有指定要压缩的数据库文件。"));
    if (db::isJetFile(Name))
        throw db::DbError(db::jetCompactRefusal());
    sfdb::compactInPlace(Name, passwordFromLocale(Locale));
}

DBEngine &dbEngine() {
    // The engine is created on the first call and kept for the rest of the program.
    static std::unique_ptr<DBEngine> engine;
    if (!engine)
        engine = std::make_unique<DBEngine>();
    return *engine;
}
