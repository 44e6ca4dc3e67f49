/*
 * Tests Registry, an in-memory store that answers Windows-style registry calls with their ERROR_
 * codes. Values go in through setText, setNumber, setValue and addKey, and are read back only
 * through openKey, queryValue and closeKey, whose handles openHandles counts. Key paths and value
 * names match without regard to case, and each root keeps its own keys. Opens that ask for any of
 * the tested write rights are refused. systemStore fills the machine store from programs on PATH,
 * which FakePath replaces for each case.
 */
#include "ui/Registry.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ui;
using namespace ui::reg;

namespace {
const QString kKey = "SOFTWARE\\Kelpwright\\Tools";
}

TEST(Registry, TypedValuesReadBackWithTheirTypeAndSize) {
    Registry store;
    // setText stores the text with a NUL after it, and that NUL is counted in the size read back.
    // setValue stores its bytes as given, so Blob reads back as 3 bytes and Empty as 0.
    store.setText(HKEY_LOCAL_MACHINE, kKey, "Path", "/opt/数据");
    // A number is stored as four bytes, lowest first: 0x4D3C2B1A reads back as 1A 2B 3C 4D.
    store.setNumber(HKEY_LOCAL_MACHINE, kKey, "Count", 0x4D3C2B1A);
    store.setValue(HKEY_LOCAL_MACHINE, kKey, "Blob", REG_BINARY, QByteArray("\x01\x02\x03", 3));
    store.setValue(HKEY_LOCAL_MACHINE, kKey, "Empty", REG_SZ, QByteArray());

    Registry::Handle h = 0;
    ASSERT_EQ(store.openKey(HKEY_LOCAL_MACHINE, kKey.toLower(), KEY_READ, &h), ERROR_SUCCESS);
    char buf[64];
    // size goes in as the buffer's capacity and comes back as the value's length, so it is reset
    // before each query.
    quint32 type = 0, size = sizeof buf;
    ASSERT_EQ(store.queryValue(h, "PATH", &type, buf, &size), ERROR_SUCCESS); // names ignore case
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(QByteArray(buf, size), QByteArray("/opt/数据") + '\0');

    size = sizeof buf;
    ASSERT_EQ(store.queryValue(h, "Count", &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(QByteArray(buf, size), QByteArray("\x1A\x2B\x3C\x4D", 4)); // lowest byte first

    size = sizeof buf;
    ASSERT_EQ(store.queryValue(h, "Blob", &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 3u);

    size = sizeof buf;
    ASSERT_EQ(store.queryValue(h, "Empty", &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);

    EXPECT_EQ(store.queryValue(h, "Missing", &type, buf, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(store.openHandles(), 1);
    EXPECT_EQ(store.closeKey(h), ERROR_SUCCESS);
    EXPECT_EQ(store.openHandles(), 0);
    EXPECT_EQ(store.queryValue(h, "Path", &type, buf, &size), ERROR_INVALID_HANDLE);
}

TEST(Registry, TooSmallBufferReportsTheSizeNeeded) {
    Registry store;
    // 1025 bytes is one more than the buffer holds. The query fails with ERROR_MORE_DATA and sets
    // size to the full length needed.
    store.setValue(HKEY_LOCAL_MACHINE, kKey, "Long", REG_SZ, QByteArray(1025, 'x'));
    Registry::Handle h = 0;
    ASSERT_EQ(store.openKey(HKEY_LOCAL_MACHINE, kKey, KEY_READ, &h), ERROR_SUCCESS);
    char buf[1024];
    quint32 type = 0, size = sizeof buf;
    EXPECT_EQ(store.queryValue(h, "Long", &type, buf, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 1025u);
    store.closeKey(h);
}

TEST(Registry, KeysAreSeparateByRootAndReadOnly) {
    Registry store;
    store.addKey(HKEY_CURRENT_USER, kKey);
    Registry::Handle h = 0;
    EXPECT_EQ(store.openKey(HKEY_LOCAL_MACHINE, kKey, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(h, 0u);
    // Leading and trailing backslashes on the key path are ignored.
    EXPECT_EQ(store.openKey(HKEY_CURRENT_USER, "\\" + kKey + "\\", KEY_READ, &h), ERROR_SUCCESS);
    store.closeKey(h);
    // rights to change the store are refused, whatever else is asked with them
    for (quint32 access : {KEY_SET_VALUE, KEY_CREATE_SUB_KEY, KEY_CREATE_LINK, 0x2003Fu})
        EXPECT_EQ(store.openKey(HKEY_CURRENT_USER, kKey, access, &h), ERROR_ACCESS_DENIED) << access;
    EXPECT_EQ(store.openHandles(), 0);
}

namespace {
// Programs on a PATH of the test's own: executable scripts, or plain files where not executable.
struct FakePath {
    QTemporaryDir dir;
    QByteArray saved = qgetenv("PATH");
    FakePath(const QStringList &executables, const QStringList &plainFiles = {}) {
        for (const QString &name : executables + plainFiles) {
            QFile f(dir.filePath(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            // Every file gets a shell header, but only names in executables get the owner's
            // execute bit. The other files can be found on PATH but cannot be run.
            f.write("#!/bin/sh\n");
            f.close();
            if (executables.contains(name))
                f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        // PATH is replaced outright, so only the files made here can be found.
        qputenv("PATH", dir.path().toLocal8Bit());
    }
    ~FakePath() { qputenv("PATH", saved); }
};

const QString kMsinfo = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
} // namespace

// The cases show the order of preference: hardinfo2, then hardinfo, kinfocenter,
// gnome-system-monitor. Other programs, and preferred ones that are not executable, are skipped;
// with none left, the MSINFO key is not found.
TEST(Registry, MachineStoreNamesTheFirstSystemInformationProgramOnThePath) {
    struct Case { QStringList executables, plainFiles; QString expected; };
    const QList<Case> cases = {
        {{"gnome-system-monitor", "kinfocenter", "hardinfo", "hardinfo2"}, {}, "hardinfo2"},
        {{"gnome-system-monitor", "kinfocenter", "hardinfo"}, {}, "hardinfo"},
        {{"gnome-system-monitor", "kinfocenter"}, {}, "kinfocenter"},
        {{"gnome-system-monitor"}, {"hardinfo2"}, "gnome-system-monitor"}, // not executable: passed over
        {{"htop"}, {"kinfocenter"}, ""},
        {{}, {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.executables.join(' ').toStdString());
        FakePath fake(c.executables, c.plainFiles);
        const Registry store = Registry::systemStore();
        Registry::Handle h = 0;
        const long opened = store.openKey(HKEY_LOCAL_MACHINE, kMsinfo, KEY_READ, &h);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(opened, ERROR_FILE_NOT_FOUND);
            continue;
        }
        ASSERT_EQ(opened, ERROR_SUCCESS);
        char buf[1024];
        quint32 type = 0, size = sizeof buf;
        ASSERT_EQ(store.queryValue(h, "PATH", &type, buf, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, REG_SZ);
        // size includes the terminating NUL, so one byte less is decoded; the value is the
        // program's full path inside the fake folder.
        const QString path = QString::fromLocal8Bit(buf, size - 1);
        EXPECT_EQ(path, fake.dir.filePath(c.expected));
        EXPECT_TRUE(QFileInfo(path).isExecutable()) << path.toStdString();
        store.closeKey(h);
    }
}
