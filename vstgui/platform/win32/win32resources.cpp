/*
 * Reads the bytes of a resource, or of a file when the name is an absolute path, into the caller's
 * vector. readResource sorts the names: an absolute path goes to readFile, while other names are
 * looked up in the module under the type PNG or DATA. Both ways report failure as false plus a
 * reason in error, and leave error as it was on success.
 */
#include "vstgui/platform/win32/win32resources.h"

#include "vstgui/platform/win32/systemservices.h"
#include "vstgui/platform/win32/winstring.h"

#include <cwctype>

namespace VSTGUI {
namespace Win32 {

namespace {

// A drive letter alone is not enough: "C:logo.png" has no separator at index 2, so it is looked up
// as a resource name. The size test keeps that index in range.
bool isAbsolutePath(const std::string& name)
{
    // "C:\..." or "C:/...", and UNC or rooted paths.
    if (name.size() >= 3 && name[1] == ':' && (name[2] == '\\' || name[2] == '/'))
        return true;
    return !name.empty() && (name[0] == '\\' || name[0] == '/');
}

// Must run before another API call replaces the thread's last error. Error 2, file not found,
// reads "0x80070002".
std::string lastErrorText()
{
    return hresultText(HRESULT_FROM_WIN32(GetLastError()));
}

bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error)
{
    HANDLE file = CreateFileW(toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        error = "cannot open '" + path + "' (" + lastErrorText() + ")";
        return false;
    }
    LARGE_INTEGER size{};
    // The limit keeps the size within the DWORD that ReadFile takes; an empty file skips the read
    // and succeeds with no bytes.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart < 0x7FFFFFFF;
    if (ok)
    {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        ok = bytes.empty() ||
             (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
              read == bytes.size());
    }
    // The text is built before CloseHandle, which may change the last error.
    if (!ok)
        error = "cannot read '" + path + "' (" + lastErrorText() + ")";
    CloseHandle(file);
    return ok;
}

} // namespace

bool readResource(const std::string& name, ResourceType type, std::vector<std::uint8_t>& bytes,
                  std::string& error)
{
    bytes.clear();
    if (name.empty())
    {
        error = "no resource name";
        return false;
    }
    if (isAbsolutePath(name))
        return readFile(name, bytes, error);

    // Resource names are case-insensitive; the resource compiler stores them upper-cased.
    std::wstring wideName = toWide(name);
    for (wchar_t& c : wideName)
        c = static_cast<wchar_t>(std::towupper(c));
    const wchar_t* typeName = type == ResourceType::kPNG ? L"PNG" : L"DATA";
    const std::string described = std::string(type == ResourceType::kPNG ? "PNG" : "DATA") +
                                  " resource '" + name + "'";

    const HMODULE module = moduleInstance();
    HRSRC found = FindResourceW(module, wideName.c_str(), typeName);
    if (!found)
    {
        error = "the module has no " + described;
        return false;
    }
    const DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
    {
        error = "cannot load the " + described + " (" + lastErrorText() + ")";
        return false;
    }
    if (size == 0)
    {
        error = "the " + described + " is empty";
        return false;
    }
    const auto* begin = static_cast<const std::uint8_t*>(data);
    // The locked memory belongs to the module and is not freed; the copy gives the caller bytes of
    // its own.
    bytes.assign(begin, begin + size);
    return true;
}

} // namespace Win32
} // namespace VSTGUI
