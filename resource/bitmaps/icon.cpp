// The folder icon of the Windows bundle. Explorer reads it through the bundle's
// desktop.ini; hosts never look at it. An ICO file is a directory of images: a 6-byte
// header, a 16-byte entry per image, then the images. Since Vista an image may be a
// whole PNG file, which keeps the alpha channel the knob's soft shadow needs.
#include "artwork.h"

#include <iterator>
#include <stdexcept>
#include <string>

namespace ztart {

namespace {

// The knob turned a little past the middle, so the pointer reads as a pointer even at
// 16 pixels.
constexpr int kIconKnobFrame = 60;

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Cairo writes an ARGB32 surface as an 8-bit RGBA PNG, the form ICO entries take.
std::vector<std::uint8_t> knobPng(int size)
{
    Canvas art(size, size);
    cairo_t* cr = art.cr.get();
    const double scale = static_cast<double>(size) / kKnobSize;
    cairo_scale(cr, scale, scale);
    drawKnob(cr, KnobFace::Yellow, kIconKnobFrame);
    cairo_surface_flush(art.surface.get());
    std::vector<std::uint8_t> png;
    if (cairo_surface_write_to_png_stream(art.surface.get(), appendBytes, &png) !=
        CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot encode the icon's " + std::to_string(size) + " px image");
    return png;
}

void put16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xffu));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xffu));
}

void put32(std::vector<std::uint8_t>& out, std::size_t value)
{
    put16(out, static_cast<unsigned>(value & 0xffffu));
    put16(out, static_cast<unsigned>((value >> 16) & 0xffffu));
}

} // namespace

std::vector<std::uint8_t> makeFolderIcon()
{
    constexpr std::size_t kHeaderSize = 6;
    constexpr std::size_t kEntrySize = 16;
    constexpr std::size_t kCount = std::size(kIconSizes);

    std::vector<std::vector<std::uint8_t>> images;
    for (int size : kIconSizes)
        images.push_back(knobPng(size));

    std::vector<std::uint8_t> ico;
    put16(ico, 0); // reserved
    put16(ico, 1); // 1: icon (2 would be a cursor)
    put16(ico, kCount);
    std::size_t offset = kHeaderSize + kEntrySize * kCount;
    for (std::size_t i = 0; i < kCount; ++i)
    {
        // Width and height are one byte each: 256 is written as 0.
        const auto side = static_cast<std::uint8_t>(kIconSizes[i] % 256);
        ico.push_back(side);
        ico.push_back(side);
        ico.push_back(0); // no palette
        ico.push_back(0); // reserved
        put16(ico, 1);    // colour planes
        put16(ico, 32);   // bits per pixel
        put32(ico, images[i].size());
        put32(ico, offset);
        offset += images[i].size();
    }
    for (const auto& image : images)
        ico.insert(ico.end(), image.begin(), image.end());
    return ico;
}

} // namespace ztart
