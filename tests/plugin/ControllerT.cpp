// The edit controller as a host sees it: created from the built bundle by the host's
// loader and read only through the VST 3 interfaces.
#include "core/bundle.h"
#include "core/component.h"
#include "core/text.h"
#include "core/parametertable.h"

#include "public.sdk/source/common/memorystream.h"

#include "pluginterfaces/base/iupdatehandler.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

class ControllerInBundle : public ::testing::Test
{
protected:
    ControllerInBundle() : bundle(ZT_BUNDLE_DIR)
    {
        const auto cls = bundle.findClass(kVstComponentControllerClass);
        if (!cls)
            throw std::runtime_error("the bundle lists no controller class");
        controller.emplace(bundle, *cls);
        units = controller->query<IUnitInfo>();
    }

    IEditController& edit() { return *controller->get(); }

    std::optional<ParameterInfo> infoOf(ParamID id)
    {
        for (int32 i = 0; i < edit().getParameterCount(); ++i)
        {
            ParameterInfo info{};
            if (edit().getParameterInfo(i, info) == kResultOk && info.id == id)
                return info;
        }
        return std::nullopt;
    }

    int32 indexOf(ParamID id)
    {
        for (int32 i = 0; i < edit().getParameterCount(); ++i)
        {
            ParameterInfo info{};
            if (edit().getParameterInfo(i, info) == kResultOk && info.id == id)
                return i;
        }
        return -1;
    }

    std::string text(ParamID id, ParamValue v)
    {
        String128 s{};
        if (edit().getParamStringByValue(id, v, s) != kResultOk)
            return "(failed)";
        return zthost::toUtf8(s);
    }

    void expectFullRegistration()
    {
        EXPECT_EQ(edit().getParameterCount(), 110);
        ASSERT_TRUE(units);
        EXPECT_EQ(units->getUnitCount(), 21);
    }

    zthost::Bundle bundle;
    std::optional<zthost::Component<IEditController>> controller;
    IPtr<IUnitInfo> units;
};

TEST_F(ControllerInBundle, RegistersEveryParameterOfTheTableInOrder)
{
    expectFullRegistration();
    const auto& table = zt::parameterTable();
    ASSERT_EQ(edit().getParameterCount(), static_cast<int32>(table.size()));
    for (int32 i = 0; i < edit().getParameterCount(); ++i)
    {
        const zt::ParameterDescriptor& d = table[static_cast<size_t>(i)];
        SCOPED_TRACE(d.title);
        ParameterInfo info{};
        ASSERT_EQ(edit().getParameterInfo(i, info), kResultOk);
        EXPECT_EQ(info.id, d.id);
        EXPECT_EQ(zthost::toUtf8(info.title), d.title);
        EXPECT_EQ(zthost::toUtf8(info.shortTitle), "");
        EXPECT_EQ(zthost::toUtf8(info.units), d.units);
        EXPECT_EQ(info.stepCount, d.stepCount);
        EXPECT_EQ(info.flags, d.flags);
        EXPECT_EQ(info.unitId, d.unitId);
        if (d.kind == zt::ParamKind::Range)
        {
            EXPECT_DOUBLE_EQ(edit().normalizedParamToPlain(d.id, 0.0), d.min);
            EXPECT_DOUBLE_EQ(edit().normalizedParamToPlain(d.id, 1.0), d.max);
            EXPECT_DOUBLE_EQ(info.defaultNormalizedValue,
                             (d.defaultPlain - d.min) / (d.max - d.min));
        }
        else
        {
            EXPECT_EQ(info.defaultNormalizedValue,
                      d.kind == zt::ParamKind::List ? 0.0 : d.defaultPlain);
        }
    }
}

