// Turning what the plug-in reports into text: UTF-16 strings, result codes, numbers,
// and aligned tables for people to read. Any thread.
#pragma once

#include "pluginterfaces/base/funknown.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace zthost {

// UTF-8 of a UTF-16 text of at most maxUnits units (a fixed-size field need not be
// terminated). Broken UTF-16 turns into U+FFFD instead of failing.
std::string toUtf8(const Steinberg::char16* text, std::size_t maxUnits);

template <std::size_t N>
std::string toUtf8(const Steinberg::char16 (&text)[N])
{
    return toUtf8(text, N);
}

// UTF-16 of a UTF-8 text. Broken UTF-8 turns into U+FFFD instead of failing.
std::u16string fromUtf8(const std::string& text);

// The SDK's name of a result code ("kResultOk", "kNoInterface", ...), or its number.
std::string resultName(Steinberg::tresult result);

// A number as people write it: at most six significant digits, no trailing zeros.
std::string formatNumber(double value);

// A count with its noun: "1 voice", "2 voices", "0 voices".
std::string counted(unsigned long long count, const char* one, const char* many);

// Columns padded to their widest cell; widths count characters, not UTF-8 bytes.
class TextTable
{
public:
    enum class Align
    {
        Left,
        Right,
    };
    struct Column
    {
        std::string header;
        Align align = Align::Left;
    };

    explicit TextTable(std::vector<Column> columns);

    // Missing cells print empty; extra cells are an error of the caller and dropped.
    void addRow(std::vector<std::string> cells);

    // Header, a rule, then the rows, each line starting with indent. No trailing blanks.
    void print(std::ostream& out, const std::string& indent = "  ") const;

private:
    std::vector<Column> columns;
    std::vector<std::vector<std::string>> rows;
};

} // namespace zthost
