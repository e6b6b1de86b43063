// The module's factory as a host meets it, in the built bundle: the exports called
// directly for the reference counting, and the host's loader for the class records.
#include "core/bundle.h"
#include "core/component.h"
#include "vst3/pluginids.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include "ModuleLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace Steinberg;

const std::string kLibrary = ZT_BUNDLE_LIBRARY;

// The entry and exit functions hosts call around everything else: ModuleEntry and
// ModuleExit on Linux (InitDll / ExitDll serve hosts that look for those), InitDll and
// ExitDll on Windows.
#if defined(_WIN32)
constexpr const char* kEntry = "InitDll";
constexpr const char* kExit = "ExitDll";
constexpr const char* kEntryPoints[] = {"InitDll", "ExitDll"};
#else
constexpr const char* kEntry = "ModuleEntry";
constexpr const char* kExit = "ModuleExit";
constexpr const char* kEntryPoints[] = {"InitDll", "ExitDll", "ModuleEntry", "ModuleExit"};
#endif

std::string cidText(const TUID cid)
{
    char text[33];
    FUID::fromTUID(cid).toString(text);
    return text;
}

std::string cidText(const FUID& uid)
{
    char text[33];
    uid.toString(text);
    return text;
}

// The library loaded and entered the way a host's loader does it, with its exports
// at hand; exited and unloaded after the test.
class ModuleExports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library = std::make_unique<test::ModuleLibrary>(kLibrary);
        ASSERT_TRUE(library->loaded()) << library->error();
        auto entry = exported<bool (*)(void*)>(kEntry);
        getFactory = exported<GetFactoryProc>("GetPluginFactory");
        ASSERT_TRUE(entry && getFactory);
        ASSERT_TRUE(entry(nullptr));
    }
    void TearDown() override
    {
        if (!library || !library->loaded())
            return;
        if (auto exit = exported<bool (*)()>(kExit))
            exit();
    }

    template <typename F>
    F exported(const char* name) const
    {
        return library->exported<F>(name);
    }

    std::unique_ptr<test::ModuleLibrary> library;
    GetFactoryProc getFactory = nullptr;
};

TEST_F(ModuleExports, OneFactoryWithAReferenceAddedPerCallRebuiltAfterTheLastRelease)
{
    IPluginFactory* first = getFactory();
    IPluginFactory* second = getFactory();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // addRef and release answer the count they leave: two references, one per call.
    EXPECT_EQ(first->addRef(), 3u);
    EXPECT_EQ(first->release(), 2u);
    EXPECT_EQ(second->release(), 1u);
    EXPECT_EQ(first->release(), 0u);

    IPluginFactory* rebuilt = getFactory();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->addRef(), 2u);
    EXPECT_EQ(rebuilt->release(), 1u);
    EXPECT_EQ(rebuilt->countClasses(), 2);
    PClassInfo info;
    EXPECT_EQ(rebuilt->getClassInfo(1, &info), kResultOk);
    EXPECT_STREQ(info.category, kVstComponentControllerClass);
    EXPECT_EQ(rebuilt->release(), 0u);
}

// Hosts that scan plug-ins may ask for the factory from several threads while others
// release theirs: every caller gets a living factory, and the last release leaves none.
TEST_F(ModuleExports, ThreadsAskingAndReleasingAtOnceShareLivingFactories)
{
    std::atomic<int> classless{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
            {
                IPluginFactory* factory = getFactory();
                if (!factory || factory->countClasses() != 2)
                    ++classless;
                if (factory)
                    factory->release();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(classless.load(), 0);
    IPluginFactory* fresh = getFactory();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->release(), 0u) << "a reference was left behind";
}

TEST_F(ModuleExports, EntryAndExitFunctionsAlwaysSucceed)
{
    for (const char* name : kEntryPoints)
    {
        auto function = exported<bool (*)(void*)>(name);
        ASSERT_NE(function, nullptr) << name;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(function(nullptr)) << name;
    }
}

TEST_F(ModuleExports, EveryRecordVersionListsBothClasses)
{
    IPtr<IPluginFactory> factory = owned(getFactory());
    FUnknownPtr<IPluginFactory3> factory3(factory);
    ASSERT_TRUE(factory3);
    const std::string processorCid = cidText(zt::kProcessorUID);
    const std::string controllerCid = cidText(zt::kControllerUID);

    PClassInfo v1;
    ASSERT_EQ(factory->getClassInfo(0, &v1), kResultOk);
    EXPECT_EQ(cidText(v1.cid), processorCid);
    EXPECT_STREQ(v1.name, "ZT Analog Synthesizer");
    EXPECT_EQ(v1.cardinality, PClassInfo::kManyInstances);

    PClassInfo2 v2;
    ASSERT_EQ(factory3->getClassInfo2(1, &v2), kResultOk);
    EXPECT_EQ(cidText(v2.cid), controllerCid);
    EXPECT_STREQ(v2.category, "Component Controller Class");
    EXPECT_EQ(v2.classFlags, 0u);
    EXPECT_STREQ(v2.subCategories, "");

    PClassInfoW w;
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &w), kResultOk);
    EXPECT_EQ(cidText(w.cid), processorCid);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(w.name)), u"ZT Analog Synthesizer");
    // The project's version with its build number, as every class of the module reports it.
    const std::string version = zt::kClassVersion;
    EXPECT_EQ(version, std::string(zt::kVersion) + "." + std::to_string(zt::kVersionBuild));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(w.version)),
              std::u16string(version.begin(), version.end()));
    EXPECT_STREQ(w.subCategories, "Instrument|Synth");

    EXPECT_EQ(factory->getClassInfo(2, &v1), kInvalidArgument);
    EXPECT_EQ(factory3->getClassInfo2(-1, &v2), kInvalidArgument);
    EXPECT_EQ(factory3->getClassInfoUnicode(2, &w), kInvalidArgument);
}

