/*
 * Decodes PNG bytes already in memory by letting cairo pull them through a read callback, and
 * keeps the decoded surface until the bitmap is destroyed.
 */
#include "vstgui/platform/linux/cairobitmap.h"

#include <cairo.h>

#include <cstring>

namespace VSTGUI {
namespace Cairo {

namespace {

struct Reader
{
    const std::vector<std::uint8_t>& bytes;
    std::size_t position = 0;
};

cairo_status_t readFromMemory(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<Reader*>(closure);
    // position never passes the size, so the subtraction cannot wrap. A request for more than is
    // left fails whole, and a truncated PNG therefore ends in an error.
    if (reader->bytes.size() - reader->position < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes.data() + reader->position, length);
    reader->position += length;
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::unique_ptr<Bitmap> Bitmap::fromPNG(const std::vector<std::uint8_t>& png, std::string& error)
{
    Reader reader{png};
    cairo_surface_t* loaded = cairo_image_surface_create_from_png_stream(readFromMemory, &reader);
    // cairo hands back a surface object even on failure, so success shows only in its status, and
    // the failed surface needs destroying too.
    if (const cairo_status_t status = cairo_surface_status(loaded); status != CAIRO_STATUS_SUCCESS)
    {
        error = std::string("not a readable PNG image (") + cairo_status_to_string(status) + ")";
        cairo_surface_destroy(loaded);
        return nullptr;
    }
    return std::unique_ptr<Bitmap>(new Bitmap(loaded));
}

Bitmap::~Bitmap()
{
    cairo_surface_destroy(surface);
}

CPoint Bitmap::getSize() const
{
    return CPoint(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
}

} // namespace Cairo
} // namespace VSTGUI
