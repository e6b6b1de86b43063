/*
 * Picks a filmstrip frame from the normalized value and draws that slice of the background bitmap,
 * or a generic picture when no bitmap is set.
 */
#include "vstgui/lib/controls/cmoviebitmap.h"

#include "vstgui/lib/controls/standins.h"

namespace VSTGUI {

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* l, int32_t t, CBitmap* background,
                           int32_t frames, CCoord oneImageHeight)
    : CControl(size, l, t, background),
      heightOfOneImage(oneImageHeight > 0 ? oneImageHeight : size.getHeight()), subPixmaps(frames)
{
}

int32_t CMovieBitmap::currentFrame() const
{
    if (subPixmaps <= 1)
        return 0;
    // Adding 0.5 before the cast rounds to the nearest frame: with 5 frames, 0.6 gives 2.9 and so
    // frame 2, 0.65 gives 3.1 and so frame 3.
    const int32_t frame = static_cast<int32_t>(getValueNormalized() * (subPixmaps - 1) + 0.5f);
    return frame >= subPixmaps ? subPixmaps - 1 : frame;
}

void CMovieBitmap::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getBackground())
        context->drawBitmap(*bitmap, getViewSize(), CPoint(0, currentFrame() * imageHeight()));
    else
        StandIn::drawPicture(*context, getViewSize());
    drawn();
}

} // namespace VSTGUI
