// zthost's bundle and component handling on the fake module: the host context reaches
// the factory, components are initialized and terminated once and keep the module
// loaded, and each failing call is named in the error.
#include "fakebundles.h"

#include "core/bundle.h"
#include "core/component.h"
#include "core/errors.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Steinberg::IPluginBase;
using zthost::Bundle;
using zthost::Component;
using zttest::fakeBundle;
using zttest::FakeCounters;

VST3::Hosting::ClassInfo classNamed(const Bundle& bundle, const std::string& name)
{
    for (const auto& cls : bundle.classes())
        if (cls.name() == name)
            return cls;
    ADD_FAILURE() << "no class " << name;
    return {};
}

const char* const kCounting = "Fake Counting \xC2\xB0";

TEST(Bundle, HandsItsHostContextToTheFactory)
{
    FakeCounters counters("FakeGood");
    const Bundle bundle(fakeBundle("FakeGood"));
    EXPECT_STREQ(counters.hostName(), "zthost");
    EXPECT_TRUE(bundle.findClass("Fake Category"));
    EXPECT_FALSE(bundle.findClass("Audio Module Class"));
}

TEST(Bundle, ThrowsTheModulesErrorForABadPath)
{
    try
    {
        Bundle bundle("/nonexistent/Nothing.vst3");
        FAIL() << "loaded a bundle that does not exist";
    }
    catch (const zthost::Error& e)
    {
        EXPECT_STREQ(e.what(), "'/nonexistent/Nothing.vst3' is not a VST 3 bundle: no such file "
                               "or directory");
    }
}

TEST(Component, IsInitializedOnceAndTerminatedOnce)
{
    FakeCounters counters("FakeGood");
    {
        const Bundle bundle(fakeBundle("FakeGood"));
        Component<IPluginBase> component(bundle, classNamed(bundle, kCounting));
        EXPECT_EQ(counters["fakeInitializeCalls"], 1);
        EXPECT_EQ(counters["fakeObjectsAlive"], 1);
        EXPECT_EQ(component.terminate(), Steinberg::kResultOk);
        EXPECT_EQ(component.terminate(), Steinberg::kResultOk);
        EXPECT_EQ(counters["fakeTerminateCalls"], 1);
    }
    EXPECT_EQ(counters["fakeTerminateCalls"], 1);
    EXPECT_EQ(counters["fakeObjectsAlive"], 0);
}

TEST(Component, KeepsTheModuleLoadedUntilItIsReleased)
{
    FakeCounters counters("FakeGood");
    std::optional<Bundle> bundle(std::in_place, fakeBundle("FakeGood"));
    std::optional<Component<IPluginBase>> component(std::in_place, *bundle,
                                                    classNamed(*bundle, kCounting));
    bundle.reset();
    EXPECT_EQ(counters["fakeExitCalls"], 0);

    component.reset();
    EXPECT_EQ(counters["fakeTerminateCalls"], 1);
    EXPECT_EQ(counters["fakeExitCalls"], 1);
    EXPECT_EQ(counters["fakeObjectsAliveAtExit"], 0);
    EXPECT_EQ(counters["fakeFactoriesAliveAtExit"], 0);
}

TEST(Component, NamesTheCallThatFailedAndLeaksNothing)
{
    FakeCounters counters("FakeGood");
    const Bundle bundle(fakeBundle("FakeGood"));
    const Steinberg::TUID unknownID = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const VST3::Hosting::ClassInfo unknown(Steinberg::PClassInfo(
        unknownID, Steinberg::PClassInfo::kManyInstances, "Fake Category", "Unknown"));
    struct Case
    {
        VST3::Hosting::ClassInfo cls;
        std::string expected;
    };
    const Case cases[] = {
        {classNamed(bundle, "Fake Failing"),
         "initialize of Fake Category 'Fake Failing' failed: kResultFalse"},
        {classNamed(bundle, "Fake Null"),
         "createInstance of Fake Category 'Fake Null' failed: kOutOfMemory"},
        {unknown, "createInstance of Fake Category 'Unknown' failed: kNoInterface"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        try
        {
            Component<IPluginBase> component(bundle, c.cls);
            ADD_FAILURE() << "no error";
        }
        catch (const zthost::Error& e)
        {
            EXPECT_EQ(e.what(), c.expected);
        }
    }
    // A component whose initialize failed is released without a terminate.
    EXPECT_EQ(counters["fakeObjectsAlive"], 0);
    EXPECT_EQ(counters["fakeTerminateCalls"], 0);
}

} // namespace
