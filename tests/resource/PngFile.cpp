#include "PngFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zttest {

namespace {

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct MemoryReader
{
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
};

void readFromMemory(png_structp png, png_bytep data, png_size_t length)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->bytes.size() - reader->at)
        png_error(png, "truncated PNG");
    std::memcpy(data, reader->bytes.data() + reader->at, length);
    reader->at += length;
}

// The source is a FILE* or, without one, a MemoryReader. libpng reports errors by
// longjmp into this frame; the objects it could skip are created before setjmp.
bool readInto(std::FILE* file, MemoryReader* memory, PngFile& out)
{
    std::vector<std::uint8_t> row; // an RGBA row, split into out's RGB and alpha
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    if (file)
        png_init_io(png, file);
    else
        png_set_read_fn(png, memory, readFromMemory);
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
    else if (out.colourType == PNG_COLOR_TYPE_RGB_ALPHA && out.bitDepth == 8)
    {
        const std::size_t pixels = static_cast<std::size_t>(out.width) * out.height;
        row.resize(static_cast<std::size_t>(out.width) * 4);
        out.rgb.reserve(pixels * 3);
        out.alpha.reserve(pixels);
        for (int y = 0; y < out.height; ++y)
        {
            png_read_row(png, row.data(), nullptr);
            for (std::size_t x = 0; x < row.size(); x += 4)
            {
                out.rgb.insert(out.rgb.end(), row.begin() + x, row.begin() + x + 3);
                out.alpha.push_back(row[x + 3]);
            }
        }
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
    if (!file || !readInto(file.get(), nullptr, out))
        return std::nullopt;
    return out;
}

std::optional<PngFile> readPng(const std::vector<std::uint8_t>& bytes)
{
    MemoryReader memory{bytes};
    PngFile out;
    if (!readInto(nullptr, &memory, out))
        return std::nullopt;
    return out;
}

} // namespace zttest
