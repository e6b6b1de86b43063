#include "pngfile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace ztart {

namespace {

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// libpng reports errors by longjmp; this frame holds only trivially destructible
// objects created after setjmp, so jumping back into it is well defined.
bool writeRows(std::FILE* file, const RgbImage& image)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (image.key)
    {
        png_color_16 key{};
        key.red = image.key->r;
        key.green = image.key->g;
        key.blue = image.key->b;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    static_assert(sizeof(Rgb) == 3, "an Rgb row must be a PNG RGB row");
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(
                               &image.pixels[static_cast<std::size_t>(y * image.width)]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void writePng(const std::string& path, const RgbImage& image)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file || !writeRows(file.get(), image) || std::fflush(file.get()) != 0)
        throw std::runtime_error("cannot write " + path);
}

} // namespace ztart
