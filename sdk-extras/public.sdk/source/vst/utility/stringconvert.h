// UTF-8 <-> UTF-16 for the SDK's 16-bit strings. Malformed input becomes U+FFFD instead
// of failing. Any thread.
#pragma once

#include "pluginterfaces/vst/vsttypes.h"

#include <cstdint>
#include <string>

namespace VST3 {
namespace StringConvert {

std::u16string convert(const std::string& utf8Str);
std::string convert(const std::u16string& str);

// Into a fixed host buffer of maxCharacters units, terminator included; a longer text
// is cut (never inside a surrogate pair). False when maxCharacters is 0.
bool convert(const std::string& utf8Str, Steinberg::Vst::TChar* str, std::uint32_t maxCharacters);

// From a 16-bit text of at most max units; it need not be terminated within them.
std::string convert(const Steinberg::Vst::TChar* str, std::uint32_t max);

} // namespace StringConvert
} // namespace VST3
