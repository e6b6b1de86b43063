// Loading bundles with VST3::Hosting::Module: what a good module reports, the order of
// entry, factory and exit, paths outside ASCII, and a clear error for every way a bundle
// can be broken, on Linux and on Windows.
#include "fakebundles.h"

#include "public.sdk/source/vst/hosting/module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using VST3::Hosting::Module;
using zttest::fakeBundle;
using zttest::FakeCounters;
namespace fs = std::filesystem;

// A copy of a fake bundle under another name or in another folder (UTF-8 path).
std::string copyOfBundle(const std::string& name, const fs::path& to)
{
    fs::remove_all(to);
    fs::create_directories(to.parent_path());
    fs::copy(fs::u8path(fakeBundle(name)), to, fs::copy_options::recursive);
    return to.u8string();
}

TEST(Module, ReportsNameFactoryAndClassesOfAGoodBundle)
{
    std::string error;
    const Module::Ptr module = Module::create(fakeBundle("FakeGood") + "/", error);
    ASSERT_TRUE(module) << error;
    EXPECT_EQ(module->getName(), "FakeGood.vst3");
    EXPECT_EQ(module->getPath(), fakeBundle("FakeGood"));

    const auto info = module->getFactory().info();
    EXPECT_EQ(info.vendor(), "Fake Vendor");
    EXPECT_EQ(info.url(), "https://fake.example.org");
    EXPECT_EQ(info.email(), "mailto:fake@example.org");
    EXPECT_EQ(info.flags(), Steinberg::PFactoryInfo::kUnicode);
    EXPECT_TRUE(info.unicode());

    const auto classes = module->getFactory().classInfos();
    ASSERT_EQ(classes.size(), 3u);
    const auto& first = classes[0];
    // Through the unicode record: the degree sign comes back as UTF-8.
    EXPECT_EQ(first.name(), "Fake Counting \xC2\xB0");
    EXPECT_EQ(first.category(), "Fake Category");
    EXPECT_EQ(first.subCategories(), (std::vector<std::string>{"Fx", "Test"}));
    EXPECT_EQ(first.subCategoriesString(), "Fx|Test");
    EXPECT_EQ(first.vendor(), "Fake Class Vendor");
    EXPECT_EQ(first.version(), "2.0.0");
    EXPECT_EQ(first.sdkVersion(), "VST 3.7.2");
    EXPECT_EQ(first.cardinality(), Steinberg::PClassInfo::kManyInstances);
    char fuidText[33];
    Steinberg::FUID(0x11111111, 0x22222222, 0x33333333, 0x44444444).toString(fuidText);
    EXPECT_EQ(first.ID().toString(), fuidText);
    EXPECT_EQ(VST3::UID::fromString(fuidText), first.ID());
}

TEST(Module, EntersOnLoadAndExitsOnlyAfterTheFactoryIsReleased)
{
    FakeCounters counters("FakeGood");
    ASSERT_TRUE(counters.loaded());
    std::string error;
    Module::Ptr module = Module::create(fakeBundle("FakeGood"), error);
    ASSERT_TRUE(module) << error;
    EXPECT_EQ(counters["fakeEntryCalls"], 1);
    EXPECT_EQ(counters["fakeExitCalls"], 0);
    EXPECT_EQ(counters["fakeFactoriesAlive"], 1);

    module.reset();
    EXPECT_EQ(counters["fakeExitCalls"], 1);
    EXPECT_EQ(counters["fakeFactoriesAliveAtExit"], 0);
}

TEST(Module, AsksAFirstVersionFactoryThroughIPluginFactoryOnly)
{
    std::string error;
    const Module::Ptr module = Module::create(fakeBundle("FakeVersion1Factory"), error);
    ASSERT_TRUE(module) << error;
    const auto classes = module->getFactory().classInfos();
    ASSERT_EQ(classes.size(), 3u);
    EXPECT_EQ(classes[1].name(), "Fake Failing");
    EXPECT_EQ(classes[1].category(), "Fake Category");
    // No vendor of its own: the factory's, as hosts fill it in.
    EXPECT_EQ(classes[1].vendor(), "Fake Vendor");
    EXPECT_TRUE(classes[1].subCategories().empty());
    EXPECT_EQ(module->getFactory().setHostContext(nullptr), Steinberg::kNoInterface);
}

