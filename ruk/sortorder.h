// The library's sort order of 8-bit text: ASCII order, except that each letter's upper-
// and lower-case forms sort next to each other (A a B b ... Z z).
#pragma once

namespace ruk {

// Case-sensitive: every byte has its own weight, so the result is 0 exactly when the
// texts are byte for byte equal. Negative when a sorts first. A null text is empty.
int compare(const char* a, const char* b);

// Case-insensitive for the ASCII letters.
int compareNoCase(const char* a, const char* b);

} // namespace ruk
