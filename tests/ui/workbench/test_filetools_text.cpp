// File work of the text area's import and export, and the dialogs' folder memory.
#include "Module1.h"
#include "TextAreaTools.h"
#include "support/Errors.h"
#include "base/DbError.h"
#include "support/Files.h"
#include "support/Locales.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testing_support::errorOf;
using testing_support::fileBytes;
using testing_support::writeFileBytes;

} // namespace

TEST(TextFile, ChineseTextRoundTripsWithOneMoreLineBreak) {
    QTemporaryDir dir;
    const QString path = dir.filePath("笔记.txt");
    // Mixes CR LF, bare LF and a blank line; none of these is normalised. The only change is the
    // CR LF that WriteTextFile adds at the end.
    const QString text = QStringLiteral("第一行：数据库\r\n第二行\n\r\n末行 with ASCII");
    WriteTextFile(path, text);
    EXPECT_EQ(fileBytes(path), text.toUtf8() + "\r\n");   // the locale here is UTF-8; no BOM
    // Reading does not remove the appended line break, so a save and load cycle adds one CR LF
    // each time.
    EXPECT_EQ(ReadTextFile(path), text + "\r\n");
}

TEST(TextFile, ExportOfEmptyTextIsExactlyCrLf) {
    QTemporaryDir dir;
    WriteTextFile(dir.filePath("e.txt"), QString());
    EXPECT_EQ(fileBytes(dir.filePath("e.txt")), QByteArray("\r\n"));
    // A zero-byte file reads as an empty string, not as an error.
    writeFileBytes(dir.filePath("empty.txt"), {});
    EXPECT_EQ(ReadTextFile(dir.filePath("empty.txt")), QString());
}

TEST(TextFile, ImportTakesBytesAsTheyAre) {
    QTemporaryDir dir;
    // Bare CR, bare LF, a NUL-free mix: nothing converted.
    writeFileBytes(dir.filePath("raw.txt"), "a\rb\nc\r\n\xe4\xb8\xad");
    // Bare CR and bare LF come back unchanged, and the last three bytes decode as UTF-8.
    EXPECT_EQ(ReadTextFile(dir.filePath("raw.txt")), QStringLiteral("a\rb\nc\r\n中"));
}

TEST(TextFile, ExportWritesThroughALink) {
    QTemporaryDir dir;
    writeFileBytes(dir.filePath("real.txt"), "old");
    // The export must write into the link's target. Replacing the path with a new file would turn
    // the link into a regular file and fail the isSymLink check.
    ASSERT_TRUE(QFile::link(dir.filePath("real.txt"), dir.filePath("link.txt")));
    WriteTextFile(dir.filePath("link.txt"), "new");
    EXPECT_TRUE(QFileInfo(dir.filePath("link.txt")).isSymLink());
    EXPECT_EQ(fileBytes(dir.filePath("real.txt")), QByteArray("new\r\n"));
}

TEST(TextFile, ExportReplacesAnExistingFileWhole) {
    QTemporaryDir dir;
    // Ten thousand bytes followed by a shorter write: the file has to be truncated, or trailing
    // x's would survive after "short".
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

    // Read failures: a missing file, a folder, a file one byte over kMaxTextFileBytes, and
    // /dev/zero, a device whose reads never end. Each must end in an error.
    for (const QString &path : {dir.filePath("missing.txt"), dir.path(), dir.filePath("big.txt"),
                                QStringLiteral("/dev/zero")})
        EXPECT_FALSE(errorOf([&] { ReadTextFile(path); }).isEmpty()) << path.toStdString();

    // Export into a "folder" that is a regular file, or onto a folder.
    for (const QString &path : {dir.filePath("plain/out.txt"), dir.path()})
        EXPECT_FALSE(errorOf([&] { WriteTextFile(path, "text"); }).isEmpty()) << path.toStdString();
    // The failed export into "plain/out.txt" must leave the regular file "plain" as it was.
    EXPECT_EQ(fileBytes(dir.filePath("plain")), QByteArray("a regular file"));
}

// The usual text file of a Chinese Windows machine: GBK with CR LF.
const QString kNote = QStringLiteral("客户：张三，电话：一三九\r\n订单：数据库工具两套，已付款\r\n备注：加急");
// Expected to be kNote in GBK. The round-trip test below compares against it both when writing and
// when reading.
const QByteArray kNoteGbk = QByteArray::fromHex(
    "bfcdbba7a3bad5c5c8fda3acb5e7bbb0a3bad2bbc8fdbec50d0ab6a9b5a5a3bacafdbeddbfe2b9a4bedfc1bdccd7a3ac"
    "d2d1b8b6bfee0d0ab1b8d7a2a3babcd3bcb1");

