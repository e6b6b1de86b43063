// A knob drawn from a filmstrip: one frame per position, stacked top to bottom.
#pragma once

#include "vstgui/lib/controls/ccontrol.h"

namespace VSTGUI {

class CAnimKnob : public CControl
{
public:
    CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
              int32_t subPixmaps = 0, CCoord heightOfOneImage = 0);

    // Angles in radians, in screen coordinates (y grows downwards).
    void setStartAngle(float a) { startAngle = a; }
    float getStartAngle() const { return startAngle; }
    void setRangeAngle(float a) { rangeAngle = a; }
    float getRangeAngle() const { return rangeAngle; }
    void setInsetValue(CCoord v) { insetValue = v; }
    void setZoomFactor(float z) { zoomFactor = z; }
    float getZoomFactor() const { return zoomFactor; }

    void setHeightOfOneImage(CCoord h) { heightOfOneImage = h; }
    CCoord getHeightOfOneImage() const { return heightOfOneImage; }
    // The frame height in use: the view's own height unless one was given.
    CCoord imageHeight() const { return heightOfOneImage > 0 ? heightOfOneImage : getHeight(); }
    void setNumSubPixmaps(int32_t n) { subPixmaps = n; }
    int32_t getNumSubPixmaps() const { return subPixmaps; }
    // Setting the filmstrip recounts its frames from the image height.
    void setBackground(CBitmap* bitmap) override;

    // Turning with the mouse: a drag in the host's knob mode (circular, or linear with
    // Alt swapping the two), Ctrl+click for the default value, and the wheel.
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const int32_t& buttons) override;
    bool onWheel(const CPoint& where, float distance, const int32_t& buttons) override;

    // The frame the current value shows: floor(normalized value x (frames - 1)).
    int32_t currentFrame() const;
    void draw(CDrawContext* context) override;

private:
    float startAngle = 0.f;
    float rangeAngle = 0.f;
    CCoord insetValue = 0;
    float zoomFactor = 1.5f;
    CCoord heightOfOneImage;
    int32_t subPixmaps;

    // The drag in progress.
    bool dragging = false;
    bool linearDrag = false;
    bool fineDrag = false; // Shift held: linear drags move by smaller steps
    CPoint dragStart;
    float dragStartValue = 0.f;
    // Circular drags: where the pointer pointed at the press, then the value it set.
    // A jump beyond half the range from there is the pointer crossing the gap.
    float circularReference = 0.f;

    float circularValueAt(const CPoint& where) const;
    void changeTo(float normalized);
};

} // namespace VSTGUI
