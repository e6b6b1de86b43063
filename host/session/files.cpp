#include "session/files.h"

#include "core/errors.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace zthost {

std::filesystem::path filePath(const std::string& utf8)
{
    return std::filesystem::u8path(utf8);
}

std::string utf8Path(const std::filesystem::path& path)
{
    return path.u8string();
}

std::vector<std::uint8_t> readBinaryFile(const std::string& path)
{
    std::ifstream in(filePath(path), std::ios::binary);
    if (!in)
        throw Error("cannot read '" + path + "': " + std::strerror(errno));
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad())
        throw Error("reading '" + path + "' failed");
    return bytes;
}

void writeBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(filePath(path), std::ios::binary | std::ios::trunc);
    if (!out)
        throw Error("cannot write '" + path + "': " + std::strerror(errno));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw Error("writing '" + path + "' failed");
}

bool hasExtension(const std::string& path, const std::string& extension)
{
    if (path.size() < extension.size())
        return false;
    return std::equal(extension.rbegin(), extension.rend(), path.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace zthost