TEST_F(ControllerInBundle, RepresentativeParametersOfEveryKind)
{
    struct Case
    {
        int32 index;
        ParamID id;
        const char* title;
        const char* units;
        int32 steps;
        double defaultNormalized;
        int32 flags;
        UnitID unit;
    };
    const Case cases[] = {
        // range parameters
        {0, 0, "Master Volume", "%", 0, 1.0, ParameterInfo::kCanAutomate, 0},
        {1, 1, "Presence", "", 0, 0.5, ParameterInfo::kCanAutomate, 0},
        {6, 100, "A: Volume", "%", 0, 1.0, ParameterInfo::kCanAutomate, 2},
        {10, 105, "A: SubOSC 1 Phase", "\xC2\xB0", 0, 0.0, ParameterInfo::kCanAutomate, 2},
        {11, 104, "A: SubOSC 1 Vol.", "%", 0, 0.0, ParameterInfo::kCanAutomate, 2},
        {43, 212, "B: AM Range", "%", 0, 0.0, ParameterInfo::kCanAutomate, 8},
        {62, 306, "C: SubOSC 1 Pitch", "", 0, 0.5, ParameterInfo::kCanAutomate, 12},
        {105, 424, "D: Release", "ms", 0, 0.0, ParameterInfo::kCanAutomate, 20},
        {106, 6, "Active Voices", "", 16, 0.0, ParameterInfo::kIsReadOnly, 0},
        {107, 7, "Max Voices", "", 16, 0.0, ParameterInfo::kIsReadOnly, 0},
        // list parameters
        {44, 213, "B: FM LFO Type", "", 4, 0.0,
         ParameterInfo::kCanAutomate | ParameterInfo::kIsList, 9},
        {16, 110, "A: AM LFO Type", "", 4, 0.0,
         ParameterInfo::kCanAutomate | ParameterInfo::kIsList, 3},
        // switches
        {2, 2, "Synth A", "", 1, 0.0, ParameterInfo::kCanAutomate, 1},
        {5, 5, "Synth D", "", 1, 0.0, ParameterInfo::kCanAutomate, 16},
        {70, 314, "C: FM relative", "", 1, 0.0, ParameterInfo::kCanAutomate, 14},
        {98, 417, "D: Envelope", "", 1, 0.0, ParameterInfo::kCanAutomate, 20},
        // level meters
        {108, 8, "VuPPML", "", 0, 0.0, ParameterInfo::kIsReadOnly, 0},
        {109, 9, "VuPPMR", "", 0, 0.0, ParameterInfo::kIsReadOnly, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        ParameterInfo info{};
        ASSERT_EQ(edit().getParameterInfo(c.index, info), kResultOk);
        EXPECT_EQ(info.id, c.id);
        EXPECT_EQ(zthost::toUtf8(info.title), c.title);
        EXPECT_EQ(zthost::toUtf8(info.shortTitle), "");
        EXPECT_EQ(zthost::toUtf8(info.units), c.units);
        EXPECT_EQ(info.stepCount, c.steps);
        EXPECT_EQ(info.defaultNormalizedValue, c.defaultNormalized);
        EXPECT_EQ(info.flags, c.flags);
        EXPECT_EQ(info.unitId, c.unit);
    }
}

// A fresh instance shows what the processor plays at first (its starting record),
// while "reset to default" still gives the registered defaults.
TEST_F(ControllerInBundle, FreshValuesMatchTheProcessorsStartingRecord)
{
    const auto processorClass = bundle.findClass(kVstAudioEffectClass);
    ASSERT_TRUE(processorClass);
    zthost::Component<IComponent> processor(bundle, *processorClass);
    IPtr<MemoryStream> state = owned(new MemoryStream);
    ASSERT_EQ(processor->getState(state), kResultOk);
    zthost::Component<IEditController> loaded(bundle,
                                              *bundle.findClass(kVstComponentControllerClass));
    state->seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(loaded->setComponentState(state), kResultOk);

    for (int32 i = 0; i < edit().getParameterCount(); ++i)
    {
        ParameterInfo info{};
        ASSERT_EQ(edit().getParameterInfo(i, info), kResultOk);
        EXPECT_EQ(edit().getParamNormalized(info.id), loaded->getParamNormalized(info.id))
            << info.id;
    }
    // Layer A sounds at full volume and sustain, though the defaults say otherwise.
    struct Case
    {
        ParamID id;
        ParamValue current;
        ParamValue registeredDefault;
    };
    const Case cases[] = {{2, 1.0, 0.0}, {3, 0.0, 0.0}, {122, 1.0, 0.0}, {100, 1.0, 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(edit().getParamNormalized(c.id), c.current);
        EXPECT_EQ(infoOf(c.id)->defaultNormalizedValue, c.registeredDefault);
    }
}

TEST_F(ControllerInBundle, RangesPrecisionsAndListEntriesShowInTheTexts)
{
    struct Case
    {
        ParamID id;
        ParamValue v;
        const char* text;
    };
    // The SDK's standard texts: range parameters with their precision as decimals, the
    // voice counters as whole numbers, the lists by entry.
    const Case cases[] = {
        {0, 1.0, "100.0"},       {1, 0.0, "-2.0"},         {1, 1.0, "2.0"},
        {102, 0.5, "0"},         {106, 0.6, "7.20"},       {203, 0.5, "180.0"},
        {307, 0.5, "50"},        {411, 1.0, "800.0"},      {116, 1.0, "36.0"},
        {118, 1.0, "10000"},     {6, 0.25, "4"},           {7, 1.0, "16"},
        {8, 0.0, "0.0000"},      {2, 1.0, "On"},           {2, 0.0, "Off"},
        {110, 0.0, "Sine"},      {210, 0.25, "Ascending"}, {313, 0.5, "Descending"},
        {413, 0.75, "Triangle"}, {113, 1.0, "Square"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.id, c.v), c.text) << "ID " << c.id << " at " << c.v;
}

TEST_F(ControllerInBundle, DefaultsAreHalfOrFullOnlyWhereDocumented)
{
    for (int32 i = 0; i < edit().getParameterCount(); ++i)
    {
        ParameterInfo info{};
        ASSERT_EQ(edit().getParameterInfo(i, info), kResultOk);
        const ParamID k = info.id % 100;
        const bool layer = info.id >= 100;
        double expected = 0.0;
        if (info.id == 1 || (layer && (k == 1 || k == 2 || k == 6 || k == 9)))
            expected = 0.5; // presence, pan, pitch, sub-oscillator pitches
        else if (info.id == 0 || (layer && k == 0))
            expected = 1.0; // master and layer volumes
        EXPECT_EQ(info.defaultNormalizedValue, expected) << zthost::toUtf8(info.title);
    }
}

TEST_F(ControllerInBundle, OutputsAreReadOnlyAndNotAutomatable)
{
    for (ParamID id : {6u, 7u, 8u, 9u})
    {
        const auto info = infoOf(id);
        ASSERT_TRUE(info) << id;
        EXPECT_EQ(info->flags, ParameterInfo::kIsReadOnly) << id;
    }
}

TEST_F(ControllerInBundle, UnitTree)
{
    expectFullRegistration();
    struct Case
    {
        UnitID id;
        const char* name;
        UnitID parent;
    };
    const Case cases[] = {
        {0, "ZT Synth", kNoParentUnitId},
        {1, "Synth A", 0},
        {2, "Synth A OSCs", 1},
        {3, "Synth A AM LFO", 1},
        {4, "Synth A FM LFO", 1},
        {5, "Synth A Envelope", 1},
        {6, "Synth B", 0},
        {9, "Synth B FM LFO", 6},
        {12, "Synth C OSCs", 11},
        {16, "Synth D", 0},
        {18, "Synth D AM LFO", 16},
        {20, "Synth D Envelope", 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Units are added in ascending ID order, which is the order they are reported in.
        UnitInfo info{};
        ASSERT_EQ(units->getUnitInfo(c.id, info), kResultOk);
        EXPECT_EQ(info.id, c.id);
        EXPECT_EQ(zthost::toUtf8(info.name), c.name);
        EXPECT_EQ(info.parentUnitId, c.parent);
    }
    for (int32 i = 0; i < units->getUnitCount(); ++i)
    {
        UnitInfo info{};
        ASSERT_EQ(units->getUnitInfo(i, info), kResultOk);
        EXPECT_EQ(info.id, i);
        EXPECT_EQ(info.programListId, kNoProgramListId) << i;
    }
    EXPECT_EQ(units->getProgramListCount(), 0);
}

TEST_F(ControllerInBundle, AnswersForItsInterfaces)
{
    struct Case
    {
        const char* name;
        const TUID& iid;
    };
    const Case cases[] = {
        {"IMidiMapping", IMidiMapping::iid},
        {"IUnitInfo", IUnitInfo::iid},
        {"IEditController", IEditController::iid},
        {"IEditController2", IEditController2::iid},
        {"IConnectionPoint", IConnectionPoint::iid},
        {"IPluginBase", IPluginBase::iid},
        {"IDependent", IDependent::iid},
        {"FUnknown", FUnknown::iid},
    };
    for (const Case& c : cases)
    {
        void* object = nullptr;
        ASSERT_EQ(edit().queryInterface(c.iid, &object), kResultOk) << c.name;
        ASSERT_NE(object, nullptr) << c.name;
        static_cast<FUnknown*>(object)->release();
    }
    void* object = nullptr;
    EXPECT_EQ(edit().queryInterface(IComponent::iid, &object), kNoInterface);
}

TEST_F(ControllerInBundle, InitializingTwiceRegistersNothingTwice)
{
    EXPECT_EQ(edit().initialize(bundle.hostContext()), kResultOk);
    expectFullRegistration();
}

TEST_F(ControllerInBundle, TerminateEmptiesAndInitializeRefills)
{
    EXPECT_EQ(controller->terminate(), kResultOk);
    EXPECT_EQ(edit().getParameterCount(), 0);
    EXPECT_EQ(units->getUnitCount(), 0);

    EXPECT_EQ(edit().initialize(bundle.hostContext()), kResultOk);
    expectFullRegistration();
    EXPECT_EQ(indexOf(9), 109);
    EXPECT_EQ(edit().terminate(), kResultOk);
}

TEST(ControllerWithoutHostContext, InitializingTwiceRegistersNothingTwice)
{
    const zthost::Bundle bundle(ZT_BUNDLE_DIR);
    const auto cls = bundle.findClass(kVstComponentControllerClass);
    ASSERT_TRUE(cls);
    auto controller = bundle.factory().createInstance<IEditController>(cls->ID());
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->initialize(nullptr), kResultOk);
    EXPECT_EQ(controller->initialize(nullptr), kResultOk);
    EXPECT_EQ(controller->getParameterCount(), 110);
    FUnknownPtr<IUnitInfo> units(controller);
    ASSERT_TRUE(units);
    EXPECT_EQ(units->getUnitCount(), 21);
    EXPECT_EQ(controller->terminate(), kResultOk);
}

} // namespace
