// The Windows bundle folder's icon (PlugIn.ico) as Explorer reads it: an ICO directory
// whose entries point at whole PNG images of the sizes they declare, each with an alpha
// channel so that the knob sits on the folder view without a square around it.
#include "PngFile.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

unsigned le16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b.at(at) | (b.at(at + 1) << 8);
}

std::size_t le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return le16(b, at) | (static_cast<std::size_t>(le16(b, at + 2)) << 16);
}

TEST(FolderIcon, IsAnIconDirectoryOfRgbaPngsOfTheDeclaredSizes)
{
    const std::vector<std::uint8_t> ico = readFile(ZT_FOLDER_ICON);
    ASSERT_GE(ico.size(), 6u) << ZT_FOLDER_ICON;
    EXPECT_EQ(le16(ico, 0), 0u);
    EXPECT_EQ(le16(ico, 2), 1u) << "an icon, not a cursor";
    const int expectedSizes[] = {16, 32, 48, 256};
    ASSERT_EQ(le16(ico, 4), std::size(expectedSizes));

    // The images follow the directory back to back, up to the end of the file.
    std::size_t next = 6 + 16 * std::size(expectedSizes);
    for (std::size_t i = 0; i < std::size(expectedSizes); ++i)
    {
        const int side = expectedSizes[i];
        SCOPED_TRACE(std::to_string(side) + " px");
        const std::size_t entry = 6 + 16 * i;
        // One byte per side: 256 is stored as 0.
        EXPECT_EQ(ico.at(entry), side % 256);
        EXPECT_EQ(ico.at(entry + 1), side % 256);
        EXPECT_EQ(le16(ico, entry + 4), 1u) << "planes";
        EXPECT_EQ(le16(ico, entry + 6), 32u) << "bits per pixel";
        const std::size_t length = le32(ico, entry + 8);
        const std::size_t offset = le32(ico, entry + 12);
        ASSERT_EQ(offset, next);
        ASSERT_LE(offset + length, ico.size());
        next = offset + length;

        const auto png = zttest::readPng(std::vector<std::uint8_t>(
            ico.begin() + static_cast<std::ptrdiff_t>(offset),
            ico.begin() + static_cast<std::ptrdiff_t>(offset + length)));
        ASSERT_TRUE(png.has_value()) << "not a PNG";
        EXPECT_EQ(png->width, side);
        EXPECT_EQ(png->height, side);
        ASSERT_EQ(png->colourType, PNG_COLOR_TYPE_RGB_ALPHA);
        ASSERT_EQ(png->bitDepth, 8);
        // A round knob: clear corners, a solid middle.
        EXPECT_EQ(png->alphaAt(0, 0), 0);
        EXPECT_EQ(png->alphaAt(side - 1, 0), 0);
        EXPECT_EQ(png->alphaAt(0, side - 1), 0);
        EXPECT_EQ(png->alphaAt(side / 2, side / 2), 255);
    }
    EXPECT_EQ(next, ico.size());
}

} // namespace
