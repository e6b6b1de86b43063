#include "vstgui/lib/controls/cknob.h"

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
    drawn();
}

} // namespace VSTGUI
