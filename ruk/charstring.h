// ruk::STRING: 8-bit text tagged with the character set its bytes are in.
//
// Copies share one heap buffer and count its holders; a string about to change its
// text first makes its buffer its own. The count is a plain integer: a buffer must not
// be shared between threads. A buffer that cannot be obtained or enlarged leaves the
// string empty; no error is reported.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ruk {

enum class CharSet : std::int32_t
{
    Undetermined = 0,
    Ascii = 1, // every byte below 0x80
    Oem = 2,   // the platform's OEM code page (CP437 here)
    Ansi = 3,  // Windows-1252
    Utf8 = 4,
};

class STRING
{
public:
    STRING() noexcept = default;
    // A copy of a zero-terminated text: Ascii when every byte is below 0x80, else Ansi.
    // A null text gives the empty string.
    STRING(const char* text);
    // A copy of count bytes (none of them zero) tagged with the given set.
    STRING(const char* bytes, std::size_t count, CharSet set);
    STRING(const STRING& other) noexcept;
    STRING(STRING&& other) noexcept;
    ~STRING();

    STRING& operator=(const STRING& other) noexcept;
    STRING& operator=(STRING&& other) noexcept;
    // Assigning the text this string already holds (the same pointer) changes nothing.
    STRING& operator=(const char* text);

    // The zero-terminated text; an empty text for the empty string.
    const char* text() const noexcept;
    std::size_t length() const noexcept;
    bool isEmpty() const noexcept { return length() == 0; }
    std::size_t capacity() const noexcept;
    // Undetermined for the empty string.
    CharSet getCharSet() const noexcept;

    // Gives the string a buffer of its own when others share it.
    void makeUnique();
    // Exact reservation: the capacity becomes n (the text is cut to n characters when
    // longer), and later requests do not shrink the buffer below n.
    void reserveExactly(std::size_t n);

    // Appends n copies of byte c. To UTF-8 text a byte of 0x80 or above is appended as
    // the UTF-8 encoding of its Windows-1252 character. A zero byte appends nothing.
    void appendChar(char c, std::size_t n = 1);
    // Appends the other text; when exactly one side is UTF-8, the other is converted
    // (see convertTo).
    STRING& operator+=(const STRING& right);

    // The text in another character set; shares the buffer when nothing changes.
    // Throws AllocError when its scratch buffer cannot grow.
    STRING convertTo(CharSet set) const;

private:
    struct Header;

    Header* header_ = nullptr;

    void release() noexcept;
    void becomeEmpty() noexcept;
    void setCharSet(CharSet set) noexcept;
    // Makes room for newLength characters (the sizing rule of every buffer); false when
    // the buffer could not be had and the string is now empty.
    bool requestLength(std::size_t newLength, bool exact);
    // Lengthens a unique buffer by added characters and returns where they go; null
    // when the buffer could not be had. Leaves the set alone.
    char* extendBy(std::size_t added);
    void appendBytes(const char* bytes, std::size_t count);
    void assignText(const char* text, std::size_t count, CharSet set);

    friend STRING fromUtf16(const char16_t* text);
};

STRING operator+(const STRING& left, const STRING& right);

// A string from zero-terminated UTF-16 code units: one Windows-1252 byte per unit (set
// Ansi) when every unit has one, otherwise the UTF-8 encoding of each unit (set Utf8).
STRING fromUtf16(const char16_t* text);

// Constant strings of the library, set Ascii; they live as long as the module.
extern const STRING kNullText;  // "(null)"
extern const STRING kEmptyText; // "(empty)"

} // namespace ruk
