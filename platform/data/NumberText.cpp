/*
 * Prints floats and doubles with std::to_chars, choosing fixed notation or the library's shortest
 * form by magnitude.
 */
#include "data/NumberText.h"
#include <charconv>
#include <cmath>

namespace db {

namespace {

template <class T> QString text(T v) {
    char buf[128];
    const T a = std::fabs(v);
    // Example: 1e15 fails the bound, so to_chars picks its shorter form, 1e+15.
    const bool plain = a == T(0) || (a >= T(1e-5) && a < T(1e15));
    const auto r = plain ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, r.ptr - buf);
}

} // namespace

QString numberText(double value) { return text(value); }
QString numberText(float value) { return text(value); }

} // namespace db
