// Reads characters from a byte stream as Windows-1252 bytes: decodes UTF-8 when the
// encoding is UTF-8 and passes the bytes through otherwise.
#pragma once

#include "ruk/charstring.h"

#include <cstddef>
#include <istream>

namespace ruk {

class CharReader
{
public:
    explicit CharReader(std::istream& stream) : stream_(stream) {}

    // The encoding name; "UTF-8" (any case) decodes, any other name passes bytes.
    void setEncoding(const STRING& name) { encoding_ = name; }

    // The next character; 0 at the end of the stream. A character that Windows-1252
    // lacks, or a malformed sequence, reads as "?" and sets hadUnconvertible().
    char read();

    bool hadUnconvertible() const { return unconvertible_; }
    std::size_t line() const { return line_; }
    std::size_t column() const { return column_; }

private:
    STRING encoding_{"UTF-8"};
    std::istream& stream_;
    bool unconvertible_ = false;
    std::size_t line_ = 1;
    std::size_t column_ = 0;

    char unconvertible();
};

} // namespace ruk
