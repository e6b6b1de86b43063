// What every fuzz target insists on. A failed check prints what went wrong and aborts,
// so the fuzzing engine (or the driver's caller) sees a crash with the input that
// caused it.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zt::fuzz {

[[noreturn]] inline void fail(const char* what, double value = 0.0)
{
    std::fprintf(stderr, "fuzz check failed: %s (%g)\n", what, value);
    std::abort();
}

inline void check(bool ok, const char* what, double value = 0.0)
{
    if (!ok)
        fail(what, value);
}

// An output sample as the host may receive it: finite, within full scale, and zero
// rather than subnormal in its own type (a subnormal float is a normal double).
template <typename Sample>
void checkSample(Sample x)
{
    check(std::isfinite(x), "output sample is not finite", double(x));
    check(std::fabs(x) <= Sample(1), "output sample beyond full scale", double(x));
    check(x == Sample(0) || std::isnormal(x), "output sample is subnormal", double(x));
}

} // namespace zt::fuzz
