#pragma once
// The file tests' second program (tests/helper), run as a real process: what it prints is read line
// by line; it can be told to stop (its input closed) or be killed outright.
#include "support/SingleFileFixture.h"
#include <QElapsedTimer>
#include <QSet>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/types.h>

namespace testing_support {

class SecondProcess {
public:
    explicit SecondProcess(const QStringList &args) {
        m_proc.setProgram(QStringLiteral(QM_FILE_HELPER));
        m_proc.setArguments(args);
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.start();
        m_started = m_proc.waitForStarted(30000);
    }
    ~SecondProcess() {
        if (m_proc.state() != QProcess::NotRunning)
            kill();
    }
    bool started() const { return m_started; }
    qint64 pid() const { return m_proc.processId(); }

    // The first line not read yet that starts with prefix (lines before it are kept in lines());
    // empty when the process ends or nothing comes within the time.
    QString waitForLine(const QString &prefix, int timeoutMs = 60000) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            while (m_proc.canReadLine()) {
                const QString line = QString::fromUtf8(m_proc.readLine()).trimmed();
                m_lines << line;
                if (line.startsWith(prefix))
                    return line;
            }
            if (t.elapsed() > timeoutMs || (m_proc.state() == QProcess::NotRunning && !m_proc.canReadLine()))
                return {};
            m_proc.waitForReadyRead(100);
        }
    }
    // Lines read so far, and the rest once the process has ended.
    QStringList lines() {
        while (m_proc.canReadLine())
            m_lines << QString::fromUtf8(m_proc.readLine()).trimmed();
        return m_lines;
    }
    void closeInput() { m_proc.closeWriteChannel(); }
    // Exit code after a normal end; -1 when it did not end in time or crashed.
    int finish(int timeoutMs = 60000) {
        if (!m_proc.waitForFinished(timeoutMs))
            return -1;
        lines();
        return m_proc.exitStatus() == QProcess::NormalExit ? m_proc.exitCode() : -1;
    }
    void kill() {
        ::kill(pid_t(m_proc.processId()), SIGKILL);
        m_proc.waitForFinished(30000);
        lines();
    }

private:
    QProcess m_proc;
    QStringList m_lines;
    bool m_started = false;
};

// The writer (helper mode "writer" on file) commits `more` rows past the last one read, then stops:
// every commit must have succeeded, and exactly the acknowledged rows are in the file.
inline void stopWriterAndCheckItsCommits(SecondProcess &writer, const QString &file, int more) {
    const int lastId = writer.lines().last().mid(3).toInt();
    ASSERT_FALSE(writer.waitForLine(QStringLiteral("ok %1").arg(lastId + more)).isEmpty())
        << writer.lines().join('\n').toStdString();
    writer.closeInput();
    EXPECT_EQ(writer.finish(), 0) << writer.lines().join('\n').toStdString();
    QSet<QString> acknowledged, written;
    for (const QString &l : writer.lines()) {
        EXPECT_TRUE(l.startsWith(QLatin1String("ok "))) << l.toStdString();   // no commit failed
        acknowledged.insert(l.mid(3));
    }
    for (const QString &r : itemRows(file, {}))
        if (r.endsWith(QLatin1String(":writer")))
            written.insert(r.section(QLatin1Char(':'), 0, 0));
    EXPECT_EQ(written, acknowledged);
}

} // namespace testing_support
