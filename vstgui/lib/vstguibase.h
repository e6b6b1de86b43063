// Reference counting and the small value types every view shares.
#pragma once

#include <cstdint>

namespace VSTGUI {

using int32_t = std::int32_t;
using CCoord = double;

// Views and bitmaps are shared between the view tree and whoever created them: each
// holder calls remember() and forget(); the last forget() deletes.
class CBaseObject
{
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;
    virtual ~CBaseObject() = default;

    void remember() { ++referenceCount; }
    void forget()
    {
        if (--referenceCount == 0)
            delete this;
    }
    int32_t getNbReference() const { return referenceCount; }

private:
    int32_t referenceCount = 1;
};

// Mouse and key results, shared with the next steps of interaction handling.
enum CMouseEventResult
{
    kMouseEventNotImplemented = 0,
    kMouseEventHandled,
    kMouseEventNotHandled,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
};

// Button and modifier state of a mouse or key event.
enum CButton : int32_t
{
    kLButton = 1 << 1,
    kMButton = 1 << 2,
    kRButton = 1 << 3,
    kShift = 1 << 4,
    kControl = 1 << 5,
    kAlt = 1 << 6,
    kApple = 1 << 7,
    kDoubleClick = 1 << 10,
};

} // namespace VSTGUI
