#pragma once
// A private temporary folder for the process (TMPDIR) and a folder for the user's files, for the
// lifetime of the object, so that what the file tools leave behind can be seen.
#include "support/Files.h"
#include "support/TestEnv.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testing_support {

class PrivateTempFolder {
public:
    PrivateTempFolder() : m_oldTmp(qgetenv("TMPDIR")), m_tmp(tempDir() + "/tmp") {
        // tempDir() itself is made before TMPDIR changes
        QDir().mkpath(m_tmp);
        qputenv("TMPDIR", QFile::encodeName(m_tmp));
        EXPECT_EQ(QDir::tempPath(), m_tmp);
    }
    ~PrivateTempFolder() {
        if (m_oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
    }
    PrivateTempFolder(const PrivateTempFolder &) = delete;
    PrivateTempFolder &operator=(const PrivateTempFolder &) = delete;

    // A path in the user's folder.
    QString path(const QString &name) const { return m_files.filePath(name); }
    QString userFolder() const { return m_files.path(); }
    // Nothing of ours left in the temporary folder, nothing but the user's files beside them.
    void expectNoLeftovers(const QStringList &userFiles) const {
        EXPECT_EQ(folderEntries(m_tmp), QStringList());
        EXPECT_EQ(folderEntries(m_files.path()), userFiles);
    }

private:
    QTemporaryDir m_files{tempDir() + "/files-XXXXXX"};
    QByteArray m_oldTmp;
    QString m_tmp;
};

} // namespace testing_support
