// The fake bundles of fakemodule/ and the counters each one keeps, and what each
// platform's loader says about them.
#pragma once

#include <filesystem>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace zttest {

#if defined(_WIN32)
constexpr const char* kLibraryExtension = ".vst3"; // the inner file has the bundle's name
constexpr const char* kLoadFailure = "LoadLibraryW of";
constexpr const char* kEntryName = "InitDll";
// A library whose own imports cannot be found: ztnowhere.dll is nowhere.
constexpr const char* kMissingDependency = "(error 126)";
#else
constexpr const char* kLibraryExtension = ".so";
constexpr const char* kLoadFailure = "dlopen of";
constexpr const char* kEntryName = "ModuleEntry";
constexpr const char* kMissingDependency = "undefined symbol";
#endif

inline std::string fakeBundle(const std::string& name)
{
    return std::string(ZT_FAKE_BUNDLES_DIR) + "/" + name + ".vst3";
}

inline std::string fakeLibrary(const std::string& name)
{
    return fakeBundle(name) + "/Contents/" ZT_ARCHITECTURE_FOLDER "/" + name + kLibraryExtension;
}

// Keeps a fake module's library open on the test's behalf, so that its counters survive
// the host's unloading and can be read after the host has let go of the module.
class FakeCounters
{
public:
    explicit FakeCounters(const std::string& name)
    {
#if defined(_WIN32)
        handle = LoadLibraryW(std::filesystem::u8path(fakeLibrary(name)).c_str());
#else
        handle = dlopen(fakeLibrary(name).c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
        if (!handle)
            return;
        for (const char* counter :
             {"fakeEntryCalls", "fakeExitCalls", "fakeFactoriesAlive", "fakeObjectsAlive",
              "fakeInitializeCalls", "fakeTerminateCalls"})
            (*this)[counter] = 0;
        (*this)["fakeFactoriesAliveAtExit"] = -1;
        (*this)["fakeObjectsAliveAtExit"] = -1;
        hostName()[0] = 0;
    }
    ~FakeCounters()
    {
#if defined(_WIN32)
        if (handle)
            FreeLibrary(handle);
#else
        if (handle)
            dlclose(handle);
#endif
    }
    FakeCounters(const FakeCounters&) = delete;
    FakeCounters& operator=(const FakeCounters&) = delete;

    bool loaded() const { return handle != nullptr; }
    int& operator[](const char* counter) { return *static_cast<int*>(symbol(counter)); }
    char* hostName() { return static_cast<char*>(symbol("fakeHostName")); }

private:
    void* symbol(const char* name) const
    {
#if defined(_WIN32)
        // Exported variables: GetProcAddress gives their address.
        return reinterpret_cast<void*>(GetProcAddress(handle, name));
#else
        return dlsym(handle, name);
#endif
    }

#if defined(_WIN32)
    HMODULE handle = nullptr;
#else
    void* handle = nullptr;
#endif
};

} // namespace zttest
