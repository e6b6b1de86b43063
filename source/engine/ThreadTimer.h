// Times equal slices of work done by the calling thread, counting that thread's own time
// where the platform has a clock for it, so that other programs busy at the same moment
// do not make the work look slower than it is.
#pragma once

#include <cstdint>

namespace zt {

// begin() and end() around each slice, then typicalSliceNanoseconds(). One thread; no
// allocation, no lock.
class ThreadTimer
{
public:
    static constexpr unsigned kMaxSlices = 32;

    void begin();
    void end();

    // What one slice costs, in nanoseconds of the thread's own time:
    // - Linux: the median slice of the thread's CPU time. A virtual machine whose host
    //   takes the processor away charges that moment to the running thread; the median
    //   leaves such slices out.
    // - Windows: the thread's cycle counter (QueryThreadCycleTime), which counts only
    //   while the thread runs, converted to time by the performance counter over the
    //   slice that ran undisturbed longest (the least wall time per cycle); the median of
    //   those slices. Where the cycle counter fails (wine), the wall time of the fastest
    //   slice: waiting for the processor only ever adds wall time, so the fastest slice is
    //   the one nearest the work's own cost.
    // 0 when no slice was timed.
    std::int64_t typicalSliceNanoseconds() const;

private:
    struct Reading
    {
        std::int64_t threadTime; // nanoseconds (Linux) or cycles (Windows); -1: no clock
        std::int64_t wallTime;   // nanoseconds
    };
    static Reading now();

    Reading started{};
    std::int64_t threadTimes[kMaxSlices] = {};
    std::int64_t wallTimes[kMaxSlices] = {};
    bool threadClock = true;
    unsigned slices = 0;
};

} // namespace zt
