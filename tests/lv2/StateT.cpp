// The sound is in the ports: a host's saved state of an instance, written out as text
// and read back into a fresh instance, gives the same port values and the same sound.
#include "LilvTestHost.h"

#include <gtest/gtest.h>

#include <lv2/state/state.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zt::lv2::test {
namespace {

// The port values as a host hands them to lilv and takes them back.
const void* portValue(const char* symbol, void* synth, std::uint32_t* size, std::uint32_t* type)
{
    auto& s = *static_cast<Synth*>(synth);
    *size = sizeof(float);
    *type = s.services.id(LV2_ATOM__Float);
    // Points straight at the port's buffer, so lilv reads the current value and the Synth has to
    // outlive the save.
    return &s.control(symbol);
}

void setPortValue(const char* symbol, void* synth, const void* value, std::uint32_t size,
                  std::uint32_t type)
{
    auto& s = *static_cast<Synth*>(synth);
    // A failed check returns before the copy and leaves the port as it was, which the port
    // comparison in the test then shows.
    ASSERT_EQ(size, sizeof(float));
    ASSERT_EQ(type, s.services.id(LV2_ATOM__Float));
    std::memcpy(&s.control(symbol), value, sizeof(float));
}

TEST(Lv2State, SavedAsTextAndRestoredIntoAFreshInstanceSoundsTheSame)
{
    BundleWorld bundle;
    Synth saved(bundle, 48000.0);
    ASSERT_NE(saved.instance, nullptr);
    saved.control("a_pan") = -40.0f;
    saved.control("a_am_lfo_type") = 4.0f;
    saved.control("a_am_frequency") = 7.5f;
    saved.control("a_am_range") = 60.0f;
    saved.control("synth_b") = 1.0f;
    saved.control("b_pitch") = 7.0f;
    saved.control("master_volume") = 70.0f;
    // Lets the instance take in the new values before it is saved. It also puts this instance 64
    // frames ahead of the restored one, so the equal samples at the end require that this silent
    // stretch leaves no trace in the sound.
    saved.run(64);

    // The four null directories mean that no files go with the state: it has to be complete in the
    // port values and whatever plain data the instance stores.
    LilvState* state = lilv_state_new_from_instance(
        bundle.plugin, saved.instance, &saved.services.map, nullptr, nullptr, nullptr, nullptr,
        portValue, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
    ASSERT_NE(state, nullptr);
    // Type ids mean something only within one map, so unmap turns them into URIs for the text.
    char* text = lilv_state_to_string(bundle.world, &saved.services.map, &saved.services.unmap,
                                      state, "urn:ventrik:ztsynth:test-state", nullptr);
    ASSERT_NE(text, nullptr);
    lilv_state_free(state);

    Synth restored(bundle, 48000.0);
    ASSERT_NE(restored.instance, nullptr);
    // Read with the fresh instance's own map, so nothing depends on the two hosts giving out the
    // same ids.
    LilvState* loaded = lilv_state_new_from_string(bundle.world, &restored.services.map, text);
    std::free(text);
    ASSERT_NE(loaded, nullptr);
    lilv_state_restore(loaded, restored.instance, setPortValue, &restored, 0, nullptr);
    lilv_state_free(loaded);

    for (const PortDescriptor& p : portTable())
    {
        if (p.role == PortRole::ControlInput)
        {
            // An exact comparison: going through text must not change a float at all.
            EXPECT_EQ(restored.controls[p.index], saved.controls[p.index]) << p.symbol;
        }
    }
    const std::vector<float> a = saved.run(4800, {noteOn(0, 45, 100)});
    const std::vector<float> b = restored.run(4800, {noteOn(0, 45, 100)});
    EXPECT_EQ(a, b);
    // run() has returned one channel, compared above. The right one is compared in its buffer over
    // the 4800 frames just played, as the rest holds no output of this run.
    EXPECT_TRUE(
        std::equal(saved.right.begin(), saved.right.begin() + 4800, restored.right.begin()));
    float loudest = 0.0f;
    for (float v : a)
        loudest = std::max(loudest, std::fabs(v));
    // Two silent instances would match as well, so the sound must be clearly there.
    EXPECT_GT(loudest, 0.2f);
}

} // namespace
} // namespace zt::lv2::test
