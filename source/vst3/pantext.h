// The pan parameters' own notation: "C" for the centre, otherwise the side letter "L" or
// "R" and the distance from the centre as a whole number, written at least two
// characters wide ("L 5", "R50", "L100"). Called on the user-interface thread.
#pragma once

#include "ruk/charstring.h"

#include "pluginterfaces/base/ftypes.h"

namespace zt {

// The text of a plain pan value (-100 hard left .. +100 hard right).
ruk::STRING panText(double plain);

// The plain pan value a typed text stands for: 0 for "C" (exactly); otherwise the
// whole number after the first character, blanks skipped, negated when that character
// is "L". A text without digits after its first character reads 0. Not limited to the
// pan range. A null text reads as empty. The text is UTF-16, as the SDK's strings are.
double panPlainValue(const Steinberg::char16* text);

} // namespace zt
