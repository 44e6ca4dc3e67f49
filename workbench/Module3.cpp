/*
 * Computes the MD5 digest of a text or byte array as 32 uppercase hexadecimal digits, with checked
 * 32-bit shift helpers. Md5Context takes the message in pieces, runs transform on each full
 * 64-byte block and holds any remainder in its buffer. hex() pads that remainder with packTail,
 * the same packing PackMessageWords uses, and runs the final one or two blocks. On Unix, Md5Hex
 * encodes the UTF-16 text to UTF-8 a piece at a time and feeds each piece to one context;
 * elsewhere it digests the bytes of toLocal8Bit in one call.
 */
#include "Module3.h"
#include <QtEndian>
#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Module3 {

OverflowError::OverflowError() : std::overflow_error("溢出") {}

QString OverflowError::description() const { return QStringLiteral("溢出"); }

Word ShiftLeft32(Word v, int count) {
    if (count < 0 || count > 31)
        throw OverflowError();
    return v << count;
}

Word ShiftRight32(Word v, int count) {
    if (count < 0 || count > 31)
        throw OverflowError();
    return v >> count;
}

// Example: RotateLeft32(0x80000001, 1) is 0x00000002 | 0x00000001 = 0x00000003.
Word RotateLeft32(Word v, int count) {
    return ShiftLeft32(v, count) | ShiftRight32(v, 32 - count);
}

// Example: 0x01234567 gives "67" for byte 0, then "45", "23" and "01", so the result is
// "67452301".
QString HexOfWord(Word w) {
    static const char digits[] = "0123456789ABCDEF";
    char out[8];
    for (int k = 0; k < 4; ++k) {
        const unsigned byte = (w >> (8 * k)) & 0xFF;
        out[2 * k] = digits[byte >> 4];
        out[2 * k + 1] = digits[byte & 0xF];
    }
    return QString::fromLatin1(out, 8);
}

