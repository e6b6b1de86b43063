#include "ControllerFixture.h"

#include "core/parametertable.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

const ParamID kPanIds[] = {101, 201, 301, 401};

class ControllerTextT : public ControllerFixture
{
protected:
    std::string textOf(ParamID id, ParamValue value)
    {
        String128 text{};
        EXPECT_EQ(controller->getParamStringByValue(id, value, text), kResultOk) << id;
        return narrow(text);
    }

    // The value a text reads as, or -1 when the controller refuses it.
    ParamValue valueOf(ParamID id, std::u16string text)
    {
        ParamValue value = -1;
        // The SDK's UTF-16 unit: char16_t, or wchar_t on Windows.
        std::basic_string<TChar> typed(text.begin(), text.end());
        if (controller->getParamValueByString(id, typed.data(), value) != kResultOk)
            return -1;
        return value;
    }
};

} // namespace

TEST_F(ControllerTextT, PanValuesShowAsSideAndDistance)
{
    struct Case
    {
        ParamValue value;
        const char* text;
    };
    const Case cases[] = {
        {0.5, "C"},      {0, "L100"},   {1, "R100"},    {0.75, "R50"},
        {0.25, "L50"},   {0.52, "R 4"}, {0.47, "L 6"},  {0.501, "R 0"},
        {0.4975, "L 1"}, {0.45, "L10"}, {0.995, "R99"}, {0.475, "L 5"},
    };
    for (ParamID id : kPanIds)
        for (const Case& c : cases)
            EXPECT_EQ(textOf(id, c.value), c.text) << id << " at " << c.value;
}

TEST_F(ControllerTextT, PanTextsReadBackAndNeverFail)
{
    struct Case
    {
        std::u16string text;
        ParamValue value;
    };
    const Case cases[] = {
        {u"R50", 0.75},
        {u"L25", 0.375},
        {u"R100", 1.0},
        {u"L100", 0.0},
        {u"C", 0.5},
        {u"", 0.5},
        {u"R", 0.5},
        {u"x", 0.5},
        {u"l50", 0.75},
        {u"L-50", 0.75},
        {u"-50", 0.75},
        {u"50", 0.5},
        {u"c", 0.5},
        {u"C5", 0.525}, // only "C" is centre
        {u"L 5", 0.475},
        {u"R  7", 0.535}, // blanks after the side letter are skipped
        {u"L150", 0.0},
        {u"R250", 1.0},
        {u"R-250", 0.0}, // beyond the range: its ends
        {u"\u2192"
         u"50",
         0.75}, // a first character beyond Windows-1252 is skipped whole
    };
    for (ParamID id : kPanIds)
        for (const Case& c : cases)
            EXPECT_DOUBLE_EQ(valueOf(id, c.text), c.value)
                << id << " " << std::string(c.text.begin(), c.text.end());
}

TEST_F(ControllerTextT, EveryWholePanPositionSurvivesARoundTrip)
{
    for (int position = -100; position <= 100; ++position)
    {
        const ParamValue value = (position + 100) / 200.0;
        const std::string text = textOf(101, value);
        const ParamValue back = valueOf(101, std::u16string(text.begin(), text.end()));
        EXPECT_EQ(back, value) << position << " shown as " << text;
    }
}

