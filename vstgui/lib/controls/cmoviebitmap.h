// A picture that shows one frame of a filmstrip per value, rounded to the nearest.
#pragma once

#include "vstgui/lib/controls/ccontrol.h"

namespace VSTGUI {

class CMovieBitmap : public CControl
{
public:
    CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                 int32_t subPixmaps = 0, CCoord heightOfOneImage = 0);

    void setHeightOfOneImage(CCoord h) { heightOfOneImage = h; }
    CCoord getHeightOfOneImage() const { return heightOfOneImage; }
    // The frame height in use: the view's own height unless one was given.
    CCoord imageHeight() const { return heightOfOneImage > 0 ? heightOfOneImage : getHeight(); }
    void setNumSubPixmaps(int32_t n) { subPixmaps = n; }
    int32_t getNumSubPixmaps() const { return subPixmaps; }

    // (int)(normalized value x (frames - 1) + 0.5)
    int32_t currentFrame() const;
    void draw(CDrawContext* context) override;

private:
    CCoord heightOfOneImage;
    int32_t subPixmaps;
};

} // namespace VSTGUI
