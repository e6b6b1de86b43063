// Whole files in and out, with one-line errors. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zthost {

// Throws Error naming the file and the reason.
std::vector<std::uint8_t> readBinaryFile(const std::string& path);
void writeBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// True when the path ends with the extension (".vstpreset"), ignoring case.
bool hasExtension(const std::string& path, const std::string& extension);

} // namespace zthost