TEST_F(ControllerTextT, StandardTextsFollowEachParametersAttributes)
{
    struct Case
    {
        ParamID id;
        ParamValue value;
        const char* text;
    };
    const Case cases[] = {
        {0, 1.0, "100.0"},
        {0, 0.8, "80.0"},
        {1, 0, "-2.0"},
        {1, 0.5, "0.0"},
        {100, 0.8, "80.0"},
        {102, 0.5, "0"},
        {102, 0.75, "18"},
        {103, 0.25, "90.0"},
        {104, 0.333, "33"},
        {106, 0.75, "18.00"},
        {106, 0.6, "7.20"},
        {111, 1, "800.0"},
        {116, 0.5, "18.0"},
        {118, 0.5, "5000"},
        {424, 0.12346, "1235"},
        {6, 0, "0"},
        {6, 0.25, "4"},
        {6, 1, "16"},
        {7, 0.5, "8"},
        {8, 0, "0.0000"},
        {9, 0.123456, "0.1235"},
        {2, 0.5, "Off"},
        {2, 0.51, "On"},
        {314, 1, "On"},
        {117, 0, "Off"},
        {110, 0, "Sine"},
        {110, 0.25, "Ascending"},
        {110, 0.5, "Descending"},
        {213, 0.75, "Triangle"},
        {413, 1, "Square"},
        {110, 0.19, "Sine"},
        {110, 0.21, "Ascending"},
        // Outside 0..1 a value is taken as the nearer end.
        {0, 1.5, "100.0"},
        {110, -1, "Sine"},
        {0, std::numeric_limits<double>::quiet_NaN(), "0.0"},
        {101, 2, "R100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(c.id, c.value), c.text) << c.id << " at " << c.value;
}

TEST_F(ControllerTextT, StandardTextsReadBackWithinTheRange)
{
    constexpr ParamValue kRefused = -1;
    struct Case
    {
        ParamID id;
        std::u16string text;
        ParamValue value;
    };
    const Case cases[] = {
        // Continuous ranges: the first number, a comma as decimal point, kept in range.
        {0, u"80", 0.8},
        {0, u"80.0", 0.8},
        {0, u"x 25,5", 0.255},
        {0, u"Volume: 50 %", 0.5},
        {0, u",5", 0.005},
        {0, u"50.", 0.5},
        {0, u"1e1", 0.1},
        {0, u"150", 1.0},
        {0, u"-5", 0.0},
        {0, u"1e999", 1.0},
        {0, u"1e-999", 0.0},
        {0, u"abc", kRefused},
        {0, u"", kRefused},
        {0, u"nan", kRefused},
        {0, u"inf", kRefused},
        {0, u"-", kRefused},
        {1, u"1.0", 0.75},
        {1, u"x-1,5", 0.125},
        {1, u"-2", 0.0},
        {102, u"18", 0.75},
        {118, u"5000 ms", 0.5},
        {103, u"90\u00B0", 0.25},
        // Voice counts: a whole number over 16 steps.
        {7, u"8", 0.5},
        {6, u"4", 0.25},
        {6, u"20", 1.0},
        {6, u"x", kRefused},
        // Switches: the texts they show in any case, or a number taken as the
        // normalized value itself, as meters take it.
        {2, u"On", 1.0},
        {2, u"Off", 0.0},
        {117, u"on", 1.0},
        {214, u" OFF ", 0.0},
        {2, u"1", 1.0},
        {2, u"0", 0.0},
        {2, u"0.7", 0.7},
        {2, u"5", 1.0},
        {2, u"Onward", kRefused},
        {2, u"O n", kRefused},
        {8, u"0.5", 0.5},
        {9, u"0,25", 0.25},
        // Lists: a whole entry, case-sensitive.
        {110, u"Descending", 0.5},
        {110, u"descending", kRefused},
        {110, u"Sine", 0.0},
        {213, u"Square", 1.0},
        {313, u"Triangle ", kRefused},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(valueOf(c.id, c.text), c.value)
            << c.id << " " << std::string(c.text.begin(), c.text.end());
}

// What a host shows it may offer back, as hosts do that let a value be typed over.
TEST_F(ControllerTextT, EveryShownTextReadsBackToTheSameText)
{
    for (const zt::ParameterDescriptor& p : zt::parameterTable())
    {
        std::vector<ParamValue> values = {0, 0.001, 0.1234567, 1.0 / 3, 0.5, 0.777777, 0.999, 1};
        for (int k = 0; k <= p.stepCount; ++k)
            values.push_back(p.stepCount > 0 ? double(k) / p.stepCount : 0.0);
        for (ParamValue v : values)
        {
            const std::string shown = textOf(p.id, v);
            const ParamValue read = valueOf(p.id, std::u16string(shown.begin(), shown.end()));
            ASSERT_GE(read, 0) << p.title << ": \"" << shown << "\" refused";
            EXPECT_EQ(textOf(p.id, read), shown) << p.title << " at " << v;
        }
    }
}

TEST_F(ControllerTextT, UnknownParametersHaveNoText)
{
    for (ParamID id : {ParamID(10), ParamID(125), ParamID(1000), kNoParamId})
    {
        String128 text{u'z', 0};
        EXPECT_EQ(controller->getParamStringByValue(id, 0.5, text), kResultFalse) << id;
        EXPECT_EQ(text[0], u'z'); // left untouched
        EXPECT_EQ(valueOf(id, u"C"), -1) << id;
    }
}

TEST(ControllerTextWithoutParametersT, AnswersFalseBeforeInitializeAndAfterTerminate)
{
    HostApplication host;
    auto* controller = new zt::Controller;
    const auto expectNoText = [controller](const char* when) {
        for (ParamID id : {ParamID(101), ParamID(0), ParamID(110)})
        {
            String128 text{u'z', 0};
            ParamValue value = -1;
            TChar typed[] = {u'C', 0};
            EXPECT_EQ(controller->getParamStringByValue(id, 0.5, text), kResultFalse) << when;
            EXPECT_EQ(text[0], u'z') << when;
            EXPECT_EQ(controller->getParamValueByString(id, typed, value), kResultFalse) << when;
        }
    };
    expectNoText("before initialize");
    ASSERT_EQ(controller->initialize(&host), kResultOk);
    String128 text{};
    EXPECT_EQ(controller->getParamStringByValue(101, 0.5, text), kResultOk);
    controller->terminate();
    expectNoText("after terminate");
    controller->release();
}
