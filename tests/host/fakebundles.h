// The fake bundles of fakemodule/ and the counters each one keeps.
#pragma once

#include <dlfcn.h>

#include <string>

namespace zttest {

inline std::string fakeBundle(const std::string& name)
{
    return std::string(ZT_FAKE_BUNDLES_DIR) + "/" + name + ".vst3";
}

inline std::string fakeLibrary(const std::string& name)
{
    return fakeBundle(name) + "/Contents/" ZT_ARCHITECTURE_FOLDER "/" + name + ".so";
}

// Keeps a fake module's library open on the test's behalf, so that its counters survive
// the host's dlclose and can be read after the host has let go of the module.
class FakeCounters
{
public:
    explicit FakeCounters(const std::string& name)
        : handle(dlopen(fakeLibrary(name).c_str(), RTLD_NOW | RTLD_LOCAL))
    {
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
        if (handle)
            dlclose(handle);
    }
    FakeCounters(const FakeCounters&) = delete;
    FakeCounters& operator=(const FakeCounters&) = delete;

    bool loaded() const { return handle != nullptr; }
    int& operator[](const char* counter) { return *static_cast<int*>(dlsym(handle, counter)); }
    char* hostName() { return static_cast<char*>(dlsym(handle, "fakeHostName")); }

private:
    void* handle;
};

} // namespace zttest
