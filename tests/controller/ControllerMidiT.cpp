#include "ControllerFixture.h"

#include "core/parametertable.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

using ControllerMidiT = ControllerFixture;

constexpr ParamID kUntouched = 12345;

tresult assignment(zt::Controller& controller, int32 bus, int16 channel, CtrlNumber number,
                   ParamID& id)
{
    return controller.getMidiControllerAssignment(bus, channel, number, id);
}

} // namespace

TEST_F(ControllerMidiT, EighteenControllersMoveTheirParameters)
{
    struct Case
    {
        CtrlNumber controller;
        ParamID id;
        const char* title;
    };
    const Case cases[] = {
        {7, 0, "Master Volume"},  {11, 1, "Presence"},      {16, 100, "A: Volume"},
        {17, 200, "B: Volume"},   {18, 300, "C: Volume"},   {19, 400, "D: Volume"},
        {70, 112, "A: AM Range"}, {71, 212, "B: AM Range"}, {72, 312, "C: AM Range"},
        {73, 412, "D: AM Range"}, {74, 116, "A: FM Range"}, {75, 216, "B: FM Range"},
        {76, 316, "C: FM Range"}, {77, 416, "D: FM Range"}, {78, 124, "A: Release"},
        {79, 224, "B: Release"},  {80, 324, "C: Release"},  {81, 424, "D: Release"},
    };
    for (const Case& c : cases)
    {
        ParamID id = kUntouched;
        EXPECT_EQ(assignment(*controller, 0, 0, c.controller, id), kResultOk) << c.controller;
        EXPECT_EQ(id, c.id) << c.controller;
        const zt::ParameterDescriptor* descriptor = zt::findParameter(id);
        ASSERT_NE(descriptor, nullptr) << c.controller;
        EXPECT_STREQ(descriptor->title, c.title);
        EXPECT_NE(controller->getParameterObject(id), nullptr) << c.controller;
    }
}

TEST_F(ControllerMidiT, OtherControllersOnTheFirstChannelAreRefusedWithNoParameter)
{
    for (CtrlNumber number :
         {CtrlNumber(0), CtrlNumber(1), CtrlNumber(6), CtrlNumber(15), CtrlNumber(20),
          CtrlNumber(64), CtrlNumber(69), CtrlNumber(82), CtrlNumber(127), CtrlNumber(kAfterTouch),
          CtrlNumber(kPitchBend), CtrlNumber(-1)})
    {
        ParamID id = kUntouched;
        EXPECT_EQ(assignment(*controller, 0, 0, number, id), kResultFalse) << number;
        EXPECT_EQ(id, kNoParamId) << number;
    }
}

TEST_F(ControllerMidiT, OtherBusesAndChannelsAreRefusedLeavingTheIdAlone)
{
    struct Case
    {
        int32 bus;
        int16 channel;
    };
    const Case cases[] = {{0, 1}, {0, 15}, {1, 0}, {-1, 0}, {0, -1}, {2, 3}};
    for (const Case& c : cases)
    {
        ParamID id = kUntouched;
        EXPECT_EQ(assignment(*controller, c.bus, c.channel, 7, id), kResultFalse)
            << c.bus << "/" << c.channel;
        EXPECT_EQ(id, kUntouched) << c.bus << "/" << c.channel;
    }
}

TEST(ControllerMidiWithoutParametersT, TheTableAnswersBeforeInitialize)
{
    auto* controller = new zt::Controller;
    ParamID id = kUntouched;
    EXPECT_EQ(assignment(*controller, 0, 0, 81, id), kResultOk);
    EXPECT_EQ(id, 424u);
    controller->release();
}
