#include "vstgui/lib/controls/cknob.h"

#include "vstgui/lib/controls/standins.h"

#include "vstgui/lib/cframe.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* l, int32_t t, CBitmap* background,
                     int32_t frames, CCoord oneImageHeight)
    : CControl(size, l, t),
      heightOfOneImage(oneImageHeight > 0 ? oneImageHeight : size.getHeight()), subPixmaps(frames)
{
    if (background)
        setBackground(background);
}

void CAnimKnob::setBackground(CBitmap* bitmap)
{
    CControl::setBackground(bitmap);
    if (bitmap && imageHeight() > 0)
        subPixmaps = static_cast<int32_t>(bitmap->getHeight() / imageHeight());
}

int32_t CAnimKnob::currentFrame() const
{
    if (subPixmaps <= 1)
        return 0;
    const int32_t frame = static_cast<int32_t>(std::floor(getValueNormalized() * (subPixmaps - 1)));
    return frame < 0 ? 0 : (frame >= subPixmaps ? subPixmaps - 1 : frame);
}

void CAnimKnob::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getBackground())
        context->drawBitmap(*bitmap, getViewSize(), CPoint(0, currentFrame() * imageHeight()));
    else
        StandIn::drawKnob(*context, getViewSize(), getValueNormalized(), startAngle, rangeAngle);
    drawn();
}

namespace {

constexpr double kPi = 3.14159265358979323846;
// Pixels of drag (up plus right) that cover the whole range in linear mode.
constexpr double kLinearRangePixels = 200.0;
// The host's knob modes (IEditController2): circular, relative circular, linear.
constexpr int32_t kLinearMode = 2;

} // namespace

void CAnimKnob::changeTo(float normalized)
{
    normalized = std::clamp(normalized, 0.f, 1.f);
    if (normalized == getValueNormalized())
        return;
    setValueNormalized(normalized);
    invalid();
    valueChanged();
}

float CAnimKnob::circularValueAt(const CPoint& where) const
{
    const CRect& r = getViewSize();
    const double dx = where.x - (r.left + r.getWidth() / 2.0);
    const double dy = where.y - (r.top + r.getHeight() / 2.0);
    // Angles in screen coordinates; the middle of the range is the value 0.5.
    double a = std::atan2(dy, dx) - (startAngle + rangeAngle / 2.0);
    a = std::fmod(a + kPi, 2 * kPi);
    if (a < 0)
        a += 2 * kPi;
    a -= kPi;
    return rangeAngle != 0.f ? static_cast<float>(0.5 + a / rangeAngle) : getValueNormalized();
}

CMouseEventResult CAnimKnob::onMouseDown(CPoint& where, const int32_t& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    beginEdit();
    if (buttons & kControl)
    {
        setValue(getDefaultValue());
        invalid();
        valueChanged();
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    int32_t mode = 0;
    if (CFrame* frame = getFrame())
        if (VSTGUIEditorInterface* editor = frame->getEditor())
            mode = editor->getKnobMode();
    linearDrag = (mode == kLinearMode) != ((buttons & kAlt) != 0);
    fineDrag = (buttons & kShift) != 0;
    dragStart = where;
    dragStartValue = getValueNormalized();
    // Measured from the pressed point, not from the value: pressing at the top of a
    // knob turned far right and moving left turns it left, as the pointer shows.
    circularReference = std::clamp(circularValueAt(where), 0.f, 1.f);
    dragging = true;
    return kMouseEventHandled;
}

CMouseEventResult CAnimKnob::onMouseMoved(CPoint& where, const int32_t& buttons)
{
    if (!dragging || !(buttons & kLButton))
        return kMouseEventNotHandled;
    if (linearDrag)
    {
        const bool fine = (buttons & kShift) != 0;
        if (fine != fineDrag)
        {
            // A modifier change mid-drag continues from where the value is.
            fineDrag = fine;
            dragStart = where;
            dragStartValue = getValueNormalized();
        }
        const double pixels = kLinearRangePixels * (fine ? zoomFactor : 1.0);
        const double moved = (dragStart.y - where.y) + (where.x - dragStart.x);
        changeTo(static_cast<float>(dragStartValue + moved / pixels));
    }
    else
    {
        float v = std::clamp(circularValueAt(where), 0.f, 1.f);
        // Crossing the gap at the bottom must not flip the knob from end to end.
        const float previous = circularReference;
        if (std::fabs(v - previous) > 0.5f)
            v = previous < 0.5f ? 0.f : 1.f;
        changeTo(v);
        circularReference = v;
    }
    return kMouseEventHandled;
}

CMouseEventResult CAnimKnob::onMouseUp(CPoint&, const int32_t&)
{
    if (!dragging)
        return kMouseEventNotHandled;
    dragging = false;
    endEdit();
    return kMouseEventHandled;
}

bool CAnimKnob::onWheel(const CPoint&, float distance, const int32_t& buttons)
{
    const float step = getWheelInc() * ((buttons & kShift) ? 0.1f : 1.f);
    beginEdit();
    changeTo(getValueNormalized() + distance * step);
    endEdit();
    return true;
}

} // namespace VSTGUI