TEST(TextFileEncoding, RoundTripInAGbkLocale) {
    // Switches the C library's character type for this scope only. ok() is false when the system
    // lacks that locale, and the assertion then ends the test.
    testing_support::ScopedCtype gbk("zh_CN.GBK", "zh_CN", "GBK");
    ASSERT_TRUE(gbk.ok()) << gbk.message().constData();
    QTemporaryDir dir;
    WriteTextFile(dir.filePath("out.txt"), kNote);
    const QByteArray written = fileBytes(dir.filePath("out.txt"));
    // Writing under a GBK locale produces exactly the GBK bytes plus the appended CR LF.
    EXPECT_EQ(written, kNoteGbk + "\r\n");
    writeFileBytes(dir.filePath("in.txt"), kNoteGbk);
    EXPECT_EQ(ReadTextFile(dir.filePath("in.txt")), kNote);
    // The file written above reads back with its extra CR LF, so both directions agree on the same
    // bytes.
    EXPECT_EQ(ReadTextFile(dir.filePath("out.txt")), kNote + "\r\n");

    // Bytes that are not GBK are refused whole rather than shown garbled.
    writeFileBytes(dir.filePath("utf8.txt"), QStringLiteral("数据").toUtf8() + "\xff");
    EXPECT_TRUE(errorOf([&] { ReadTextFile(dir.filePath("utf8.txt")); }).contains("GBK"));
    // What GBK cannot hold is refused, and an existing file keeps its text.
    const QString error = errorOf([&] { WriteTextFile(dir.filePath("out.txt"), QStringLiteral("笑😀")); });
    EXPECT_TRUE(error.contains(QStringLiteral("😀"))) << error.toStdString();
    // A refused export must not have opened and truncated the file already there.
    EXPECT_EQ(fileBytes(dir.filePath("out.txt")), written);
}

TEST(TextFileEncoding, GbkFileInAUtf8Locale) {
    testing_support::ScopedCtype utf8("C.UTF-8", "C", "UTF-8");
    ASSERT_TRUE(utf8.ok()) << utf8.message().constData();
    QTemporaryDir dir;
    writeFileBytes(dir.filePath("windows.txt"), kNoteGbk);
    // Under a UTF-8 locale the same GBK bytes still decode to kNote, so reading is not limited to
    // the locale's own encoding.
    EXPECT_EQ(ReadTextFile(dir.filePath("windows.txt")), kNote);
    // Exported in the locale's encoding: the same text, in UTF-8.
    WriteTextFile(dir.filePath("again.txt"), ReadTextFile(dir.filePath("windows.txt")));
    EXPECT_EQ(fileBytes(dir.filePath("again.txt")), kNote.toUtf8() + "\r\n");
}

TEST(TextFileEncoding, ByteOrderMarkSurvivesARoundTrip) {
    testing_support::ScopedCtype utf8("C.UTF-8", "C", "UTF-8");
    ASSERT_TRUE(utf8.ok()) << utf8.message().constData();
    QTemporaryDir dir;
    const QByteArray bytes = QByteArray::fromHex("efbbbf") + QStringLiteral("第一行\r\n").toUtf8();
    writeFileBytes(dir.filePath("bom.txt"), bytes);
    const QString text = ReadTextFile(dir.filePath("bom.txt"));
    // The byte order mark is kept as the character U+FEFF at the start of the text, not dropped on
    // import.
    EXPECT_EQ(text, QStringLiteral("\uFEFF第一行\r\n"));
    WriteTextFile(dir.filePath("bom-out.txt"), text);
    // Because the mark stays in the text, the export writes it back and the bytes match the input
    // plus CR LF.
    EXPECT_EQ(fileBytes(dir.filePath("bom-out.txt")), bytes + "\r\n");
}

TEST(TextFileEncoding, UndecodableFileIsRefusedWithItsName) {
    QTemporaryDir dir;
    // The length is given explicitly so that all seven bytes are written as they are.
    writeFileBytes(dir.filePath("二进制.bin"), QByteArray("PK\x03\x04\xff\xff\x80", 7));
    const QString error = errorOf([&] { ReadTextFile(dir.filePath("二进制.bin")); });
    // The error has to name the file, including its non-ASCII name, so the user can tell which
    // import was refused.
    EXPECT_TRUE(error.contains(QStringLiteral("二进制.bin"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("无法导入"))) << error.toStdString();
}

TEST(RememberFolder, TakesThePathBeforeItsFirstDot) {
    struct Case { const char *path, *folder; };
    // The cut happens at the first dot anywhere in the path, even inside a folder name, so
    // "/my.data/x.mdb" gives "/my". A path with no dot is kept whole, and "./a.txt" gives an empty
    // string because its first character is the dot.
    for (auto c : {Case{"/data/shop.mdb", "/data/shop"}, Case{"/my.data/x.mdb", "/my"},
                   Case{"/data/noext", "/data/noext"}, Case{"./a.txt", ""}})
        EXPECT_EQ(FolderToRemember(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder)) << c.path;
    // RememberFolder stores what FolderToRemember returns into Module1().LastFolder.
    RememberFolder(QStringLiteral("/notes/a.txt"));
    EXPECT_EQ(Module1().LastFolder, QStringLiteral("/notes/a"));
}
