#include <gtest/gtest.h>
#include "Backends.h"
#include "support/TestEnv.h"
#include "file/SingleFileDb.h"
#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>

namespace testing_support {

namespace {

QString freshFileName() {
    static QAtomicInt n;
    return tempDir() + QStringLiteral("/backend-%1-%2.db").arg(QCoreApplication::applicationPid()).arg(n.fetchAndAddRelaxed(1));
}

Backend singleFile(const std::string &name, const QString &password) {
    Backend b;
    b.name = name;
    b.dialect = db::Dialect::SingleFile;
    b.singleFile = true;
    b.password = password;
    b.setup = [password] {
        const QString path = freshFileName();
        sfdb::create(path, password);
        FreshDatabase f;
        f.connectionString = db::ConnectionString::build(
            {{"Provider", "Microsoft.Jet.OLEDB.4.0"}, {"Data Source", path}, {"Jet OLEDB:Database Password", password}},
            false);
        f.cleanup = [path] { QFile::remove(path); };
        return f;
    };
    return b;
}

} // namespace

const std::vector<Backend> &backends() {
    static const std::vector<Backend> list = [] {
        std::vector<Backend> l;
        l.push_back(singleFile("SingleFile", {}));
        l.push_back(singleFile("SingleFilePassword", QStringLiteral("p;w 密码")));
        return l;
    }();
    return list;
}

} // namespace testing_support
