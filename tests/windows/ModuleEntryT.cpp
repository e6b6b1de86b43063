// The Windows module's entry points under what Windows hosts do to them: the factory
// asked for before InitDll, InitDll and ExitDll repeated and out of order, the module
// loaded and unloaded many times and from several threads at once, a bundle in a folder
// with non-ASCII letters and without its Resources folder.
#include "ModuleDriver.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Steinberg;

const std::string kModule = ZT_BUNDLE_LIBRARY;

TEST(ModuleEntry, FactoryServesBeforeInitDllAndEntriesSucceedInAnyOrder)
{
    test::ModuleLibrary module(kModule);
    ASSERT_TRUE(module.loaded()) << module.error();
    auto initDll = module.exported<bool (*)()>("InitDll");
    auto exitDll = module.exported<bool (*)()>("ExitDll");
    auto getFactory = module.exported<GetFactoryProc>("GetPluginFactory");
    ASSERT_TRUE(initDll && exitDll && getFactory);

    IPluginFactory* factory = getFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->countClasses(), 2);
    std::string why;
    EXPECT_GT(test::peakOfOneNote(*factory, &why), 0.1f) << why;
    for (bool (*entry)() : {exitDll, exitDll, initDll, initDll, initDll, exitDll})
        EXPECT_TRUE(entry());
    EXPECT_EQ(factory->release(), 0u);
}

struct ProcessCounts
{
    SIZE_T privateBytes = 0;
    DWORD handles = 0;
};

ProcessCounts countsNow()
{
    ProcessCounts c;
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(GetCurrentProcess(),
                             reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory))
        c.privateBytes = memory.PrivateUsage;
    GetProcessHandleCount(GetCurrentProcess(), &c.handles);
    return c;
}

TEST(ModuleEntry, LoadingAndUnloadingAgainAndAgainLeavesNothingBehind)
{
    std::string why;
    for (int i = 0; i < 5; ++i)
        ASSERT_GT(test::playOneNote(kModule, &why), 0.1f) << why;
    const ProcessCounts before = countsNow();
    for (int i = 0; i < 40; ++i)
        ASSERT_GT(test::playOneNote(kModule, &why), 0.1f) << "cycle " << i << ": " << why;
    const ProcessCounts after = countsNow();
    // Forty cycles each create and free an engine of several hundred kilobytes; what
    // stays must not grow with them.
    EXPECT_LT(after.privateBytes, before.privateBytes + 512 * 1024)
        << before.privateBytes << " -> " << after.privateBytes;
    EXPECT_LE(after.handles, before.handles + 2);
    EXPECT_EQ(GetModuleHandleW(L"ztSynth.vst3"), nullptr) << "the module stayed loaded";
}

TEST(ModuleEntry, SeveralThreadsLoadPlayAndUnloadAtOnce)
{
    std::atomic<int> played{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 6; ++i)
                (test::playOneNote(kModule) > 0.1f ? played : failed)++;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(played.load(), 24);
}

// A copy of the module alone, in a folder whose name Windows must pass as UTF-16, with
// no Resources folder (or a read-only one): it loads and plays.
TEST(ModuleEntry, LoadsFromANonAsciiFolderWithoutOrWithReadOnlyResources)
{
    const fs::path root = fs::temp_directory_path() / fs::u8path(u8"Klänge ✓") / "Plug-ins";
    const fs::path bundle = root / "ztSynth.vst3";
    fs::remove_all(root.parent_path());
    fs::create_directories(bundle / "Contents" / "x86_64-win");
    fs::copy_file(fs::u8path(kModule), bundle / "Contents" / "x86_64-win" / "ztSynth.vst3");

    std::string why;
    EXPECT_GT(test::playOneNote(test::moduleFileOf(bundle.u8string()), &why), 0.1f) << why;

    const fs::path resources = bundle / "Contents" / "Resources";
    fs::create_directories(resources);
    SetFileAttributesW(resources.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_GT(test::playOneNote(test::moduleFileOf(bundle.u8string()), &why), 0.1f) << why;
    SetFileAttributesW(resources.c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(root.parent_path());
}

} // namespace
