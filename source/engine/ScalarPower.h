// The engine's one scalar power: the same bits on every platform and C library.
#pragma once

namespace zt {

// x^y, correctly rounded (to nearest) unless the exact value lies within about 2^-85 of
// a rounding boundary, relatively (2^-90 while |y log x| < 16, as for every power the
// engine takes). Pure double arithmetic, so Linux and Windows builds give the same bits;
// the C libraries' pow do not (glibc's is 1 ulp off about once in 1500 calls, the
// Windows one more often). Special values as C's pow; a subnormal result is rounded
// once, like any other. About 60 ns, six times glibc's pow: for set-up, not for every
// sample. Any thread; no allocation, no lock.
double scalarPower(double x, double y);

} // namespace zt
