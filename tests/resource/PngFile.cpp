#include "PngFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace zttest {

namespace {

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// libpng reports errors by longjmp into this frame; the objects it could skip are
// created before setjmp and released by the caller.
bool readInto(std::FILE* file, PngFile& out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    out.colourType = png_get_color_type(png, info);
    out.bitDepth = png_get_bit_depth(png, info);
    png_color_16p trans = nullptr;
    if (png_get_tRNS(png, info, nullptr, nullptr, &trans) && trans &&
        out.colourType == PNG_COLOR_TYPE_RGB)
        out.key = Rgb{trans->red, trans->green, trans->blue};
    if (out.colourType == PNG_COLOR_TYPE_RGB && out.bitDepth == 8)
    {
        out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
        for (int y = 0; y < out.height; ++y)
            png_read_row(png, &out.rgb[static_cast<std::size_t>(y) * out.width * 3], nullptr);
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

std::optional<PngFile> readPng(const std::string& path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    PngFile out;
    if (!file || !readInto(file.get(), out))
        return std::nullopt;
    return out;
}

} // namespace zttest
