#include "ADO.h"
#include "AdoxJro.h"
#include "Unit1.h"
#include "file/AtomicFile.h"
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <exception>

QString MakeTempFileName() {
    QString name;
    {
        // Reserve a unique name, then free it: the engine refuses to write over a file.
        QTemporaryFile f(QDir::tempPath() + QStringLiteral("/~SMXXXXXX.tmp"));
        if (!f.open())
            return {};
        name = f.fileName();
    }
    QFile::remove(name);
    return name;
}

namespace {

// Runs the engine step into a fresh temporary file, then puts that file at path.
template <typename EngineStep>
bool throughTempFile(const QString &path, bool replace, EngineStep step) {
    const QString temp = MakeTempFileName();
    if (temp.isEmpty() || path.isEmpty())
        return false;
    bool ok = false;
    try {
        step(temp);
        ok = fileops::copyIntoPlace(temp, path, replace, nullptr);
    } catch (const std::exception &) {
        ok = false;
    }
    QFile::remove(temp);
    return ok;
}

} // namespace

bool CreateAccessDatabase(const QString &path, const QString &password) {
    return throughTempFile(path, false, [&](const QString &temp) {
        adox::Catalog().Create(assistant::fillJetConnectionFormat(temp, password));
    });
}

bool CompactAccessDatabase(const QString &path, const QString &sourcePassword,
                           const QString &destPassword) {
    return throughTempFile(path, true, [&](const QString &temp) {
        jro::JetEngine().CompactDatabase(assistant::fillJetConnectionFormat(path, sourcePassword),
                                         assistant::fillJetConnectionFormat(temp, destPassword));
    });
}
