#include "vstgui/lib/cbitmap.h"

#include <cairo.h>

namespace VSTGUI {

CBitmap::CBitmap(const std::string& path)
{
    cairo_surface_t* loaded = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(loaded) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(loaded);
        return;
    }
    surface = loaded;
    size = CPoint(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
}

CBitmap::~CBitmap()
{
    if (surface)
        cairo_surface_destroy(surface);
}

} // namespace VSTGUI