TEST_F(ModuleExports, CreateInstanceAnswersNoInterfaceForWhatItDoesNotHave)
{
    IPtr<IPluginFactory> factory = owned(getFactory());
    const TUID unknown = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    TUID controller;
    zt::kControllerUID.toTUID(controller);
    struct Case
    {
        const char* what;
        const char* cid;
        const char* iid;
    };
    const Case cases[] = {
        {"unknown class", unknown, Vst::IEditController::iid},
        // The controller is created and released again: a leak would show under the sanitizers.
        {"interface the class lacks", controller, Vst::IComponent::iid},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(factory->createInstance(c.cid, c.iid, &object), kNoInterface);
        EXPECT_EQ(object, nullptr);
    }
}

TEST(BundleFactory, HostSeesVendorAndBothClassesAsRegistered)
{
    const zthost::Bundle bundle(ZT_BUNDLE_DIR);
    const auto info = bundle.factory().info();
    EXPECT_EQ(info.vendor(), "Ventrik");
    EXPECT_EQ(info.url(), zt::kVendorUrl);
    EXPECT_EQ(info.email().rfind("mailto:", 0), 0u) << info.email();
    EXPECT_EQ(info.flags(), PFactoryInfo::kUnicode);

    const auto classes = bundle.classes();
    ASSERT_EQ(classes.size(), 2u);
    struct Expected
    {
        std::string cid;
        const char* category;
        uint32 flags;
        std::vector<std::string> subCategories;
    };
    const Expected expected[] = {
        {cidText(zt::kProcessorUID),
         "Audio Module Class",
         Vst::kDistributable,
         {"Instrument", "Synth"}},
        {cidText(zt::kControllerUID), "Component Controller Class", 0, {}},
    };
    for (size_t i = 0; i < classes.size(); ++i)
    {
        SCOPED_TRACE(i);
        const auto& c = classes[i];
        EXPECT_EQ(c.ID().toString(), expected[i].cid);
        EXPECT_EQ(c.category(), expected[i].category);
        EXPECT_EQ(c.classFlags(), expected[i].flags);
        EXPECT_EQ(c.subCategories(), expected[i].subCategories);
        EXPECT_EQ(c.name(), "ZT Analog Synthesizer");
        // The class records carry no vendor; the host fills in the factory's.
        EXPECT_EQ(c.vendor(), "Ventrik");
        EXPECT_EQ(c.version(), zt::kClassVersion);
        // The version of the SDK this module was actually compiled with.
        EXPECT_EQ(c.sdkVersion(), kVstVersionString);
        EXPECT_EQ(c.cardinality(), PClassInfo::kManyInstances);
    }
}

TEST(BundleFactory, ListedControllerIsTheOneTheProcessorNames)
{
    const zthost::Bundle bundle(ZT_BUNDLE_DIR);
    const auto processorClass = bundle.findClass(kVstAudioEffectClass);
    const auto controllerClass = bundle.findClass(kVstComponentControllerClass);
    ASSERT_TRUE(processorClass && controllerClass);
    zthost::Component<Vst::IComponent> processor(bundle, *processorClass);
    TUID named = {};
    ASSERT_EQ(processor->getControllerClassId(named), kResultOk);
    EXPECT_EQ(VST3::UID::fromTUID(named), controllerClass->ID());
}

} // namespace
