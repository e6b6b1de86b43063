// Pictures of zthost's editor window, to hold other ways of showing the editor to.
#pragma once

#include <cairo.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// A screenshot of zthost's editor window at a scale (ZTHOST and ZT_BUNDLE_DIR name the
// program and the bundle); null when zthost fails.
inline cairo_surface_t* zthostEditorScreenshot(double scale)
{
    const std::string png = "/tmp/zt-editor-shot-" + std::to_string(getpid()) + ".png";
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(ZTHOST) + " editor '" +
                                ZT_BUNDLE_DIR + "' --seconds 0.5 --scale " + std::to_string(scale) +
                                " --screenshot '" + png + "' > /dev/null";
    if (std::system(command.c_str()) != 0)
        return nullptr;
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    std::remove(png.c_str());
    return image;
}

// One 8-bit channel (shift 0, 8 or 16) of a pixel of an ARGB32 image.
inline int channel(cairo_surface_t* image, int x, int y, int shift)
{
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
    return static_cast<int>((p >> shift) & 0xFF);
}
