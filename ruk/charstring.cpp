#include "ruk/charstring.h"

#include "ruk/codepages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace ruk {

// The buffer is one realloc'd block: this header, then capacity + 1 bytes of text.
struct STRING::Header
{
    std::int32_t referenceCount;
    std::size_t capacity;
    std::size_t length;
    std::size_t reservedMinimum; // the block is not shrunk below this capacity
    std::int32_t charSet;

    char* text() noexcept { return reinterpret_cast<char*>(this + 1); }
};

namespace {

constexpr std::size_t kSizeStep = 32;
constexpr std::size_t kMaxSize = static_cast<std::size_t>(-1);

CharSet classify(const char* bytes, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return CharSet::Ansi;
    return CharSet::Ascii;
}

} // namespace

STRING::STRING(const char* text)
{
    if (text)
    {
        const std::size_t count = std::strlen(text);
        assignText(text, count, classify(text, count));
    }
}

STRING::STRING(const char* bytes, std::size_t count, CharSet set)
{
    if (bytes && count > 0)
        assignText(bytes, count, set);
}

STRING::STRING(const STRING& other) noexcept : header_(other.header_)
{
    if (header_)
        ++header_->referenceCount;
}

STRING::STRING(STRING&& other) noexcept : header_(other.header_)
{
    other.header_ = nullptr;
}

STRING::~STRING()
{
    release();
}

STRING& STRING::operator=(const STRING& other) noexcept
{
    if (other.header_)
        ++other.header_->referenceCount;
    release();
    header_ = other.header_;
    return *this;
}

STRING& STRING::operator=(STRING&& other) noexcept
{
    if (this != &other)
    {
        release();
        header_ = other.header_;
        other.header_ = nullptr;
    }
    return *this;
}

STRING& STRING::operator=(const char* text)
{
    if (text != this->text())
        *this = STRING(text); // copies first: the text may lie inside this very buffer
    return *this;
}

const char* STRING::text() const noexcept
{
    return header_ ? header_->text() : "";
}

std::size_t STRING::length() const noexcept
{
    return header_ ? header_->length : 0;
}

std::size_t STRING::capacity() const noexcept
{
    return header_ ? header_->capacity : 0;
}

CharSet STRING::getCharSet() const noexcept
{
    return header_ ? static_cast<CharSet>(header_->charSet) : CharSet::Undetermined;
}

void STRING::setCharSet(CharSet set) noexcept
{
    if (header_)
        header_->charSet = static_cast<std::int32_t>(set);
}

void STRING::release() noexcept
{
    if (header_ && --header_->referenceCount <= 0)
        std::free(header_);
    header_ = nullptr;
}

void STRING::becomeEmpty() noexcept
{
    release();
}

void STRING::makeUnique()
{
    if (!header_ || header_->referenceCount <= 1)
        return;
    Header* shared = header_;
    --shared->referenceCount;
    header_ = nullptr;
    if (!requestLength(shared->length, false))
        return;
    std::memcpy(header_->text(), shared->text(), shared->length + 1);
    header_->length = shared->length;
    header_->charSet = shared->charSet;
}

void STRING::reserveExactly(std::size_t n)
{
    makeUnique();
    requestLength(n, true);
}

// Callers hold the only reference to the buffer (or none).
bool STRING::requestLength(std::size_t newLength, bool exact)
{
    Header* header = header_;
    if (header && newLength < header->length)
    {
        header->length = newLength;
        header->text()[newLength] = 0;
    }
    std::size_t request = newLength;
    if (!exact)
    {
        if (newLength > kMaxSize - (kSizeStep - 1))
        {
            becomeEmpty();
            return false;
        }
        request = (newLength + kSizeStep - 1) / kSizeStep * kSizeStep;
    }
    if (header)
    {
        if (exact)
            header->reservedMinimum = request;
        if (request == header->capacity || request < header->reservedMinimum)
            return true;
    }
    if (request > kMaxSize - sizeof(Header) - 1)
    {
        becomeEmpty();
        return false;
    }
    void* block = std::realloc(header, sizeof(Header) + request + 1);
    if (!block)
    {
        becomeEmpty(); // realloc left the old block alone: it is freed here
        return false;
    }
    if (header)
    {
        header = static_cast<Header*>(block);
        header->capacity = request;
    }
    else
    {
        header = new (block) Header{1, request, 0, exact ? request : 0,
                                    static_cast<std::int32_t>(CharSet::Undetermined)};
        header->text()[0] = 0;
    }
    header_ = header;
    return true;
}

char* STRING::extendBy(std::size_t added)
{
    const std::size_t oldLength = length();
    if (added > kMaxSize - oldLength)
    {
        becomeEmpty();
        return nullptr;
    }
    if (!requestLength(oldLength + added, false))
        return nullptr;
    header_->length = oldLength + added;
    header_->text()[oldLength + added] = 0;
    return header_->text() + oldLength;
}

void STRING::appendBytes(const char* bytes, std::size_t count)
{
    if (char* end = extendBy(count))
        std::memcpy(end, bytes, count);
}

void STRING::assignText(const char* text, std::size_t count, CharSet set)
{
    release();
    appendBytes(text, count);
    setCharSet(set);
}

void STRING::appendChar(char c, std::size_t n)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0 || n == 0)
        return;
    makeUnique();
    const CharSet set = getCharSet();
    if (set == CharSet::Utf8 && byte >= 0x80)
    {
        char encoded[kMaxUtf8UnitBytes];
        const std::size_t size = encodeUtf8(ansiToUnicode(byte), encoded);
        if (n > kMaxSize / size)
        {
            becomeEmpty();
            return;
        }
        if (char* end = extendBy(n * size))
            for (std::size_t i = 0; i < n; ++i)
                std::memcpy(end + i * size, encoded, size);
        return;
    }
    if (char* end = extendBy(n))
    {
        std::memset(end, byte, n);
        if (byte >= 0x80 && (set == CharSet::Undetermined || set == CharSet::Ascii))
            setCharSet(CharSet::Ansi);
        else if (set == CharSet::Undetermined)
            setCharSet(CharSet::Ascii);
    }
}

STRING& STRING::operator+=(const STRING& right)
{
    STRING appended = right; // keeps the right text alive when it is this string itself
    const CharSet rightSet = appended.getCharSet();
    makeUnique();
    if (getCharSet() == CharSet::Ascii && rightSet != CharSet::Undetermined &&
        rightSet != CharSet::Ascii)
        setCharSet(rightSet);
    if (rightSet == CharSet::Utf8 && getCharSet() != CharSet::Utf8)
        *this = convertTo(CharSet::Utf8);
    else if (getCharSet() == CharSet::Utf8 && rightSet != CharSet::Utf8)
        appended = appended.convertTo(CharSet::Utf8);
    if (appended.isEmpty())
        return *this;
    appendBytes(appended.text(), appended.length());
    // An empty left side takes its set from what it now holds; UTF-8 stays UTF-8, as
    // reading the bytes would mislabel it Windows-1252.
    if (getCharSet() == CharSet::Undetermined)
        setCharSet(rightSet == CharSet::Utf8 ? CharSet::Utf8 : classify(text(), length()));
    return *this;
}

STRING operator+(const STRING& left, const STRING& right)
{
    STRING result = left;
    result += right;
    return result;
}

const STRING kNullText("(null)");
const STRING kEmptyText("(empty)");

} // namespace ruk
