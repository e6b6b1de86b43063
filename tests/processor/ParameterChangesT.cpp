// The host's parameter queues: point order, replacement, capacity, reuse per block.
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace zt::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

std::vector<std::pair<int32, double>> pointsOf(IParamValueQueue& queue)
{
    std::vector<std::pair<int32, double>> points;
    for (int32 i = 0; i < queue.getPointCount(); ++i)
    {
        int32 offset = 0;
        double value = 0;
        EXPECT_EQ(queue.getPoint(i, offset, value), kResultTrue);
        points.emplace_back(offset, value);
    }
    return points;
}

TEST(ParameterValueQueue, KeepsPointsInOffsetOrder)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int32, double>> added;
        std::vector<std::pair<int32, double>> kept;
    };
    const Case cases[] = {
        {"in order", {{0, 0.1}, {10, 0.2}, {20, 0.3}}, {{0, 0.1}, {10, 0.2}, {20, 0.3}}},
        {"out of order", {{20, 0.3}, {0, 0.1}, {10, 0.2}}, {{0, 0.1}, {10, 0.2}, {20, 0.3}}},
        {"same offset replaces", {{5, 0.1}, {5, 0.7}}, {{5, 0.7}}},
        // Full (capacity 3): a point after all others replaces the last one.
        {"full, later point",
         {{0, 0.1}, {1, 0.2}, {2, 0.3}, {9, 0.9}},
         {{0, 0.1}, {1, 0.2}, {9, 0.9}}},
        {"full, earlier point refused",
         {{0, 0.1}, {4, 0.2}, {8, 0.3}, {2, 0.9}},
         {{0, 0.1}, {4, 0.2}, {8, 0.3}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Owned<ParameterValueQueue> queue(ParamID(7), 3);
        for (const auto& [offset, value] : c.added)
        {
            int32 index = -1;
            queue->addPoint(offset, value, index);
        }
        EXPECT_EQ(pointsOf(*queue), c.kept);
        int32 offset = 0;
        double value = 0;
        EXPECT_EQ(queue->getPoint(-1, offset, value), kResultFalse);
        EXPECT_EQ(queue->getPoint(queue->getPointCount(), offset, value), kResultFalse);
    }
}

TEST(ParameterChanges, OneQueuePerIdUpToTheMaximumAndReusedAfterClearing)
{
    Owned<ParameterChanges> changes(2);
    int32 index = -1;
    IParamValueQueue* a = changes->addParameterData(100, index);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(changes->addParameterData(100, index), a);
    EXPECT_EQ(index, 0);
    IParamValueQueue* b = changes->addParameterData(5, index);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(changes->addParameterData(6, index), nullptr); // full
    EXPECT_EQ(changes->getParameterCount(), 2);
    EXPECT_EQ(changes->getParameterData(1), b);
    EXPECT_EQ(changes->getParameterData(2), nullptr);
    EXPECT_EQ(changes->getParameterData(-1), nullptr);

    a->addPoint(0, 0.5, index);
    changes->clearQueue();
    EXPECT_EQ(changes->getParameterCount(), 0);
    IParamValueQueue* again = changes->addParameterData(9, index);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getParameterId(), 9u);
    EXPECT_EQ(again->getPointCount(), 0); // no points left over from the last block

    changes->setMaxParameters(3);
    EXPECT_NE(changes->addParameterData(10, index), nullptr);
    EXPECT_NE(changes->addParameterData(11, index), nullptr);
    EXPECT_EQ(changes->addParameterData(12, index), nullptr);
}

} // namespace
} // namespace zt::test
