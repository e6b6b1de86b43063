// A PNG decoded by cairo (through libpng) into an ARGB32 image surface.
#pragma once

#include "vstgui/lib/platform/iplatformbitmap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI {
namespace Cairo {

class Bitmap : public IPlatformBitmap
{
public:
    // Null, with the reason in error, when the bytes are no PNG cairo can read.
    static std::unique_ptr<Bitmap> fromPNG(const std::vector<std::uint8_t>& png,
                                           std::string& error);
    ~Bitmap() override;

    CPoint getSize() const override;
    cairo_surface_t* getSurface() const { return surface; }

private:
    explicit Bitmap(cairo_surface_t* s) : surface(s) {}
    cairo_surface_t* surface;
};

} // namespace Cairo
} // namespace VSTGUI
