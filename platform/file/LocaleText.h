#pragma once
// Text files in the user's encoding: the character set of the locale (LC_CTYPE). A UTF-8 locale
// (and the plain C locale, which Qt treats as UTF-8 too) also reads GB18030, the usual text file
// of a Chinese Windows machine. Nothing is ever replaced: bytes that do not decode, or characters
// the encoding cannot hold, are refused with a clear text. A byte-order mark is kept as U+FEFF.
#include <QByteArray>
#include <QString>

namespace fileops {

// The locale's character set as iconv names it ("UTF-8", "GBK", ...). The C locale gives UTF-8.
QByteArray localeCharset();

// Decodes a whole file's bytes in charset; in a UTF-8 charset bytes that are not UTF-8 are read
// as GB18030. Returns false and sets *error (a sentence, without the file's name) when the bytes
// decode in neither.
bool decodeText(const QByteArray &bytes, const QByteArray &charset, QString *text, QString *error);

// Encodes text in charset. Returns false and sets *error when a character cannot be written in it.
bool encodeText(const QString &text, const QByteArray &charset, QByteArray *bytes, QString *error);

} // namespace fileops
