// A decoded image as the platform's drawing code keeps it: premultiplied 8-bit BGRA
// (cairo's ARGB32 in memory, Direct2D's PBGRA), so drawing it needs no conversion.
#pragma once

#include "vstgui/lib/crect.h"

namespace VSTGUI {

class IPlatformBitmap
{
public:
    virtual ~IPlatformBitmap() = default;
    // The size in pixels.
    virtual CPoint getSize() const = 0;
};

} // namespace VSTGUI
