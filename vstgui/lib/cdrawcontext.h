// Drawing onto a cairo image surface: rectangles, bitmaps and text, in the coordinates
// of the view being drawn (the context's offset moves them to the surface).
#pragma once

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/crect.h"

#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace VSTGUI {

enum CHoriTxtAlign
{
    kLeftText = 0,
    kCenterText,
    kRightText
};

enum CDrawStyle
{
    kDrawStroked = 0,
    kDrawFilled,
    kDrawFilledAndStroked
};

class CDrawContext
{
public:
    // Draws onto the surface, which must stay alive as long as the context. With a
    // scale, every coordinate given is in view pixels and lands scale times as far on
    // the surface (a HiDPI window's back buffer).
    explicit CDrawContext(cairo_surface_t* surface, double scale = 1.0);
    ~CDrawContext();
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    // Coordinates given to the drawing calls are moved by the offset.
    void setOffset(const CPoint& o) { offset = o; }
    CPoint getOffset() const { return offset; }

    // Clipping nests: each push intersects with the current clip, pop restores it.
    void pushClip(const CRect& r);
    void popClip();
    CRect getClipRect() const { return clips.empty() ? CRect() : clips.back(); }

    void setFillColor(const CColor& c) { fillColor = c; }
    void setFrameColor(const CColor& c) { frameColor = c; }
    void setFontColor(const CColor& c) { fontColor = c; }
    void setFont(const CFontDesc& f) { font = f; }
    void setLineWidth(CCoord w) { lineWidth = w; }

    void drawRect(const CRect& r, CDrawStyle style);
    // Draws the bitmap into r, starting at offset inside the bitmap; clipped to r. 1:1
    // copies at scale 1, smoothly scaled otherwise.
    void drawBitmap(const CBitmap& bitmap, const CRect& r, const CPoint& bitmapOffset = {},
                    double alpha = 1.0);
    // One line of text, vertically centred on the capital height, clipped by the caller.
    void drawString(const std::string& utf8, const CRect& r, CHoriTxtAlign align,
                    bool antialias = true);
    // The logical width of the text in the current font.
    CCoord getStringWidth(const std::string& utf8);

    cairo_t* getCairo() const { return cr; }
    double getScale() const { return scale; }

private:
    cairo_t* cr;
    double scale;
    CPoint offset;
    std::vector<CRect> clips;
    CColor fillColor = kWhiteCColor;
    CColor frameColor = kBlackCColor;
    CColor fontColor = kBlackCColor;
    CFontDesc font;
    CCoord lineWidth = 1;

    void setSource(const CColor& c);
    void applyClip();
};

} // namespace VSTGUI
