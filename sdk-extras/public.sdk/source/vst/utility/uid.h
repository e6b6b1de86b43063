// A 128-bit class or interface ID as a value: comparable, printable and parsable, so
// hosts can keep, show and look up class IDs without juggling raw TUID arrays.
#pragma once

#include "pluginterfaces/base/funknown.h"

#include <cstring>
#include <optional>
#include <string>

namespace VST3 {

struct UID
{
    using TUID = Steinberg::TUID;

    UID() noexcept = default;
    explicit UID(const TUID& uid) noexcept { std::memcpy(bytes, uid, sizeof(TUID)); }

    static UID fromTUID(const TUID uid) noexcept
    {
        UID result;
        std::memcpy(result.bytes, uid, sizeof(TUID));
        return result;
    }

    const TUID& data() const noexcept { return bytes; }

    // Windows lays class IDs out as COM GUIDs: their first three fields are stored little-
    // endian, and printed as numbers (the form Steinberg::FUID prints and moduleinfo.json
    // holds there). Elsewhere the 16 bytes print in memory order. Either way one class
    // reads the same on every platform.
#if SMTG_OS_WINDOWS
    static constexpr bool kDefaultComFormat = true;
#else
    static constexpr bool kDefaultComFormat = false;
#endif

    // 32 upper-case hex digits.
    std::string toString(bool comFormat = kDefaultComFormat) const
    {
        static const char digits[] = "0123456789ABCDEF";
        std::string text;
        text.reserve(32);
        for (size_t i = 0; i < 16; ++i)
        {
            const auto b = static_cast<unsigned char>(bytes[byteAt(i, comFormat)]);
            text += digits[b >> 4];
            text += digits[b & 0x0F];
        }
        return text;
    }

    // Parses exactly 32 hex digits (either case); nothing for anything else.
    static std::optional<UID> fromString(const std::string& text,
                                         bool comFormat = kDefaultComFormat) noexcept
    {
        if (text.size() != 32)
            return std::nullopt;
        UID result;
        for (size_t i = 0; i < 16; ++i)
        {
            const int high = hexValue(text[2 * i]);
            const int low = hexValue(text[2 * i + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            result.bytes[byteAt(i, comFormat)] = static_cast<char>((high << 4) | low);
        }
        return result;
    }

    friend bool operator==(const UID& a, const UID& b) noexcept
    {
        return std::memcmp(a.bytes, b.bytes, sizeof(TUID)) == 0;
    }
    friend bool operator!=(const UID& a, const UID& b) noexcept { return !(a == b); }
    friend bool operator<(const UID& a, const UID& b) noexcept
    {
        return std::memcmp(a.bytes, b.bytes, sizeof(TUID)) < 0;
    }

private:
    // The byte printed i-th: in a GUID the fields Data1 (4 bytes), Data2 and Data3 (2
    // each) are little-endian numbers.
    static size_t byteAt(size_t i, bool comFormat) noexcept
    {
        static constexpr unsigned char kComOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6,
                                                        8, 9, 10, 11, 12, 13, 14, 15};
        return comFormat ? kComOrder[i] : i;
    }

    static int hexValue(char c) noexcept
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    TUID bytes = {};
};

} // namespace VST3
