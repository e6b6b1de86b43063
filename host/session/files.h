// Whole files in and out, with one-line errors, and the host's UTF-8 paths as the file
// system's paths. Every path the host opens goes through filePath: on Windows a narrow
// path would be read in the ANSI code page and miss names outside it. Main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zthost {

// The UTF-8 path as a path of the file system (UTF-16 on Windows).
std::filesystem::path filePath(const std::string& utf8);
// A path as UTF-8, for messages, listings and the other functions here.
std::string utf8Path(const std::filesystem::path& path);

// Throws Error naming the file and the reason.
std::vector<std::uint8_t> readBinaryFile(const std::string& path);
void writeBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// True when the path ends with the extension (".vstpreset"), ignoring case.
bool hasExtension(const std::string& path, const std::string& extension);

} // namespace zthost
