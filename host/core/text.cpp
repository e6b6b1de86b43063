#include "text.h"

#include "public.sdk/source/vst/utility/stringconvert.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace zthost {

using namespace Steinberg;

std::string toUtf8(const char16* text, std::size_t maxUnits)
{
    return VST3::StringConvert::convert(
        text, static_cast<std::uint32_t>(std::min<std::size_t>(maxUnits, UINT32_MAX)));
}

std::u16string fromUtf8(const std::string& text)
{
    return VST3::StringConvert::convert(text);
}

std::string resultName(tresult result)
{
    switch (result)
    {
    case kResultOk: return "kResultOk";
    case kResultFalse: return "kResultFalse";
    case kNoInterface: return "kNoInterface";
    case kInvalidArgument: return "kInvalidArgument";
    case kNotImplemented: return "kNotImplemented";
    case kInternalError: return "kInternalError";
    case kNotInitialized: return "kNotInitialized";
    case kOutOfMemory: return "kOutOfMemory";
    default: return "result " + std::to_string(result);
    }
}

std::string counted(unsigned long long count, const char* one, const char* many)
{
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

std::string formatNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    // "-0" reads as a sign error to people; the value is zero.
    if (std::string(text) == "-0")
        return "0";
    return text;
}

namespace {

std::size_t displayWidth(const std::string& text)
{
    // One character per UTF-8 lead byte: continuation bytes are 10xxxxxx.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace

TextTable::TextTable(std::vector<Column> c) : columns(std::move(c)) {}

void TextTable::addRow(std::vector<std::string> cells)
{
    cells.resize(columns.size());
    rows.push_back(std::move(cells));
}

void TextTable::print(std::ostream& out, const std::string& indent) const
{
    std::vector<std::size_t> widths(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c)
    {
        widths[c] = displayWidth(columns[c].header);
        for (const auto& row : rows)
            widths[c] = std::max(widths[c], displayWidth(row[c]));
    }

    auto printLine = [&](const std::vector<std::string>& cells) {
        std::string line = indent;
        for (std::size_t c = 0; c < columns.size(); ++c)
        {
            const std::string padding(widths[c] - displayWidth(cells[c]), ' ');
            if (c > 0)
                line += "  ";
            if (columns[c].align == Align::Right)
                line += padding + cells[c];
            else
                line += cells[c] + padding;
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out << line << '\n';
    };

    std::vector<std::string> headers;
    std::vector<std::string> rules;
    for (std::size_t c = 0; c < columns.size(); ++c)
    {
        headers.push_back(columns[c].header);
        rules.emplace_back(widths[c], '-');
    }
    printLine(headers);
    printLine(rules);
    for (const auto& row : rows)
        printLine(row);
}

} // namespace zthost
