// Text in the user's encoding: decoding with the GB18030 fallback of a UTF-8 locale, encoding, and
// refusing what does not convert instead of replacing it.
#include "file/LocaleText.h"
#include "support/Locales.h"
#include <gtest/gtest.h>

using namespace fileops;

namespace {

// The same bytes serve the GBK-locale cases directly and, under a UTF-8 charset, the case that
// needs the GB18030 fallback; left(5) drops the last byte to make a cut character.
const QByteArray kGbkShujuku = QByteArray::fromHex("cafdbeddbfe2");   // 数据库 in GBK
const QString kShujuku = QStringLiteral("数据库");

} // namespace

// decodeText returns whether it succeeded: on success the text is set and the error stays empty;
// on failure the text keeps what it held and only the error is filled. The spelling "utf8" is
// taken as UTF-8 too.
TEST(LocaleText, DecodesOrRefusesWithoutReplacing) {
    struct Case {
        const char *what;
        QByteArray charset, bytes;
        bool ok;
        QString text;
    };
    const Case cases[] = {
        {"UTF-8 text", "UTF-8", QStringLiteral("中文 a\r\nb").toUtf8(), true, QStringLiteral("中文 a\r\nb")},
        {"GBK file in a UTF-8 locale", "UTF-8", kGbkShujuku + "\r\n", true, kShujuku + "\r\n"},
        {"four-byte GB18030", "utf8", QByteArray::fromHex("9439fc36"), true, QStringLiteral("😀")},
        {"byte-order mark kept", "UTF-8", QByteArray::fromHex("efbbbf") + "ab", true, QStringLiteral("\uFEFFab")},
        {"empty", "UTF-8", QByteArray(), true, QString()},
        {"NUL kept", "UTF-8", QByteArray("a\0b", 3), true, QString(QStringLiteral("a")) + QChar(0) + "b"},
        {"neither UTF-8 nor GB18030", "UTF-8", QByteArray("ok\xff\xfe"), false, {}},
        {"lead byte cut off at the end", "UTF-8", QByteArray("abc\x81"), false, {}},
        {"GBK in a GBK locale", "GBK", kGbkShujuku, true, kShujuku},
        {"cut GBK character", "GBK", kGbkShujuku.left(5), false, {}},
        {"not GBK", "GBK", QByteArray("\xff\xff"), false, {}},
    };
    for (const Case &c : cases) {
        // Pre-filled so the failure branch can prove that decodeText left the output alone.
        QString text = QStringLiteral("untouched"), error;
        EXPECT_EQ(decodeText(c.bytes, c.charset, &text, &error), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(text, c.text) << c.what;
            EXPECT_TRUE(error.isEmpty()) << c.what;
        } else {
            EXPECT_EQ(text, QStringLiteral("untouched")) << c.what;
            EXPECT_FALSE(error.isEmpty()) << c.what;
        }
    }
}

// Positions count from 1: in "abcd\xff" the bad byte follows four good ones, so the message says
// byte 5. In a UTF-8 locale the message also names GB18030; in a GBK locale it names GBK.
TEST(LocaleText, RefusalSaysWhereTheBytesStop) {
    QString text, error;
    ASSERT_FALSE(decodeText(QByteArray("abcd\xff"), "UTF-8", &text, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("第 5 字节"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("GB18030"))) << error.toStdString();
    ASSERT_FALSE(decodeText(QByteArray("ab\xff"), "GBK", &text, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("GBK"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("第 3 字节"))) << error.toStdString();
}

// On success the bytes replace the output. A leading U+FEFF is encoded like any other character,
// so a mark that was read in is written out again.
TEST(LocaleText, EncodesOrNamesTheCharacterItCannotWrite) {
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(encodeText(QStringLiteral("\uFEFF中"), "UTF-8", &bytes, &error));
    EXPECT_EQ(bytes, QByteArray::fromHex("efbbbfe4b8ad"));   // the mark is written back
    ASSERT_TRUE(encodeText(kShujuku + "\r\n", "GBK", &bytes, &error));
    EXPECT_EQ(bytes, kGbkShujuku + "\r\n");
    ASSERT_TRUE(encodeText(QString(), "GBK", &bytes, &error));
    EXPECT_TRUE(bytes.isEmpty());

    ASSERT_FALSE(encodeText(QStringLiteral("第一行\r\n笑😀"), "GBK", &bytes, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("第 2 行"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("😀"))) << error.toStdString();
    // A lone surrogate is no character at all, in any encoding.
    EXPECT_FALSE(encodeText(QString(QChar(0xD800)), "UTF-8", &bytes, &error));
}

TEST(LocaleText, CharsetFollowsTheLocale) {
    {
        // The inner block destroys this ScopedCtype before the GBK one is made, so the two
        // settings never overlap.
        testing_support::ScopedCtype c("C", "", "");
        ASSERT_TRUE(c.ok());
        EXPECT_EQ(localeCharset(), QByteArray("UTF-8"));   // as Qt takes the C locale
    }
    testing_support::ScopedCtype gbk("zh_CN.GBK", "zh_CN", "GBK");
    ASSERT_TRUE(gbk.ok()) << gbk.message().constData();
    EXPECT_EQ(localeCharset(), QByteArray("GBK"));
}
