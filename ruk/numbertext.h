// Number text of the library: whole numbers as the pan display writes them, and the
// integer reader behind the pan parser.
#pragma once

#include "ruk/charstring.h"

#include <cstdint>

namespace ruk {

// The value rounded half away from zero to a whole number, in decimal digits, with
// blanks in front up to two characters: 5.2 -> " 5", 99.5 -> "100", -7 -> "-7".
// "nan", "inf" and "-inf" for values that are not finite. Throws AllocError when the
// digit buffer cannot grow.
STRING formatNumber(double value);

// A 32-bit integer from the start of a text: one optional sign, then decimal digits up
// to the first other byte. Nothing is skipped (" 5" gives 0); no digits give 0;
// overflow wraps around in two's complement.
std::int32_t parseInteger(const char* text);

} // namespace ruk
