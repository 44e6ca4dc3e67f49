/*
 * Tests the MD5 helpers in Module3 and the Form9 window built on them. Md5Hex is compared with
 * known digests of each text's UTF-8 bytes, across block boundaries, long texts and lone
 * surrogates. The parts beneath it are tested one at a time: PackMessageWords' padding into 32-bit
 * words, HexOfWord's byte order, the shift, rotate and add helpers and the four auxiliary
 * functions. The window tests put text into Text1, click Command1, and read the 32-digit digest
 * from Text3 and its middle 16 digits from Text2.
 */
#include "Form9.h"
#include "Module3.h"
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Module3;

namespace {
// Builds n letters cycling a to z, so a length in bytes can be chosen exactly; each character is
// one UTF-8 byte.
QString alphabet(int n) {
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar('a' + i % 26);
    return s;
}
} // namespace

// Known digests of ASCII texts, from empty up to 80 digits. 80 + 1 + 8 = 89 bytes, which spans two
// blocks.
TEST(Md5Hex, Rfc1321TestSuite) {
    struct Case { const char *text, *digest; };
    for (auto c : {Case{"", "D41D8CD98F00B204E9800998ECF8427E"},
                   Case{"a", "0CC175B9C0F1B6A831C399E269772661"},
                   Case{"abc", "900150983CD24FB0D6963F7D28E17F72"},
                   Case{"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
                   Case{"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
                   Case{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                        "D174AB98D277D9F5A5611C2C9F419D9F"},
                   Case{"1234567890123456789012345678901234567890123456789012345678901234567890"
                        "1234567890",
                        "57EDF4A22BE3C955AC49DA2E2107B67A"}})
        EXPECT_EQ(Md5Hex(QString::fromLatin1(c.text)), QLatin1String(c.digest)) << c.text;
}

TEST(Md5Hex, BlockBoundaries) {
    // 55 bytes still fit the pad and the length in one block; 56 need a second.
    struct Case { int length; const char *digest; };
    // 55 + 1 pad byte + 8 length bytes = 64, one block. 56 needs 128 bytes. 119 + 9 = 128 fills
    // two blocks exactly, and 120 needs a third.
    for (auto c : {Case{55, "0D7AE056B2F015CD7DC67494EFD658F1"},
                   Case{56, "31FCFB5165169EB55898E7E4CF34D19A"},
                   Case{63, "1B30C0670C15E7DA3C2BA7BCE77EBE99"},
                   Case{64, "A2EAF6295C32ADC403865FD96A2F182B"},
                   Case{119, "B05187E08DA41FA3EF16BD56AFAAFD99"},
                   Case{120, "62AF9B597A9F55E16AB2B897387FC052"}})
        EXPECT_EQ(Md5Hex(alphabet(c.length)), QLatin1String(c.digest)) << c.length;
}

TEST(Md5Hex, ChineseTextIsTheDigestOfItsLocaleBytes) {
    struct Case { const char *utf8, *digest; };
    for (auto c : {Case{"数据库连接成功", "B1CD763770F101F54904336363E0D1CF"},
                   Case{"中文abc测试", "C992E7DBE564E2AAF2390FCE1F97D759"},
                   Case{"用MD5加密字符串：你好，世界！", "492F1F3CA652ABF8DA292D24E278040E"},
                   // 18 three-byte characters and one or two letters: 55 and 56 bytes
                   Case{"汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉a", "01229DEB7AF5E406D595AD482DCCF4D4"},
                   Case{"汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉ab", "3CB2D1190EF22FA1A33B330FF26E88F0"}}) {
        // Md5Hex of the text must equal Md5HexOfBytes of its UTF-8 bytes, so a text is hashed as
        // its UTF-8 encoding.
        const QString text = QString::fromUtf8(c.utf8);
        EXPECT_EQ(Md5Hex(text), QLatin1String(c.digest)) << c.utf8;
        EXPECT_EQ(Md5HexOfBytes(QByteArray(c.utf8)), QLatin1String(c.digest)) << c.utf8;
    }
}

TEST(Md5Hex, LongAndOddTextsGiveTheDigestOfTheirUtf8Bytes) {
    // long texts cross the pieces the digest encodes at a time; pairs and lone surrogates too
    // (a lone surrogate is encoded as U+FFFD, EF BF BD). Digests from md5sum of the bytes.
    const QString line = QString::fromUtf8("数据表 where 字段='é😀' ;\r\n");
    QString big;
    for (int i = 0; i < 4000; ++i)
        big += line;
    // odd has three lone surrogates around an 'a' and one valid pair. The pair must stay a single
    // four-byte character while each lone one is replaced.
    QString odd;
    odd += QChar(0xD800);
    odd += 'a';
    odd += QChar(0xDC00);
    odd += QString::fromUtf8("😀");
    odd += QChar(0xD83D);
    // The last case puts a surrogate pair at positions 16383 and 16384, right after 16383
    // single-byte characters.
    struct Case { QString text; const char *digest; };
    for (const Case &c : {Case{big, "F6E409146F8F5C454DD59FCEA7B757DD"},           // 140,000 bytes
                          Case{big.mid(1), "D828654807984D1654AA916D9011CCB6"},    // 139,997 bytes
                          Case{odd, "3E8597CB144BED560DBD20AD59C669D1"},
                          Case{QString(16383, 'x') + QString::fromUtf8("😀"), "8B8692E232E181C00426E646062FB21C"}})
        EXPECT_EQ(Md5Hex(c.text), QLatin1String(c.digest)) << c.text.size();
}

// Repeated calls give the same digest, and any input gives 32 hex digits with no lowercase.
TEST(Md5Hex, SameTextSameDigestAndAlwaysUppercase) {
    const QString first = Md5Hex("abc");
    EXPECT_EQ(Md5Hex("abc"), first);
    for (const QString &t : {QString("x"), QString("\n"), alphabet(1000)}) {
        const QString d = Md5Hex(t);
        EXPECT_EQ(d.size(), 32);
        EXPECT_EQ(d, d.toUpper());
    }
}

// Padding adds one 0x80 byte and an 8-byte length. So 0 and 55 bytes fit one 16-word block, 56 and
// 119 need two, and 120 needs three.
TEST(PackMessageWords, WordCountAndLayout) {
    struct Case { int length; std::size_t words; };
    for (auto c : {Case{0, 16}, Case{55, 16}, Case{56, 32}, Case{119, 32}, Case{120, 48}})
        EXPECT_EQ(PackMessageWords(alphabet(c.length)).size(), c.words) << c.length;

    // For "abcde", bytes 61–64 fill w[0], and 65 plus the pad byte 80 go into w[1]. Words 2–13
    // stay zero, and w[14] holds 5 × 8 = 40 bits.
    const auto w = PackMessageWords(QString("abcde"));
    EXPECT_EQ(w[0], 0x64636261u);       // lowest byte first
    EXPECT_EQ(w[1], 0x00008065u);       // then the pad byte
    EXPECT_EQ(w[14], 40u);              // length in bits, low word
    EXPECT_EQ(w[15], 0u);
    for (int i = 2; i < 14; ++i)
        EXPECT_EQ(w[i], 0u);

    // bytes above 0x7F are taken unsigned
    const auto b = PackMessageWords(QByteArray("\xff\x80", 2));
    // FF and 80 followed by the pad byte 80 give 0x008080FF; sign-extending FF would set the top
    // bits.
    EXPECT_EQ(b[0], 0x0080'80FFu);
}

// Bytes are written from lowest to highest, two uppercase digits each, so 0x67452301 reads
// "01234567".
TEST(HexOfWord, LowestByteFirstTwoDigitsEach) {
    EXPECT_EQ(HexOfWord(0x0A0B0C0Du), "0D0C0B0A");
    EXPECT_EQ(HexOfWord(0), "00000000");
    EXPECT_EQ(HexOfWord(0xFFFFFFFFu), "FFFFFFFF");
    EXPECT_EQ(HexOfWord(0x67452301u), "01234567");
}

// ShiftLeft32 drops bits pushed past bit 31, so 0xFFFFFFFE shifted by 31 leaves 0 because bit 0 is
// clear. RotateLeft32 carries the top bit round, so 0x80000001 becomes 3. AddWords32 wraps modulo
// 2^32.
TEST(Md5Words, ShiftsRotationAndAddition) {
    EXPECT_EQ(ShiftLeft32(1, 31), 0x80000000u);
    EXPECT_EQ(ShiftLeft32(0xFFFFFFFEu, 31), 0u);
    EXPECT_EQ(ShiftRight32(0x80000000u, 31), 1u);
    EXPECT_EQ(ShiftRight32(0x7FFFFFFFu, 31), 0u);
    EXPECT_EQ(ShiftRight32(0x80000000u, 4), 1u << 27); // zeros shifted in at the top
    EXPECT_EQ(ShiftLeft32(0xDEADBEEFu, 0), 0xDEADBEEFu);
    EXPECT_EQ(ShiftRight32(0xDEADBEEFu, 0), 0xDEADBEEFu);
    EXPECT_EQ(ShiftLeft32(0x40000001u, 1), 0x80000002u);
    EXPECT_EQ(RotateLeft32(0x80000001u, 1), 0x00000003u);
    EXPECT_EQ(RotateLeft32(0x12345678u, 8), 0x34567812u);
    EXPECT_EQ(AddWords32(0x80000000u, 0x80000000u), 0u); // carry out of bit 31 dropped
    EXPECT_EQ(AddWords32(0xFFFFFFFFu, 2), 1u);
    EXPECT_EQ(AddWords32(0x40000000u, 0x40000000u), 0x80000000u);
}

// Shifts accept counts 0 to 31, while RotateLeft32 rejects 0 as well as 32. The error is
// OverflowError with number 6 and a non-empty description.
TEST(Md5Words, CountOutsideZeroToThirtyOneIsOverflow) {
    for (int count : {-1, 32, 100}) {
        EXPECT_THROW(ShiftLeft32(1, count), OverflowError) << count;
        EXPECT_THROW(ShiftRight32(1, count), OverflowError) << count;
    }
    EXPECT_THROW(RotateLeft32(1, 0), OverflowError);
    EXPECT_THROW(RotateLeft32(1, 32), OverflowError);
    try {
        ShiftLeft32(1, 32);
    } catch (const OverflowError &e) {
        EXPECT_EQ(e.number(), 6);
        EXPECT_FALSE(e.description().isEmpty());
    }
}

// Traced for one byte of F: x&y = C0 and ~x&z = 0A, which together give CA.
TEST(Md5Functions, RfcAuxiliaryFunctions) {
    const Word x = 0xF0F0F0F0u, y = 0xCCCCCCCCu, z = 0xAAAAAAAAu;
    // Each bit pattern of (x, y, z) appears once a nibble: F picks y where x is set, else z;
    // G picks x where z is set, else y; H is the parity; I is y xor (x or not z).
    EXPECT_EQ(Md5FuncF(x, y, z), 0xCACACACAu);
    EXPECT_EQ(Md5FuncG(x, y, z), 0xE4E4E4E4u);
    EXPECT_EQ(Md5FuncH(x, y, z), 0x96969696u);
    EXPECT_EQ(Md5FuncI(x, y, z), 0x39393939u);
}

// Each test gets a freshly built Form9, which is only shown where a test calls show().
class Md5Window : public ::testing::Test {
protected:
    Form9 form;
};

TEST_F(Md5Window, WindowAtOpening) {
    EXPECT_EQ(form.windowTitle(), "MD5加密字符串");
    for (auto *box : {form.Text1, form.Text2, form.Text3})
        EXPECT_TRUE(box->text().isEmpty());
    EXPECT_FALSE(form.Text1->isReadOnly());
    EXPECT_TRUE(form.Text2->isReadOnly());
    EXPECT_TRUE(form.Text3->isReadOnly());
    EXPECT_EQ(form.Command1->text(), "用MD5加密");
    EXPECT_EQ(form.Command2->text(), "清空");
    EXPECT_EQ(form.findChild<QLineEdit *>("Text3"), form.Text3);
    // At 15 twips per pixel, 4995 × 1875 twips is 333 × 125 pixels.
    EXPECT_EQ(form.size(), QSize(333, 125)); // 4995 x 1875 twips
}

// Text2 holds digits 9 to 24 of the 32-digit digest: 3CD24FB0D6963F7D inside
// 900150983CD24FB0D6963F7D28E17F72.
TEST_F(Md5Window, DigestShowsBothForms) {
    struct Case { const char *text, *d32, *d16; };
    for (auto c : {Case{"", "D41D8CD98F00B204E9800998ECF8427E", "8F00B204E9800998"},
                   Case{"abc", "900150983CD24FB0D6963F7D28E17F72", "3CD24FB0D6963F7D"}}) {
        form.Text1->setText(c.text);
        QTest::mouseClick(form.Command1, Qt::LeftButton);
        EXPECT_EQ(form.Text3->text(), c.d32);
        EXPECT_EQ(form.Text2->text(), c.d16);
    }
}

TEST_F(Md5Window, TypedChineseTextAndEditingAfterwards) {
    form.show();
    // typed as an input method commits it
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("数据库连接成功"));
    QApplication::sendEvent(form.Text1, &commit);
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    EXPECT_EQ(form.Text3->text(), "B1CD763770F101F54904336363E0D1CF");
    // editing the input leaves the digest on screen until the next click
    QTest::keyClicks(form.Text1, "x");
    EXPECT_EQ(form.Text3->text(), "B1CD763770F101F54904336363E0D1CF");
    // 70F101F549043363 is the middle 16 digits of the earlier digest, so Text2 also keeps the old
    // result.
    EXPECT_EQ(form.Text2->text(), "70F101F549043363");
}

// Command2 empties the input box and both digest boxes.
TEST_F(Md5Window, ClearEmptiesAllThreeBoxes) {
    form.Text1->setText("abc");
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    EXPECT_TRUE(form.Text1->text().isEmpty());
    EXPECT_TRUE(form.Text2->text().isEmpty());
    EXPECT_TRUE(form.Text3->text().isEmpty());
}

TEST_F(Md5Window, LongPasteIsDigestedWhole) {
    // Past the single-line box's usual limit of 32,767 characters.
    const QString text = alphabet(100000);
    QApplication::clipboard()->setText(text);
    form.Text1->paste();
    // The whole 100,000 characters must arrive. The expected digest uses the Latin-1 bytes, which
    // match UTF-8 for these letters.
    ASSERT_EQ(form.Text1->text().size(), text.size());
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    EXPECT_EQ(form.Text3->text(),
              QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5)
                                      .toHex()
                                      .toUpper()));
}
