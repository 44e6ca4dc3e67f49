/*
 * Converts between bytes in a named charset and QString through iconv, with native-endian UTF-16
 * in between so the converted bytes map directly onto QString's storage. convert() does the iconv
 * work and reports one of three outcomes. decodeText retries GB18030 when UTF-8 is refused.
 * encodeText names the line and character that cannot be written. Each failure gives a user-facing
 * text in *error.
 */
#include "LocaleText.h"
#include <QtEndian>
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>

namespace fileops {

namespace {

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// No byte order mark is written or expected in host order, so two bytes are one QChar.
constexpr const char *kUtf16 = "UTF-16LE";
#else
constexpr const char *kUtf16 = "UTF-16BE";
#endif

// Case-insensitive, so "utf-8" and "Utf8" match too.
bool isUtf8(const QByteArray &charset) {
    const QByteArray c = charset.toUpper();
    return c == "UTF-8" || c == "UTF8";
}

// Unsupported means iconv_open rejected the pair. Refused means the input held a sequence that
// cannot be converted.
enum class Outcome { Done, Unsupported, Refused };

// Converts all of in; on a byte sequence that cannot be converted stops with *badOffset set to
// where it starts in `in`. An incomplete sequence at the end counts as one that cannot.
Outcome convert(const char *from, const char *to, const QByteArray &in, QByteArray *out,
                qsizetype *badOffset) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return Outcome::Unsupported;
    // The first guess is twice the input plus 16, so 10 input bytes give 36. E2BIG doubles the
    // buffer.
    out->resize(in.size() * 2 + 16);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    size_t done = 0;
    Outcome result = Outcome::Done;
    // In the second phase iconv is called with no input to write any final shift sequence. After
    // E2BIG the same phase repeats, and src and srcLeft keep the progress already made.
    for (bool flushing = false;;) {
        char *dst = out->data() + done;
        size_t dstLeft = size_t(out->size()) - done;
        const size_t rc = flushing ? iconv(cd, nullptr, nullptr, &dst, &dstLeft)
                                   : iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // The count is taken from dst before any resize, because resizing may move the buffer.
        done = size_t(dst - out->data());
        if (rc != size_t(-1)) {
            if (flushing)
                break;
            flushing = true;
        } else if (errno == E2BIG) {
            out->resize(out->size() * 2);
        } else {
            // Both EILSEQ and EINVAL (an incomplete tail) end here. iconv leaves src at the start
            // of the bad sequence.
            result = Outcome::Refused;
            *badOffset = src - in.constData();
            break;
        }
    }
    out->resize(qsizetype(done));
    iconv_close(cd);
    return result;
}

QString charsetName(const QByteArray &charset) { return QString::fromLatin1(charset); }

QString unsupported(const QByteArray &charset) {
    return QStringLiteral("本机的字符编码 %1 无法转换。").arg(charsetName(charset));
}

} // namespace

QByteArray localeCharset() {
    const char *codeset = nl_langinfo(CODESET);
    const QByteArray c(codeset ? codeset : "");
    // The C locale's ASCII: Qt takes it as UTF-8, and so do the files a user keeps there.
    if (c.isEmpty() || c == "ANSI_X3.4-1968" || c.toUpper() == "ASCII")
        return QByteArrayLiteral("UTF-8");
    return c;
}

bool decodeText(const QByteArray &bytes, const QByteArray &charset, QString *text, QString *error) {
    QByteArray utf16;
    qsizetype bad = 0;
    Outcome o = convert(charset.constData(), kUtf16, bytes, &utf16, &bad);
    // The reported offset is the one from the UTF-8 attempt, made 1-based. A failure at byte 0 is
    // shown as byte 1.
    if (o == Outcome::Refused && isUtf8(charset)) {
        qsizetype badGb = 0;
        o = convert("GB18030", kUtf16, bytes, &utf16, &badGb);
        if (o == Outcome::Refused) {
            *error = QStringLiteral("内容既不是 UTF-8 文本，也不是 GB18030 文本（第 %1 字节起无法解码）。")
                         .arg(bad + 1);
            return false;
        }
    } else if (o == Outcome::Refused) {
        *error = QStringLiteral("内容不是 %1 编码的文本（第 %2 字节起无法解码）。")
                     .arg(charsetName(charset))
                     .arg(bad + 1);
        return false;
    }
    if (o == Outcome::Unsupported) {
        *error = unsupported(charset);
        return false;
    }
    // Copied as it is: a leading U+FEFF stays part of the text.
    *text = QString(reinterpret_cast<const QChar *>(utf16.constData()), utf16.size() / 2);
    return true;
}

bool encodeText(const QString &text, const QByteArray &charset, QByteArray *bytes, QString *error) {
    // QString's UTF-16 storage taken as bytes, two per code unit.
    const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    qsizetype bad = 0;
    const Outcome o = convert(kUtf16, charset.constData(), utf16, bytes, &bad);
    if (o == Outcome::Unsupported) {
        *error = unsupported(charset);
        return false;
    }
    if (o == Outcome::Refused) {
        const qsizetype at = bad / 2;
        const qsizetype line = text.left(at).count(QLatin1Char('\n')) + 1;
        const bool pair = at + 1 < text.size() && text.at(at).isHighSurrogate() &&
                          text.at(at + 1).isLowSurrogate();
        *error = QStringLiteral("第 %1 行的字符“%2”无法用 %3 编码写出。")
                     .arg(line)
                     .arg(text.mid(at, pair ? 2 : 1), charsetName(charset));
        return false;
    }
    return true;
}

} // namespace fileops
