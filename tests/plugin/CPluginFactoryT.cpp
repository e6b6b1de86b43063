// The class factory on its own, with counting objects: what createInstance does with
// references, what happens to the host context, and how class records are converted.
#include "public.sdk/source/main/pluginfactory.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <gtest/gtest.h>

namespace {

using namespace Steinberg;

// A plain FUnknown that counts its references and knows only FUnknown.
class Counted : public FUnknown
{
public:
    explicit Counted(int& liveCount) : live(liveCount) { ++live; }
    virtual ~Counted() { --live; }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return static_cast<uint32>(++references); }
    uint32 PLUGIN_API release() override
    {
        const int left = --references;
        if (left == 0)
            delete this;
        return static_cast<uint32>(left);
    }

private:
    int& live;
    int references = 1;
};

int gLiveObjects = 0;
FUnknown* createCounted(void*)
{
    return new Counted(gLiveObjects);
}

const TUID kCid = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

CPluginFactory* makeFactory()
{
    auto* factory = new CPluginFactory(PFactoryInfo("V", "u", "e", PFactoryInfo::kUnicode));
    const PClassInfo2 info(kCid, PClassInfo::kManyInstances, "Category",
                           "Phase \xC2\xB0 \xE2\x82\xAC", 0, "A|B", "", "1.0", "VST 3.7.2");
    EXPECT_TRUE(factory->registerClass(&info, createCounted));
    return factory;
}

TEST(CPluginFactory, CreateInstanceHandsOverExactlyOneReference)
{
    gLiveObjects = 0;
    CPluginFactory* factory = makeFactory();
    void* object = nullptr;
    ASSERT_EQ(factory->createInstance(kCid, FUnknown::iid, &object), kResultOk);
    EXPECT_EQ(gLiveObjects, 1);
    EXPECT_EQ(static_cast<FUnknown*>(object)->release(), 0u);
    EXPECT_EQ(gLiveObjects, 0);

    // Asked for an interface it lacks, the new object is released again, not leaked.
    EXPECT_EQ(factory->createInstance(kCid, IPluginFactory::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(gLiveObjects, 0);
    factory->release();
}

TEST(CPluginFactory, HoldsTheHostContextUntilItDies)
{
    int live = 0;
    auto* context = new Counted(live);
    CPluginFactory* factory = makeFactory();
    EXPECT_EQ(factory->setHostContext(context), kResultOk);
    EXPECT_EQ(factory->getHostContext(), context);
    EXPECT_EQ(context->release(), 1u); // the factory's reference keeps it
    EXPECT_EQ(live, 1);
    factory->release();
    EXPECT_EQ(live, 0);
}

TEST(CPluginFactory, RegistersOnlyWithACreateFunctionAndConvertsToUtf16)
{
    CPluginFactory* factory = makeFactory();
    const PClassInfo2 info(kCid, PClassInfo::kManyInstances, "Other", "No function", 0, "", "", "",
                           "");
    EXPECT_FALSE(factory->registerClass(&info, nullptr));
    EXPECT_EQ(factory->countClasses(), 1);

    PClassInfoW w;
    ASSERT_EQ(factory->getClassInfoUnicode(0, &w), kResultOk);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(w.name)), u"Phase \u00B0 \u20AC");
    EXPECT_STREQ(w.subCategories, "A|B");
    factory->release();
}

} // namespace
