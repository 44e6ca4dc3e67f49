#pragma once
// The text of a floating-point value as both programs show it: every significant digit (the
// shortest text that reads back as the same value) and no exponent in the range people type
// (1e-5 up to 1e15); beyond it the exponent form.
#include <QString>

namespace db {

QString numberText(double value);
QString numberText(float value);

} // namespace db
