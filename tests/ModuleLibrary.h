// A module's shared library opened as a host's loader opens it (dlopen, or LoadLibraryW
// with a UTF-8 path on Windows), with its exports at hand. Unloaded when destroyed.
#pragma once

#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace test {

class ModuleLibrary
{
public:
    explicit ModuleLibrary(const std::string& path)
    {
#if defined(_WIN32)
        const int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
        std::wstring wide(n > 0 ? std::size_t(n) : 1, L'\0');
        MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), n);
        handle = LoadLibraryW(wide.c_str());
        if (!handle)
            failure = "LoadLibraryW failed, error " + std::to_string(GetLastError());
#else
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            failure = dlerror();
#endif
    }
    ~ModuleLibrary()
    {
        if (!handle)
            return;
#if defined(_WIN32)
        FreeLibrary(handle);
#else
        dlclose(handle);
#endif
    }
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    bool loaded() const { return handle != nullptr; }
    // Why loading failed; empty when it did not.
    const std::string& error() const { return failure; }

    // The exported function `name` as F, or nullptr.
    template <typename F>
    F exported(const char* name) const
    {
#if defined(_WIN32)
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
#else
        return reinterpret_cast<F>(dlsym(handle, name));
#endif
    }

private:
#if defined(_WIN32)
    HMODULE handle = nullptr;
#else
    void* handle = nullptr;
#endif
    std::string failure;
};

} // namespace test
