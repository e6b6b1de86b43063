// The last step of every output frame: the peak limiter, then the master volume. Shared
// by the frame-by-frame rendering (MidiSynthesizer) and the lane kernel.
#pragma once

#include <cmath>
#include <initializer_list>

namespace zt {

// Limits the frame (l, r) in place and applies the master volume. The limiter drops its
// gain at once to what brings the louder sample to the clip level, and lets it climb
// back to 1 (by `step`) over one second of samples below it; a master volume close
// enough to 1 leaves the samples untouched. T: float or double. Audio thread.
template <typename T>
inline void finishOutputFrame(T& l, T& r, T clipLevel, double sampleRate, double masterVolume,
                              double& gain, double& step)
{
    const T a = std::fabs(l);
    const T b = std::fabs(r);
    for (const T peak : {a, b})
        if (peak > clipLevel)
        {
            const double q = double(clipLevel) / double(peak);
            if (gain > q)
            {
                gain = q;
                step = (1.0 - q) / sampleRate;
            }
        }
    if (clipLevel > a && clipLevel > b && gain < 1.0)
        gain = gain + step;
    if (gain < 1.0)
    {
        l = T(l * gain);
        r = T(r * gain);
    }
    const double m = masterVolume;
    if (m == 0.0)
        l = r = T(0);
    else if (m < 0.9999 || m > 1.0001)
    {
        l = T(l * m);
        r = T(r * m);
    }
}

} // namespace zt
