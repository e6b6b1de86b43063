// Flush-to-zero and denormals-are-zero for the span of one process call.
#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace zt {

// Subnormal numbers cost many times the cycles of normal ones on most processors, and
// a subnormal sample slows down every effect the host runs after us. Inside the guard
// such results and inputs count as zero; the host's own mode is put back when it ends,
// so its thread is left as it was. Audio thread; no allocation, no system call.
class DenormalGuard
{
public:
#if defined(__SSE__) || defined(__x86_64__)
    DenormalGuard() : saved(_mm_getcsr())
    {
        _mm_setcsr(saved | kFlushToZero | kDenormalsAreZero);
    }
    ~DenormalGuard()
    {
        _mm_setcsr(saved);
    }

private:
    static constexpr unsigned kFlushToZero = 0x8000;      // MXCSR bit 15
    static constexpr unsigned kDenormalsAreZero = 0x0040; // MXCSR bit 6
    unsigned saved;
#elif defined(__aarch64__)
    DenormalGuard() : saved(readFpcr())
    {
        writeFpcr(saved | kFlushToZero);
    }
    ~DenormalGuard()
    {
        writeFpcr(saved);
    }

private:
    static constexpr unsigned long kFlushToZero = 1ul << 24; // FPCR.FZ
    static unsigned long readFpcr()
    {
        unsigned long v;
        __asm__ volatile("mrs %0, fpcr" : "=r"(v));
        return v;
    }
    static void writeFpcr(unsigned long v)
    {
        __asm__ volatile("msr fpcr, %0" : : "r"(v));
    }
    unsigned long saved;
#endif

public:
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;
};

} // namespace zt