namespace {

// The 64 steps on one block of 16 words.
void transform(Word state[4], const Word *x) {
    // Works on copies so every step of the block starts from the same state; the sums are added
    // back modulo 2^32 at the end.
    Word a = state[0], b = state[1], c = state[2], d = state[3];

    // The four registers rotate their roles from step to step; round F reads x[0] to x[15] in
    // order.
    Md5StepF(a, b, c, d, x[0], 7, 0xd76aa478);
    Md5StepF(d, a, b, c, x[1], 12, 0xe8c7b756);
    Md5StepF(c, d, a, b, x[2], 17, 0x242070db);
    Md5StepF(b, c, d, a, x[3], 22, 0xc1bdceee);
    Md5StepF(a, b, c, d, x[4], 7, 0xf57c0faf);
    Md5StepF(d, a, b, c, x[5], 12, 0x4787c62a);
    Md5StepF(c, d, a, b, x[6], 17, 0xa8304613);
    Md5StepF(b, c, d, a, x[7], 22, 0xfd469501);
    Md5StepF(a, b, c, d, x[8], 7, 0x698098d8);
    Md5StepF(d, a, b, c, x[9], 12, 0x8b44f7af);
    Md5StepF(c, d, a, b, x[10], 17, 0xffff5bb1);
    Md5StepF(b, c, d, a, x[11], 22, 0x895cd7be);
    Md5StepF(a, b, c, d, x[12], 7, 0x6b901122);
    Md5StepF(d, a, b, c, x[13], 12, 0xfd987193);
    Md5StepF(c, d, a, b, x[14], 17, 0xa679438e);
    Md5StepF(b, c, d, a, x[15], 22, 0x49b40821);

    // Round G reads word (1 + 5i) mod 16 for step i: 1, 6, 11, 0, ...
    Md5StepG(a, b, c, d, x[1], 5, 0xf61e2562);
    Md5StepG(d, a, b, c, x[6], 9, 0xc040b340);
    Md5StepG(c, d, a, b, x[11], 14, 0x265e5a51);
    Md5StepG(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    Md5StepG(a, b, c, d, x[5], 5, 0xd62f105d);
    Md5StepG(d, a, b, c, x[10], 9, 0x02441453);
    Md5StepG(c, d, a, b, x[15], 14, 0xd8a1e681);
    Md5StepG(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    Md5StepG(a, b, c, d, x[9], 5, 0x21e1cde6);
    Md5StepG(d, a, b, c, x[14], 9, 0xc33707d6);
    Md5StepG(c, d, a, b, x[3], 14, 0xf4d50d87);
    Md5StepG(b, c, d, a, x[8], 20, 0x455a14ed);
    Md5StepG(a, b, c, d, x[13], 5, 0xa9e3e905);
    Md5StepG(d, a, b, c, x[2], 9, 0xfcefa3f8);
    Md5StepG(c, d, a, b, x[7], 14, 0x676f02d9);
    Md5StepG(b, c, d, a, x[12], 20, 0x8d2a4c8a);

    // Round H reads word (5 + 3i) mod 16: 5, 8, 11, 14, 1, ...
    Md5StepH(a, b, c, d, x[5], 4, 0xfffa3942);
    Md5StepH(d, a, b, c, x[8], 11, 0x8771f681);
    Md5StepH(c, d, a, b, x[11], 16, 0x6d9d6122);
    Md5StepH(b, c, d, a, x[14], 23, 0xfde5380c);
    Md5StepH(a, b, c, d, x[1], 4, 0xa4beea44);
    Md5StepH(d, a, b, c, x[4], 11, 0x4bdecfa9);
    Md5StepH(c, d, a, b, x[7], 16, 0xf6bb4b60);
    Md5StepH(b, c, d, a, x[10], 23, 0xbebfbc70);
    Md5StepH(a, b, c, d, x[13], 4, 0x289b7ec6);
    Md5StepH(d, a, b, c, x[0], 11, 0xeaa127fa);
    Md5StepH(c, d, a, b, x[3], 16, 0xd4ef3085);
    Md5StepH(b, c, d, a, x[6], 23, 0x04881d05);
    Md5StepH(a, b, c, d, x[9], 4, 0xd9d4d039);
    Md5StepH(d, a, b, c, x[12], 11, 0xe6db99e5);
    Md5StepH(c, d, a, b, x[15], 16, 0x1fa27cf8);
    Md5StepH(b, c, d, a, x[2], 23, 0xc4ac5665);

    Md5StepI(a, b, c, d, x[0], 6, 0xf4292244);
    Md5StepI(d, a, b, c, x[7], 10, 0x432aff97);
    Md5StepI(c, d, a, b, x[14], 15, 0xab9423a7);
    Md5StepI(b, c, d, a, x[5], 21, 0xfc93a039);
    Md5StepI(a, b, c, d, x[12], 6, 0x655b59c3);
    Md5StepI(d, a, b, c, x[3], 10, 0x8f0ccc92);
    Md5StepI(c, d, a, b, x[10], 15, 0xffeff47d);
    Md5StepI(b, c, d, a, x[1], 21, 0x85845dd1);
    Md5StepI(a, b, c, d, x[8], 6, 0x6fa87e4f);
    Md5StepI(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    Md5StepI(c, d, a, b, x[6], 15, 0xa3014314);
    Md5StepI(b, c, d, a, x[13], 21, 0x4e0811a1);
    Md5StepI(a, b, c, d, x[4], 6, 0xf7537e82);
    Md5StepI(d, a, b, c, x[11], 10, 0xbd3af235);
    Md5StepI(c, d, a, b, x[2], 15, 0x2ad7d2bb);
    Md5StepI(b, c, d, a, x[9], 21, 0xeb86d391);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// Packs bytes[0, size) of a message of total length messageLength into whole words: the bytes
// lowest first, then the pad byte and the length in bits when they fall in this range.
std::vector<Word> packTail(const char *bytes, std::size_t size, std::uint64_t messageLength) {
    // Leaves room for the data, the pad byte and the 8-byte length. For example, size 55 gives (63
    // / 64 + 1) * 16 = 16 words, one block, since 55 + 1 + 8 = 64. Size 56 gives 32 words, because
    // 65 bytes no longer fit in one block.
    const std::size_t n = ((size + 8) / 64 + 1) * 16;
    std::vector<Word> words(n, 0);
    for (std::size_t j = 0; j < size; ++j)
        words[j / 4] |= Word(static_cast<unsigned char>(bytes[j])) << (8 * (j % 4));
    // The pad byte goes right after the last data byte. For example, size 5 puts it in byte 1 of
    // words[1].
    words[size / 4] |= Word(0x80) << (8 * (size % 4));
    // Uses the total message length, not size, because Md5Context passes only its pending tail
    // here; the bits value wraps modulo 2^64.
    const std::uint64_t bits = messageLength * 8;
    // The 64-bit length is stored low word first in the last two words.
    words[n - 2] = Word(bits);
    words[n - 1] = Word(bits >> 32);
    return words;
}

} // namespace

std::vector<Word> PackMessageWords(const QByteArray &bytes) {
    return packTail(bytes.constData(), std::size_t(bytes.size()), std::uint64_t(bytes.size()));
}

// Encodes with toLocal8Bit, so the words cover the same bytes that Md5Hex digests.
std::vector<Word> PackMessageWords(const QString &text) { return PackMessageWords(text.toLocal8Bit()); }

namespace {

// The running digest of a message given in pieces.
class Md5Context {
public:
    void update(const char *data, std::size_t size) {
        // m_length counts every byte ever given, for the length field that hex() pads in.
        m_length += size;
        if (m_pending) {
            // Fills the pending buffer first. If it is still short of 64 bytes, nothing more can
            // be hashed yet. Example: 60 pending bytes plus 10 new ones take 4 to finish a block
            // and leave 6 pending.
            const std::size_t take = std::min(size, 64 - m_pending);
            std::memcpy(m_buffer + m_pending, data, take);
            m_pending += take;
            data += take;
            size -= take;
            if (m_pending < 64)
                return;
            block(m_buffer);
            m_pending = 0;
        }
        // Full blocks are hashed straight from the caller's data; fewer than 64 bytes remain to be
        // buffered.
        const std::size_t whole = size / 64 * 64;
        for (std::size_t off = 0; off < whole; off += 64)
            block(data + off);
        std::memcpy(m_buffer, data + whole, size - whole);
        m_pending = size - whole;
    }

    // Finishes the digest inside m_state itself, so the context is spent after one call.
    QString hex() {
        const std::vector<Word> tail = packTail(m_buffer, m_pending, m_length);
        for (std::size_t off = 0; off < tail.size(); off += 16)
            transform(m_state, tail.data() + off);
        return HexOfWord(m_state[0]) + HexOfWord(m_state[1]) + HexOfWord(m_state[2]) +
               HexOfWord(m_state[3]);
    }

private:
    void block(const char *bytes) {
        Word x[16];
        // Copies the bytes into words and, on big-endian hosts, swaps them so x holds
        // little-endian words, the same layout packTail builds.
        std::memcpy(x, bytes, 64);
        if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
            for (Word &w : x)
                w = qFromLittleEndian(w);
        transform(m_state, x);
    }

    Word m_state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    char m_buffer[64];
    std::size_t m_pending = 0;
    std::uint64_t m_length = 0;
};

#ifdef Q_OS_UNIX
// The locale's encoding is UTF-8 here. This writes what QString::toLocal8Bit() gives (a lone
// surrogate becomes U+FFFD) without building the whole byte array: a big text is encoded a piece
// at a time into a buffer that stays in the cache, and each piece is digested at once.
char *encodeUtf8(const char16_t *s, std::size_t n, char *out) {
    std::size_t i = 0;
    while (i < n) {
#ifdef __SSE2__
        // runs of ASCII, eight characters at a time
        while (i + 8 <= n) {
            // Loads eight UTF-16 units. A unit with any bit set under mask 0xFF80 is not ASCII and
            // ends the fast run. Otherwise packus narrows the units to eight bytes, which the next
            // step stores.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
            const __m128i high = _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(v, v));
            out += 8;
            i += 8;
        }
        // Needed because the scalar code below would read s[n] once the fast loop has used up the
        // input.
        if (i >= n)
            break;
#endif
        const char32_t c = s[i++];
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c < 0xE000) {
            // A high surrogate followed by a low surrogate becomes one four-byte sequence. For
            // example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Any other
            // surrogate becomes U+FFFD.
            if (c < 0xDC00 && i < n && s[i] >= 0xDC00 && s[i] < 0xE000) {
                const char32_t u = 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
                *out++ = char(0xF0 | (u >> 18));
                *out++ = char(0x80 | ((u >> 12) & 0x3F));
                *out++ = char(0x80 | ((u >> 6) & 0x3F));
                *out++ = char(0x80 | (u & 0x3F));
            } else {
                *out++ = char(0xEF); // U+FFFD
                *out++ = char(0xBF);
                *out++ = char(0xBD);
            }
        } else {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    return out;
}
#endif

} // namespace

QString Md5HexOfBytes(const QByteArray &bytes) {
    Md5Context md5;
    md5.update(bytes.constData(), std::size_t(bytes.size()));
    return md5.hex();
}

QString Md5Hex(const QString &text) {
#ifdef Q_OS_UNIX
    // The buffer holds three bytes per character: a surrogate pair yields four bytes for two
    // characters, so no piece overflows it.
    constexpr std::size_t piece = 16 * 1024; // characters; at most 3 bytes each
    char buffer[3 * piece];
    const auto *s = reinterpret_cast<const char16_t *>(text.utf16());
    const std::size_t n = std::size_t(text.size());
    Md5Context md5;
    for (std::size_t i = 0; i < n;) {
        std::size_t end = std::min(n, i + piece);
        // keep a surrogate pair within one piece
        if (end < n && s[end - 1] >= 0xD800 && s[end - 1] < 0xDC00)
            --end;
        const char *stop = encodeUtf8(s + i, end - i, buffer);
        md5.update(buffer, std::size_t(stop - buffer));
        i = end;
    }
    return md5.hex();
#else
    return Md5HexOfBytes(text.toLocal8Bit());
#endif
}

} // namespace Module3
