// Loading a VST 3 module on Windows: the bundle <name>.vst3/Contents/<arch>-win/<name>.vst3,
// or a legacy single-file <name>.vst3, opened with LoadLibraryW; InitDll after loading
// when the module exports it, ExitDll before unloading. Paths arrive as UTF-8 and go to
// Windows as UTF-16, so folders outside the ANSI code page load too.
#include "module.h"

#include <windows.h>

namespace VST3 {
namespace Hosting {

using namespace Steinberg;

namespace {

// A 64-bit host can only load the 64-bit library, whatever else the bundle holds.
#if defined(__x86_64__) || defined(_M_X64)
constexpr const char* kArchitectureFolder = "x86_64-win";
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr const char* kArchitectureFolder = "arm64-win";
#elif defined(__i386__) || defined(_M_IX86)
constexpr const char* kArchitectureFolder = "x86-win";
#else
#error "Unknown architecture: add its VST 3 bundle folder name"
#endif

constexpr const char* kExtension = ".vst3";

using InitDllFunc = bool(PLUGIN_API*)();
using ExitDllFunc = bool(PLUGIN_API*)();

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// "D:\Plug-ins\X.vst3\" and "D:/Plug-ins/X.vst3/" name the same bundle; a drive's root
// keeps its separator.
std::string withoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && isSeparator(path.back()) && !(path.size() == 3 && path[1] == ':'))
        path.pop_back();
    return path;
}

std::string fileName(const std::string& path)
{
    const size_t separator = path.find_last_of("/\\:");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool endsWithExtension(const std::string& name)
{
    const std::string extension = kExtension;
    if (name.size() <= extension.size())
        return false;
    // Windows file names ignore case: "X.VST3" is a module too.
    for (size_t i = 0; i < extension.size(); ++i)
    {
        char c = name[name.size() - extension.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != extension[i])
            return false;
    }
    return true;
}

// UTF-8 to UTF-16; empty when the text is not UTF-8 (or empty).
std::wstring wide(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, &result[0], length);
    return result;
}

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, &result[0], length, nullptr, nullptr);
    return result;
}

// A relative path given to LoadLibraryW is looked for along the DLL search path, beside
// the host's executable first: the module the user named is the one in the current folder.
std::wstring absolute(const std::wstring& path)
{
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return path;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), length, &full[0], nullptr);
    if (written == 0 || written >= length)
        return path;
    full.resize(written);
    return full;
}

// The system's words for an error code, on one line, with "%1" (which the loader's
// messages use for the file) replaced by the library's name.
std::string systemMessage(DWORD code, const std::string& library)
{
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string message = length > 0 && buffer ? utf8(std::wstring(buffer, length)) : "";
    if (buffer)
        LocalFree(buffer);
    for (char& c : message)
        if (c == '\r' || c == '\n')
            c = ' ';
    while (!message.empty() && (message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    const size_t insert = message.find("%1");
    if (insert != std::string::npos)
        message.replace(insert, 2, fileName(library));
    if (message.empty())
        message = "unknown error";
    return message + " (error " + std::to_string(code) + ")";
}

// Keeps the system's error boxes ("bad image", "no disk") away while a library loads:
// a host reports a broken module, it does not stop to ask the user.
class QuietLoaderErrors
{
public:
    QuietLoaderErrors()
    {
        quiet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous) != 0;
    }
    ~QuietLoaderErrors()
    {
        if (quiet)
            SetThreadErrorMode(previous, nullptr);
    }
    QuietLoaderErrors(const QuietLoaderErrors&) = delete;
    QuietLoaderErrors& operator=(const QuietLoaderErrors&) = delete;

private:
    DWORD previous = 0;
    bool quiet = false;
};

class Win32Module : public Module
{
public:
    ~Win32Module() noexcept override
    {
        // Every reference the host holds to the factory goes before the module is told
        // to exit; the library is unloaded last.
        factory = PluginFactory(nullptr);
        if (exitDll)
            exitDll();
        if (handle)
            FreeLibrary(handle);
    }

    bool load(const std::string& modulePath, std::string& error) override
    {
        const std::string library = libraryPath(modulePath, error);
        if (library.empty())
            return false;

        {
            const QuietLoaderErrors quiet;
            handle = LoadLibraryW(absolute(wide(library)).c_str());
        }
        if (!handle)
        {
            error = "LoadLibraryW of " + library + " failed: " + systemMessage(GetLastError(), library);
            return false;
        }

        // InitDll and ExitDll are optional; without GetPluginFactory there is no module,
        // and it is refused before it has been entered.
        const auto initDll = function<InitDllFunc>("InitDll");
        const auto exit = function<ExitDllFunc>("ExitDll");
        const auto getFactory = function<GetFactoryProc>("GetPluginFactory");
        if (!getFactory)
        {
            error = library + " does not export GetPluginFactory";
            return false;
        }
        if (initDll && !initDll())
        {
            error = "InitDll of " + library + " returned false";
            return false;
        }
        // From here on the module has been entered and must be exited, also on failure.
        exitDll = exit;

        IPluginFactory* pluginFactory = getFactory();
        if (!pluginFactory)
        {
            error = "GetPluginFactory of " + library + " returned no factory";
            return false;
        }
        factory = PluginFactory(owned(pluginFactory));
        return true;
    }

private:
    // The module's library (the bundle's inner file, or the path itself for a legacy
    // single-file module), or "" with the reason in error.
    static std::string libraryPath(const std::string& path, std::string& error)
    {
        const std::wstring widePath = wide(path);
        if (widePath.empty() && !path.empty())
        {
            error = "'" + path + "' is not a VST 3 module: the path is not UTF-8";
            return {};
        }
        const DWORD attributes =
            widePath.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(widePath.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
        {
            error = "'" + path + "' is not a VST 3 bundle: no such file or directory";
            return {};
        }
        const std::string name = fileName(path);
        if (!endsWithExtension(name))
        {
            error = "'" + path + "' is not a VST 3 bundle: its name does not end in .vst3";
            return {};
        }
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return path;

        // The inner file carries the folder's name, so a bundle folder renamed by hand
        // no longer loads, as in other VST 3 hosts.
        const std::string library =
            path + "\\Contents\\" + kArchitectureFolder + "\\" + name;
        const DWORD libraryAttributes = GetFileAttributesW(wide(library).c_str());
        if (libraryAttributes == INVALID_FILE_ATTRIBUTES ||
            (libraryAttributes & FILE_ATTRIBUTE_DIRECTORY))
        {
            error = "bundle '" + path + "' has no library " + library;
            return {};
        }
        return library;
    }

    template <typename F>
    F function(const char* symbol) const
    {
        // FARPROC goes through the generic function pointer type, the one cast between
        // function types the compiler accepts without a warning.
        return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(handle, symbol)));
    }

    HMODULE handle = nullptr;
    ExitDllFunc exitDll = nullptr;
};

} // namespace

Module::Ptr Module::create(const std::string& path, std::string& errorDescription)
{
    const std::string modulePath = withoutTrailingSeparators(path);
    auto module = std::make_shared<Win32Module>();
    if (!module->load(modulePath, errorDescription))
        return nullptr;
    module->path = modulePath;
    module->name = fileName(modulePath);
    return module;
}

} // namespace Hosting
} // namespace VST3
