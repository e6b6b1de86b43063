// Drawing with cairo onto an ARGB32 image surface: the X11 window's back buffer, or an
// off-screen image of the context's own.
#pragma once

#include "vstgui/lib/cdrawcontext.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI {
namespace Cairo {

class DrawContext : public COffscreenContext
{
public:
    // Draws onto the image surface, which must stay alive as long as the context. With
    // a scale, every coordinate given is in view pixels and lands scale times as far on
    // the surface (a HiDPI window's back buffer).
    explicit DrawContext(cairo_surface_t* surface, double scale = 1.0);
    // A context that owns an image of width × height surface pixels, cleared.
    static std::unique_ptr<DrawContext> makeImage(int width, int height, double scale);
    ~DrawContext() override;

    void drawRect(const CRect& r, CDrawStyle style) override;
    void drawEllipse(const CRect& r, CDrawStyle style) override;
    void drawLine(const CPoint& from, const CPoint& to) override;
    void drawBitmap(const CBitmap& bitmap, const CRect& r, const CPoint& bitmapOffset = {},
                    double alpha = 1.0) override;

    std::vector<std::uint32_t> getPixels() override;
    int getPixelWidth() const override;
    int getPixelHeight() const override;
    bool savePNG(const std::string& path, std::string& error) override;

    cairo_t* getCairo() const { return cr; }
    // Makes the colour cairo's source.
    void setSource(const CColor& c);

protected:
    void applyClip(const CRect& clip) override;

private:
    cairo_surface_t* surface;
    cairo_t* cr;
    bool ownsSurface = false;
};

} // namespace Cairo
} // namespace VSTGUI
