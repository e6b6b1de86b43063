// Drawing rectangles, bitmaps and text in the coordinates of the view being drawn
// (the context's offset moves them to the surface). The platform draws (cairo on
// Linux, Direct2D on Windows); this base keeps the state, the clip stack and the
// placement of text, so that every platform lays out alike.
#pragma once

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/crect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VSTGUI {

class IPlatformFont;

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
    virtual ~CDrawContext();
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
    void setFont(const CFontDesc& f);
    void setLineWidth(CCoord w) { lineWidth = w; }

    // Fills and/or frames r; a frame's lines lie inside r, on whole pixels.
    virtual void drawRect(const CRect& r, CDrawStyle style) = 0;
    // Fills and/or outlines the ellipse inside r (the outline's line inside r too).
    virtual void drawEllipse(const CRect& r, CDrawStyle style) = 0;
    // A straight line of the line width in the frame colour, with round ends.
    virtual void drawLine(const CPoint& from, const CPoint& to) = 0;
    // Draws the bitmap into r, starting at offset inside the bitmap; clipped to r. 1:1
    // copies at scale 1, smoothly scaled otherwise.
    virtual void drawBitmap(const CBitmap& bitmap, const CRect& r,
                            const CPoint& bitmapOffset = {}, double alpha = 1.0) = 0;
    // One line of text, vertically centred on the capital height, clipped by the caller.
    void drawString(const std::string& utf8, const CRect& r, CHoriTxtAlign align,
                    bool antialias = true);
    // The logical width of the text in the current font.
    CCoord getStringWidth(const std::string& utf8);

    // How many surface pixels a view pixel covers.
    double getScale() const { return scale; }

protected:
    // A context on a surface of surfaceSize (view pixels), drawn at scale.
    CDrawContext(const CPoint& surfaceSize, double scale);
    // The clip changed to this rectangle (surface coordinates in view pixels).
    virtual void applyClip(const CRect& clip) = 0;

    CPoint offset;
    CColor fillColor = kWhiteCColor;
    CColor frameColor = kBlackCColor;
    CColor fontColor = kBlackCColor;
    CCoord lineWidth = 1;

private:
    double scale;
    std::vector<CRect> clips;
    CFontDesc font;
    std::unique_ptr<IPlatformFont> platformFont; // made for font when first needed

    IPlatformFont& currentFont();
};

// A context on an image whose pixels can be read back: screenshots, and measuring
// text where no window is open. The platform factory makes ones with images of their
// own.
class COffscreenContext : public CDrawContext
{
public:
    // The pixels drawn so far, row by row, as 0xAARRGGBB words (premultiplied).
    virtual std::vector<std::uint32_t> getPixels() = 0;
    // The image's size in pixels (the view size times the scale).
    virtual int getPixelWidth() const = 0;
    virtual int getPixelHeight() const = 0;
    // Saves the image as a PNG file; false with the reason in error.
    virtual bool savePNG(const std::string& path, std::string& error) = 0;

protected:
    using CDrawContext::CDrawContext;
};

} // namespace VSTGUI
