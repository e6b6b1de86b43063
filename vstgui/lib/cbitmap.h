// A PNG image, decoded once into a cairo image surface. A tRNS colour key in the file
// becomes alpha 0, so keyed-out pixels let the background show through.
#pragma once

#include "vstgui/lib/crect.h"

#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI {

class CBitmap : public CBaseObject
{
public:
    // Loads the file; isLoaded() says whether that worked.
    explicit CBitmap(const std::string& path);
    ~CBitmap() override;

    bool isLoaded() const { return surface != nullptr; }
    CPoint getSize() const { return size; }
    CCoord getWidth() const { return size.x; }
    CCoord getHeight() const { return size.y; }
    cairo_surface_t* getSurface() const { return surface; }

private:
    cairo_surface_t* surface = nullptr;
    CPoint size;
};

} // namespace VSTGUI
