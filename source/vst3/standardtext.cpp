#include "standardtext.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace zt {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isDecimalMark(char16_t c)
{
    return c == u'.' || c == u',';
}

bool isSign(char16_t c)
{
    return c == u'+' || c == u'-';
}

// Whether a number starts here: a digit, or a decimal mark or sign that leads to one.
bool startsNumber(const Steinberg::char16* p)
{
    if (isDigit(p[0]))
        return true;
    if (isDecimalMark(p[0]))
        return isDigit(p[1]);
    if (isSign(p[0]))
        return isDigit(p[1]) || (isDecimalMark(p[1]) && isDigit(p[2]));
    return false;
}

// A number's text rewritten for std::from_chars, with what decides over- from
// underflow when it does not fit a double.
struct NumberText
{
    std::string ascii;
    bool negative = false;
    long magnitude = 0; // the power of ten of its first significant digit, plus one
};

NumberText collectNumber(const Steinberg::char16* p)
{
    NumberText number;
    if (isSign(*p))
        number.negative = *p++ == u'-';
    if (number.negative)
        number.ascii += '-';
    long significantIntegerDigits = 0;
    long leadingFractionZeros = 0;
    bool significant = false;
    const Steinberg::char16* integerStart = p;
    for (; isDigit(*p); ++p)
    {
        number.ascii += static_cast<char>(*p);
        significant = significant || *p != u'0';
        significantIntegerDigits += significant ? 1 : 0;
    }
    // "25," reads 25; a mark without digits on either side is no number.
    if (isDecimalMark(*p) && (isDigit(p[1]) || p > integerStart))
    {
        number.ascii += '.';
        for (++p; isDigit(*p); ++p)
        {
            number.ascii += static_cast<char>(*p);
            significant = significant || *p != u'0';
            leadingFractionZeros += significant ? 0 : 1;
        }
    }
    long exponent = 0;
    if ((*p == u'e' || *p == u'E') && (isDigit(p[1]) || (isSign(p[1]) && isDigit(p[2]))))
    {
        number.ascii += 'e';
        ++p;
        const bool negativeExponent = *p == u'-';
        if (isSign(*p))
            number.ascii += static_cast<char>(*p++);
        for (; isDigit(*p); ++p)
        {
            number.ascii += static_cast<char>(*p);
            exponent = std::min(exponent * 10 + (*p - u'0'), 1000000L);
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    number.magnitude = exponent + (significantIntegerDigits > 0 ? significantIntegerDigits
                                                                : -leadingFractionZeros);
    return number;
}

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t';
}

const Steinberg::char16* skipSpaces(const Steinberg::char16* text)
{
    while (isSpace(*text))
        ++text;
    return text;
}

// Whether the text is the word (lower-case ASCII), in any case, spaces around it allowed.
bool isWord(const Steinberg::char16* text, const char* word)
{
    while (isSpace(*text))
        ++text;
    for (; *word != 0; ++word, ++text)
    {
        const char16_t c = *text >= u'A' && *text <= u'Z' ? char16_t(*text - u'A' + u'a') : *text;
        if (c != char16_t(*word))
            return false;
    }
    while (isSpace(*text))
        ++text;
    return *text == 0;
}

double clamp(double value, double low, double high)
{
    return std::min(std::max(value, low), high);
}

} // namespace

std::string formatFixed(double value, int decimals)
{
    // Wide enough for any double with the SDK's precisions.
    char buffer[std::numeric_limits<double>::max_exponent10 + 64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::fixed, std::max(decimals, 0));
    if (result.ec != std::errc())
        return std::string();
    return std::string(buffer, result.ptr);
}

bool readFirstNumber(const Steinberg::char16* text, double& value)
{
    if (!text)
        return false;
    const Steinberg::char16* start = text;
    while (*start != 0 && !startsNumber(start))
        ++start;
    if (*start == 0)
        return false;
    const NumberText number = collectNumber(start);
    const char* first = number.ascii.data();
    const char* last = first + number.ascii.size();
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range)
    {
        const double huge = std::numeric_limits<double>::max();
        value = number.magnitude > 0 ? (number.negative ? -huge : huge) : 0.0;
        return true;
    }
    return result.ec == std::errc();
}

void copyToString128(const char* source, String128 text)
{
    std::size_t n = 0;
    for (; source[n] != 0 && n < 127; ++n)
        text[n] = static_cast<char16_t>(static_cast<unsigned char>(source[n]));
    text[n] = 0;
}

void standardText(const Parameter& parameter, const ParameterDescriptor& descriptor,
                  double normalized, String128 text)
{
    const bool continuous = parameter.getInfo().stepCount == 0;
    if (descriptor.kind == ParamKind::Range && continuous)
        copyToString128(
            formatFixed(parameter.toPlain(normalized), parameter.getPrecision()).c_str(), text);
    else if (descriptor.kind == ParamKind::Meter)
        copyToString128(formatFixed(normalized, parameter.getPrecision()).c_str(), text);
    else
        parameter.toString(normalized, text); // whole numbers, On/Off and list entries
}

bool standardValue(const Parameter& parameter, const ParameterDescriptor& descriptor,
                   const Steinberg::char16* text, double& normalized)
{
    if (!text)
        return false;
    const bool continuous = parameter.getInfo().stepCount == 0;
    double number = 0;
    switch (descriptor.kind)
    {
    case ParamKind::Range:
        if (continuous)
        {
            if (!readFirstNumber(text, number))
                return false;
            normalized = parameter.toNormalized(clamp(number, descriptor.min, descriptor.max));
            return true;
        }
        // Stepped ranges take a whole number, as the SDK reads it. The text must begin
        // with one: on Windows the SDK's reading takes a failed scan for a success.
        if (!startsNumber(skipSpaces(text)) || !parameter.fromString(text, normalized))
            return false;
        normalized = clamp(normalized, 0, 1);
        return true;
    case ParamKind::Switch:
        // The texts a switch shows, as well as a number.
        if (isWord(text, "on") || isWord(text, "off"))
        {
            normalized = isWord(text, "on") ? 1.0 : 0.0;
            return true;
        }
        [[fallthrough]];
    case ParamKind::Meter:
        if (!readFirstNumber(text, number))
            return false;
        normalized = clamp(number, 0, 1);
        return true;
    case ParamKind::List: return parameter.fromString(text, normalized);
    }
    return false;
}

} // namespace zt
