#include "Locales.h"
#include "TestEnv.h"
#include <QDir>
#include <QProcess>
#include <clocale>

namespace testing_support {

namespace {

bool generate(const char *name, const char *source, const char *charmap, QByteArray *message) {
    const QString dir = tempDir() + QStringLiteral("/locales");
    QDir().mkpath(dir);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("localedef"),
            {QStringLiteral("-i"), QString::fromLatin1(source), QStringLiteral("-f"),
             QString::fromLatin1(charmap), dir + QLatin1Char('/') + QString::fromLatin1(name)});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
        *message = "localedef did not run: " + p.errorString().toUtf8();
        return false;
    }
    // localedef warns (exit code 1) about a few characters of some maps and still writes the locale.
    if (p.exitCode() > 1) {
        *message = "localedef failed: " + p.readAll();
        return false;
    }
    // LOCPATH is read at every setlocale(); the default locale folder is searched after it.
    qputenv("LOCPATH", dir.toLocal8Bit());
    return true;
}

} // namespace

ScopedCtype::ScopedCtype(const char *name, const char *source, const char *charmap) {
    m_saved = std::setlocale(LC_CTYPE, nullptr);
    m_ok = std::setlocale(LC_CTYPE, name) != nullptr;
    if (!m_ok && generate(name, source, charmap, &m_message)) {
        m_ok = std::setlocale(LC_CTYPE, name) != nullptr;
        if (!m_ok)
            m_message = QByteArray("locale ") + name + " still unknown after localedef";
    }
}

ScopedCtype::~ScopedCtype() { std::setlocale(LC_CTYPE, m_saved.constData()); }

} // namespace testing_support
