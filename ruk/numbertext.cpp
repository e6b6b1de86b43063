#include "ruk/numbertext.h"

#include "ruk/array.h"

#include <cmath>

namespace ruk {

STRING formatNumber(double value)
{
    if (std::isnan(value))
        return STRING("nan");
    if (std::isinf(value))
        return STRING(value < 0 ? "-inf" : "inf");

    const double roundingTerm = 5 * std::pow(10.0, -1); // half away from zero, 0 decimals
    const double rounded =
        value > 0 ? value + roundingTerm : (value < 0 ? value - roundingTerm : value);
    const bool negative = rounded < 0;
    double x = negative ? -rounded : rounded;

    Array<char> digits; // least significant first
    do
    {
        digits.elementAt(digits.count()) = static_cast<char>(std::fmod(x, 10.0) + 48);
        x /= 10;
    } while (x >= 1);

    Array<char> text;
    const std::size_t width = digits.count() + (negative ? 1 : 0);
    for (std::size_t i = width; i < 2; ++i)
        text.elementAt(text.count()) = ' ';
    if (negative)
        text.elementAt(text.count()) = '-';
    for (std::size_t i = digits.count(); i > 0; --i)
        text.elementAt(text.count()) = digits[i - 1];
    return STRING(text.data(), text.count(), CharSet::Ascii);
}

std::int32_t parseInteger(const char* text)
{
    if (!text)
        return 0;
    bool negative = false;
    if (*text == '+')
        ++text;
    else if (*text == '-')
    {
        negative = true;
        ++text;
    }
    // Unsigned arithmetic wraps modulo 2^32, which is the two's-complement wrap wanted.
    std::uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        const auto digit = static_cast<std::uint32_t>(*text - '0');
        value = negative ? value * 10u - digit : value * 10u + digit;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace ruk
