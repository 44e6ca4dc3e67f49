// File work of the text area's import and export, and the dialogs' folder memory.
#include "Module1.h"
#include "TextAreaTools.h"
#include "data/DbError.h"
#include "support/Files.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testing_support::fileBytes;
using testing_support::writeFileBytes;

QString errorOf(const std::function<void()> &fn) {
    try {
        fn();
    } catch (const db::DbError &e) {
        return e.description();
    }
    return {};
}

} // namespace

TEST(TextFile, ChineseTextRoundTripsWithOneMoreLineBreak) {
    QTemporaryDir dir;
    const QString path = dir.filePath("笔记.txt");
    const QString text = QStringLiteral("第一行：数据库\r\n第二行\n\r\n末行 with ASCII");
    WriteTextFile(path, text);
    EXPECT_EQ(fileBytes(path), text.toUtf8() + "\r\n");   // the locale here is UTF-8; no BOM
    EXPECT_EQ(ReadTextFile(path), text + "\r\n");
}

TEST(TextFile, ExportOfEmptyTextIsExactlyCrLf) {
    QTemporaryDir dir;
    WriteTextFile(dir.filePath("e.txt"), QString());
    EXPECT_EQ(fileBytes(dir.filePath("e.txt")), QByteArray("\r\n"));
    writeFileBytes(dir.filePath("empty.txt"), {});
    EXPECT_EQ(ReadTextFile(dir.filePath("empty.txt")), QString());
}

TEST(TextFile, ImportTakesBytesAsTheyAre) {
    QTemporaryDir dir;
    // Bare CR, bare LF, a NUL-free mix: nothing converted.
    writeFileBytes(dir.filePath("raw.txt"), "a\rb\nc\r\n\xe4\xb8\xad");
    EXPECT_EQ(ReadTextFile(dir.filePath("raw.txt")), QStringLiteral("a\rb\nc\r\n中"));
}

TEST(TextFile, ExportWritesThroughALink) {
    QTemporaryDir dir;
    writeFileBytes(dir.filePath("real.txt"), "old");
    ASSERT_TRUE(QFile::link(dir.filePath("real.txt"), dir.filePath("link.txt")));
    WriteTextFile(dir.filePath("link.txt"), "new");
    EXPECT_TRUE(QFileInfo(dir.filePath("link.txt")).isSymLink());
    EXPECT_EQ(fileBytes(dir.filePath("real.txt")), QByteArray("new\r\n"));
}

TEST(TextFile, ExportReplacesAnExistingFileWhole) {
    QTemporaryDir dir;
    writeFileBytes(dir.filePath("old.txt"), QByteArray(10000, 'x'));
    WriteTextFile(dir.filePath("old.txt"), "short");
    EXPECT_EQ(fileBytes(dir.filePath("old.txt")), QByteArray("short\r\n"));
}

TEST(TextFile, FailuresGiveAClearErrorAndChangeNothing) {
    QTemporaryDir dir;
    writeFileBytes(dir.filePath("plain"), "a regular file");
    writeFileBytes(dir.filePath("big.txt"), {});
    QFile big(dir.filePath("big.txt"));
    ASSERT_TRUE(big.open(QIODevice::ReadWrite));
    ASSERT_TRUE(big.resize(kMaxTextFileBytes + 1));   // sparse: no real disk use
    big.close();

    for (const QString &path : {dir.filePath("missing.txt"), dir.path(), dir.filePath("big.txt"),
                                QStringLiteral("/dev/zero")})
        EXPECT_FALSE(errorOf([&] { ReadTextFile(path); }).isEmpty()) << path.toStdString();

    // Export into a "folder" that is a regular file, or onto a folder.
    for (const QString &path : {dir.filePath("plain/out.txt"), dir.path()})
        EXPECT_FALSE(errorOf([&] { WriteTextFile(path, "text"); }).isEmpty()) << path.toStdString();
    EXPECT_EQ(fileBytes(dir.filePath("plain")), QByteArray("a regular file"));
}

TEST(RememberFolder, TakesThePathBeforeItsFirstDot) {
    struct Case { const char *path, *folder; };
    for (auto c : {Case{"/data/shop.mdb", "/data/shop"}, Case{"/my.data/x.mdb", "/my"},
                   Case{"/data/noext", "/data/noext"}, Case{"./a.txt", ""}})
        EXPECT_EQ(FolderToRemember(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder)) << c.path;
    RememberFolder(QStringLiteral("/notes/a.txt"));
    EXPECT_EQ(Module1().LastFolder, QStringLiteral("/notes/a"));
}