// A scratch folder with the broken bundles that need no build: files, folders and a
// renamed copy of a good bundle.
class BrokenBundles : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        root = fs::path(::testing::TempDir()) / "zt-broken-bundles";
        fs::remove_all(root);
        fs::create_directories(root / "NoLibrary.vst3" / "Contents");
        const fs::path garbage = root / "Garbage.vst3" / "Contents" / ZT_ARCHITECTURE_FOLDER;
        fs::create_directories(garbage);
        std::ofstream(garbage / (std::string("Garbage") + zttest::kLibraryExtension))
            << "not a library\n";
        std::ofstream(root / "File.vst3") << "a file, not a folder\n";
        fs::create_directories(root / "Folder");
        // Renamed by hand: the library inside still carries the old name.
        copyOfBundle("FakeGood", root / "FakeGood 1.2.vst3");
    }
    static void TearDownTestSuite() { fs::remove_all(root); }

    static fs::path root;
};

fs::path BrokenBundles::root;

TEST_F(BrokenBundles, EachFailureSaysWhatFailedOnOneLine)
{
    struct Case
    {
        std::string path;
        std::string expected; // a part of the error description
    };
    const std::string entryFailed = std::string(zttest::kEntryName) + " of";
    const Case cases[] = {
        {(root / "Missing.vst3").u8string(), "is not a VST 3 bundle: no such file or directory"},
        {"", "is not a VST 3 bundle: no such file or directory"},
#if defined(_WIN32)
        // A file is a module of the old single-file kind, loaded as a library.
        {(root / "File.vst3").u8string(), zttest::kLoadFailure},
#else
        {(root / "File.vst3").u8string(), "is not a VST 3 bundle: not a directory"},
        // On Windows the entry function is optional (see below).
        {fakeBundle("FakeNoModuleEntry"), "does not export ModuleEntry"},
#endif
        {(root / "Folder").u8string(), "its name does not end in .vst3"},
        {(root / "NoLibrary.vst3").u8string(), "has no library"},
        {(root / "FakeGood 1.2.vst3").u8string(), "has no library"},
        {(root / "Garbage.vst3").u8string(), zttest::kLoadFailure},
        {fakeBundle("FakeUnresolvedSymbol"), zttest::kMissingDependency},
        {fakeBundle("FakeNoFactoryExport"), "does not export GetPluginFactory"},
        {fakeBundle("FakeEntryFails"), entryFailed},
        {fakeBundle("FakeNullFactory"), "returned no factory"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(Module::create(c.path, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(Module, ExitsAModuleOnlyWhenItWasEntered)
{
    struct Case
    {
        const char* bundle;
        int exitCalls;
    };
    // Entered but no factory: exited. Entry failed: never entered, so never exited.
    for (const Case c : {Case{"FakeNullFactory", 1}, Case{"FakeEntryFails", 0}})
    {
        SCOPED_TRACE(c.bundle);
        FakeCounters counters(c.bundle);
        ASSERT_TRUE(counters.loaded());
        std::string error;
        EXPECT_FALSE(Module::create(fakeBundle(c.bundle), error));
        EXPECT_EQ(counters["fakeEntryCalls"], 1);
        EXPECT_EQ(counters["fakeExitCalls"], c.exitCalls);
    }
}

TEST(Module, LoadsFromAFolderNamedOutsideAscii)
{
    // Neither Latin-1 nor any one ANSI code page holds all of these.
    const fs::path folder = fs::path(::testing::TempDir()) / fs::u8path("zt-Kl\xC3\xA4nge \xCE\xA9 \xE9\x9F\xB3");
    const std::string bundle = copyOfBundle("FakeGood", folder / "FakeGood.vst3");
    std::string error;
    const Module::Ptr module = Module::create(bundle, error);
    ASSERT_TRUE(module) << error;
    EXPECT_EQ(module->getPath(), bundle);
    EXPECT_EQ(module->getName(), "FakeGood.vst3");
    EXPECT_EQ(module->getFactory().info().vendor(), "Fake Vendor");
#if defined(_WIN32)
    // The library itself, as a single-file module of older installs.
    const std::string single = bundle + "/Contents/" ZT_ARCHITECTURE_FOLDER "/FakeGood.vst3";
    const Module::Ptr file = Module::create(single, error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->getName(), "FakeGood.vst3");
    EXPECT_EQ(file->getFactory().classInfos().size(), 3u);
#endif
}

#if defined(_WIN32)
TEST(Module, LoadsAWindowsModuleWithoutInitDllAndStillExitsIt)
{
    FakeCounters counters("FakeNoModuleEntry");
    ASSERT_TRUE(counters.loaded());
    std::string error;
    Module::Ptr module = Module::create(fakeBundle("FakeNoModuleEntry"), error);
    ASSERT_TRUE(module) << error;
    EXPECT_EQ(module->getFactory().classCount(), 3u);
    module.reset();
    EXPECT_EQ(counters["fakeExitCalls"], 1);
    EXPECT_EQ(counters["fakeFactoriesAliveAtExit"], 0);
}
#endif

} // namespace
