#pragma once
// MD5 (RFC 1321) of a text, computed by the workbench itself. The message is the text's bytes in
// the locale's encoding, every byte counted; the digest is 32 uppercase hexadecimal characters.
#include <QByteArray>
#include <QString>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Module3 {

using Word = std::uint32_t;

// Raised for a shift count outside 0 to 31: error number 6, overflow.
class OverflowError : public std::overflow_error {
public:
    OverflowError();
    int number() const { return 6; }
    QString description() const;
};

// The digest of a text: Md5Hex(text) == Md5HexOfBytes(text.toLocal8Bit()).
QString Md5Hex(const QString &text);
QString Md5HexOfBytes(const QByteArray &bytes);

// The padded message as little-endian words: n words, n the least multiple of 16 that holds the
// bytes, the 0x80 pad byte and the 64-bit length in bits.
std::vector<Word> PackMessageWords(const QString &text);
std::vector<Word> PackMessageWords(const QByteArray &bytes);

// The word's four bytes, lowest first, two uppercase hexadecimal digits each.
QString HexOfWord(Word w);

// Unsigned shifts; a count outside 0 to 31 raises OverflowError.
Word ShiftLeft32(Word v, int count);
Word ShiftRight32(Word v, int count);
// Rotation for counts 1 to 31; 0 and 32 raise OverflowError through one of the shifts.
Word RotateLeft32(Word v, int count);
inline Word AddWords32(Word x, Word y) { return x + y; } // unsigned: modulo 2^32

inline Word Md5FuncF(Word x, Word y, Word z) { return (x & y) | (~x & z); }
inline Word Md5FuncG(Word x, Word y, Word z) { return (x & z) | (y & ~z); }
inline Word Md5FuncH(Word x, Word y, Word z) { return x ^ y ^ z; }
inline Word Md5FuncI(Word x, Word y, Word z) { return y ^ (x | ~z); }

// One step of a round: a = b + ((a + f(b, c, d) + x + t) <<< s). The rounds only pass the
// standard's amounts (4 to 23), so the rotation needs no range check here.
inline void Md5StepF(Word &a, Word b, Word c, Word d, Word x, int s, Word t) {
    a = std::rotl(Word(a + Md5FuncF(b, c, d) + x + t), s) + b;
}
inline void Md5StepG(Word &a, Word b, Word c, Word d, Word x, int s, Word t) {
    a = std::rotl(Word(a + Md5FuncG(b, c, d) + x + t), s) + b;
}
inline void Md5StepH(Word &a, Word b, Word c, Word d, Word x, int s, Word t) {
    a = std::rotl(Word(a + Md5FuncH(b, c, d) + x + t), s) + b;
}
inline void Md5StepI(Word &a, Word b, Word c, Word d, Word x, int s, Word t) {
    a = std::rotl(Word(a + Md5FuncI(b, c, d) + x + t), s) + b;
}

} // namespace Module3
