// Reads a PNG the way an image loader sees it: header fields as stored, pixels as
// 8-bit RGB, the tRNS colour key if any, and the alpha channel of an RGBA image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zttest {

struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
    int luminance() const { return (r * 3 + g * 6 + b) / 10; }
};

struct PngFile
{
    int width = 0;
    int height = 0;
    int colourType = -1; // PNG_COLOR_TYPE_*
    int bitDepth = 0;
    std::optional<Rgb> key;        // the tRNS colour of an RGB image
    std::vector<std::uint8_t> rgb;   // filled only for 8-bit RGB and RGBA images
    std::vector<std::uint8_t> alpha; // filled only for 8-bit RGBA images

    Rgb at(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    int alphaAt(int x, int y) const { return alpha[static_cast<std::size_t>(y) * width + x]; }
};

// Empty optional when the file is missing or not a readable PNG.
std::optional<PngFile> readPng(const std::string& path);
// The same for a PNG held in memory (an image inside another file).
std::optional<PngFile> readPng(const std::vector<std::uint8_t>& bytes);

} // namespace zttest
