// The bundle draws its editor with Pango, Cairo and Fontconfig, which keep caches for the
// life of the process. Referenced here, the libraries are loaded with the program and stay
// when the bundle is unloaded, so that the leak checker can still name and excuse them.
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

[[gnu::used]] extern const void* const kDrawingLibrariesKeptLoaded[] = {
    reinterpret_cast<const void*>(&pango_cairo_font_map_get_default),
    reinterpret_cast<const void*>(&FcInit),
};
