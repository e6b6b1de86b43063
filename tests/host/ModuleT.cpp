// Loading bundles with VST3::Hosting::Module: what a good module reports, the order of
// entry, factory and exit, and a clear error for every way a bundle can be broken.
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

// A scratch folder with the broken bundles that need no build: files and folders only.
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
        std::ofstream(garbage / "Garbage.so") << "not an ELF file\n";
        std::ofstream(root / "File.vst3") << "a file, not a folder\n";
        fs::create_directories(root / "Folder");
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
    const Case cases[] = {
        {(root / "Missing.vst3").string(), "is not a VST 3 bundle: no such file or directory"},
        {"", "is not a VST 3 bundle: no such file or directory"},
        {(root / "File.vst3").string(), "is not a VST 3 bundle: not a directory"},
        {(root / "Folder").string(), "its name does not end in .vst3"},
        {(root / "NoLibrary.vst3").string(), "has no library"},
        {(root / "Garbage.vst3").string(), "dlopen of"},
        {fakeBundle("FakeUnresolvedSymbol"), "undefined symbol"},
        {fakeBundle("FakeNoModuleEntry"), "does not export ModuleEntry"},
        {fakeBundle("FakeNoFactoryExport"), "does not export GetPluginFactory"},
        {fakeBundle("FakeEntryFails"), "ModuleEntry of"},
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

} // namespace
