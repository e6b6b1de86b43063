/*
 * Measures what a repeated slice of work costs by reading a thread clock and a wall clock on both
 * sides of it. begin() stores one reading; end() subtracts it from a second and appends both
 * differences at the same index. typicalSliceNanoseconds() then reduces the stored slices to one
 * figure. Slices accumulate for the object's lifetime, up to kMaxSlices, after which end() drops
 * them.
 */
#include "engine/ThreadTimer.h"

#include <algorithm>
#include <chrono>

#if defined(_WIN32)
#include <windows.h>
#else
#include <ctime>
#endif

namespace zt {
namespace {

std::int64_t wallNanoseconds()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t medianOf(std::int64_t* values, unsigned n)
{
    std::sort(values, values + n);
    // Needs n > 0; an even count averages the middle pair, so sorted 10, 20, 30, 90 give (20 + 30)
    // / 2 = 25.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

ThreadTimer::Reading ThreadTimer::now()
{
    Reading r{};
#if defined(_WIN32)
    ULONG64 cycles = 0;
    r.threadTime = QueryThreadCycleTime(GetCurrentThread(), &cycles)
                       ? static_cast<std::int64_t>(cycles)
                       : -1;
#else
    timespec cpu{};
    r.threadTime = clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) == 0
                       ? static_cast<std::int64_t>(cpu.tv_sec) * 1000000000 + cpu.tv_nsec
                       : -1;
#endif
    r.wallTime = wallNanoseconds();
    return r;
}

void ThreadTimer::begin()
{
    started = now();
}

void ThreadTimer::end()
{
    if (slices == kMaxSlices)
        return;
    const Reading stopped = now();
    // One failed reading turns the thread clock off for good, so that a difference involving -1
    // never reaches the median.
    if (started.threadTime < 0 || stopped.threadTime < 0)
        threadClock = false;
    threadTimes[slices] = stopped.threadTime - started.threadTime;
    wallTimes[slices] = stopped.wallTime - started.wallTime;
    ++slices;
}

std::int64_t ThreadTimer::typicalSliceNanoseconds() const
{
    if (slices == 0)
        return 0;
    std::int64_t wall[kMaxSlices];
    std::copy(wallTimes, wallTimes + slices, wall);
    if (!threadClock)
        return *std::min_element(wall, wall + slices);
    std::int64_t own[kMaxSlices];
    std::copy(threadTimes, threadTimes + slices, own);
#if defined(_WIN32)
    // Nanoseconds per cycle from the slice with the least wall time per cycle: any wait
    // for the processor adds wall time but no cycles.
    double nanosecondsPerCycle = 0.0;
    for (unsigned i = 0; i < slices; ++i)
        if (own[i] > 0)
        {
            // 1000 ns over 4000 cycles gives 0.25 and 1500 ns over 4000 gives 0.375; 0.25 is kept,
            // so 4000 cycles count as 1000 ns.
            const double ratio = double(wall[i]) / double(own[i]);
            if (nanosecondsPerCycle == 0.0 || ratio < nanosecondsPerCycle)
                nanosecondsPerCycle = ratio;
        }
    if (nanosecondsPerCycle == 0.0)
        return *std::min_element(wall, wall + slices);
    for (unsigned i = 0; i < slices; ++i)
        own[i] = static_cast<std::int64_t>(double(own[i]) * nanosecondsPerCycle);
#endif
    return medianOf(own, slices);
}

} // namespace zt
