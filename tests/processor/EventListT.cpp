// The host's event list: order, capacity and reuse per block.
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace zt::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(EventList, KeepsCallOrderUpToItsSize)
{
    Owned<EventList> list(3);
    for (int32 offset : {30, 10, 20, 40})
    {
        Event e{};
        e.sampleOffset = offset;
        e.type = Event::kNoteOnEvent;
        const tresult result = list->addEvent(e);
        EXPECT_EQ(result, offset == 40 ? kOutOfMemory : kResultOk);
    }
    ASSERT_EQ(list->getEventCount(), 3);
    std::vector<int32> offsets;
    for (int32 i = 0; i < 3; ++i)
    {
        Event e{};
        ASSERT_EQ(list->getEvent(i, e), kResultOk);
        offsets.push_back(e.sampleOffset);
    }
    EXPECT_EQ(offsets, (std::vector<int32>{30, 10, 20}));
    Event e{};
    EXPECT_EQ(list->getEvent(3, e), kInvalidArgument);
    EXPECT_EQ(list->getEvent(-1, e), kInvalidArgument);
    EXPECT_EQ(list->getEventByIndex(3), nullptr);

    list->clear();
    EXPECT_EQ(list->getEventCount(), 0);
    EXPECT_EQ(list->addEvent(e), kResultOk);
}

} // namespace
} // namespace zt::test
