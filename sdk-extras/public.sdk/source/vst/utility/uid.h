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

    // The 16 bytes in memory order as 32 upper-case hex digits: the form hosts store
    // and the one Steinberg::FUID prints on this platform.
    std::string toString() const
    {
        static const char digits[] = "0123456789ABCDEF";
        std::string text;
        text.reserve(32);
        for (const char byte : bytes)
        {
            const auto b = static_cast<unsigned char>(byte);
            text += digits[b >> 4];
            text += digits[b & 0x0F];
        }
        return text;
    }

    // Parses exactly 32 hex digits (either case); nothing for anything else.
    static std::optional<UID> fromString(const std::string& text) noexcept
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
            result.bytes[i] = static_cast<char>((high << 4) | low);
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
