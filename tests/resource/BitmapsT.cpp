// The editor's bitmaps as built into the bundle: the header fields the view layer
// relies on (size, frames, RGB with or without a colour key), and the artwork
// details whose mistakes a musician would see: pointer angles, scale marks, wave
// order.
#include "PngFile.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

using zttest::PngFile;
using zttest::Rgb;

namespace {

// The checks read PNG files from the resources directory through load and look at header fields or
// single pixels. Strips hold their frames one above the other, so row y of frame f is at f *
// frameHeight + y in the picture. The first test takes sizes and keys from a table; the art tests
// repeat the sizes as constants and assert the height before they touch a pixel.
const std::string kResources = ZT_RESOURCES_DIR;
constexpr Rgb kWhite{255, 255, 255};

PngFile load(const std::string& file)
{
    const std::optional<PngFile> png = zttest::readPng(kResources + "/" + file);
    // A function that returns a value can't use a fatal assertion, so the failure is recorded and
    // a default PngFile returned; callers check the height before reading pixels.
    if (!png)
        ADD_FAILURE() << "cannot read " << file;
    return png.value_or(PngFile{});
}

struct BitmapCase
{
    const char* file;
    int width;
    int frameHeight;
    int frames;
    std::optional<Rgb> key;
};

void PrintTo(const BitmapCase& c, std::ostream* os)
{
    *os << c.file;
}

class Bitmap : public ::testing::TestWithParam<BitmapCase>
{
};

TEST_P(Bitmap, HasTheSizeFrameCountAndKeyTheLayoutExpects)
{
    const BitmapCase& c = GetParam();
    const PngFile png = load(c.file);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.width, c.width);
    // Guards the two divisions below. The remainder is checked because the quotient alone would
    // hide a cut-off extra frame: 3830 rows of 42-row frames still give 91.
    ASSERT_GT(c.frameHeight, 0);
    EXPECT_EQ(png.height % c.frameHeight, 0);
    EXPECT_EQ(png.height / c.frameHeight, c.frames);
    ASSERT_EQ(png.key.has_value(), c.key.has_value());
    if (c.key)
    {
        EXPECT_EQ(*png.key, *c.key);
    }
}

// The knob strips are 42 * 91 = 3822 rows high: 91 frames, 3 degrees apart, cover the 270 degrees
// from lower left to lower right.
INSTANTIATE_TEST_SUITE_P(Resources, Bitmap,
                         ::testing::Values(BitmapCase{"background.png", 560, 580, 1, std::nullopt},
                                           BitmapCase{"groupframe.png", 125, 125, 1, std::nullopt},
                                           BitmapCase{"yellowKnob.png", 42, 42, 91, kWhite},
                                           BitmapCase{"orangeKnob.png", 42, 42, 91, kWhite},
                                           BitmapCase{"silverKnob.png", 42, 42, 91, kWhite},
                                           BitmapCase{"onoff.png", 15, 15, 2, std::nullopt},
                                           BitmapCase{"radio.png", 15, 15, 2, kWhite},
                                           BitmapCase{"waves.png", 24, 24, 5, std::nullopt},
                                           BitmapCase{"vuOn.png", 10, 530, 1, std::nullopt},
                                           BitmapCase{"vuOff.png", 10, 530, 1, std::nullopt}));

// --- Knobs ---------------------------------------------------------------

struct PointerCase
{
    int frame;
    double degreesFromUp; // clockwise
};

void PrintTo(const PointerCase& c, std::ostream* os)
{
    *os << "frame " << c.frame << " at " << c.degreesFromUp << " degrees";
}

class KnobPointer : public ::testing::TestWithParam<PointerCase>
{
};

// Along the pointer, halfway out, the face is black; the opposite way it is not.
TEST_P(KnobPointer, PointsThreeDegreesPerFrameClockwiseFromLowerLeft)
{
    const PointerCase& c = GetParam();
    for (const char* file : {"yellowKnob.png", "orangeKnob.png", "silverKnob.png"})
    {
        SCOPED_TRACE(file);
        const PngFile png = load(file);
        ASSERT_EQ(png.height, 42 * 91);
        const double a = c.degreesFromUp * 3.14159265358979 / 180.0;
        // The darkest of the pixels around a point on the line, so that the test does
        // not depend on how anti-aliasing splits a thin line between pixels.
        const auto darkest = [&](double radius) {
            // Rows grow downwards, so the cosine is subtracted and 0 degrees points up. For frame
            // 45 (a = 0) and radius 7 this gives column 21, row 14, and the loops look at columns
            // 20 to 22 and rows 13 to 15. A negative radius lands opposite.
            const double px = 21.0 + radius * std::sin(a);
            const double py = 21.0 - radius * std::cos(a);
            int least = 255;
            for (int y = static_cast<int>(py) - 1; y <= static_cast<int>(py) + 1; ++y)
                for (int x = static_cast<int>(px) - 1; x <= static_cast<int>(px) + 1; ++x)
                    least = std::min(least, png.at(x, c.frame * 42 + y).luminance());
            return least;
        };
        EXPECT_LT(darkest(7.0), 40);
        // Even the darkest of the nine pixels must be fairly bright, so a line drawn right across
        // the face fails.
        EXPECT_GT(darkest(-7.0), 90);
    }
}

// Each angle is 3 * frame - 135: frame 60 gives 45 degrees.
INSTANTIATE_TEST_SUITE_P(Resources, KnobPointer,
                         ::testing::Values(PointerCase{0, -135}, PointerCase{15, -90},
                                           PointerCase{30, -45}, PointerCase{45, 0},
                                           PointerCase{60, 45}, PointerCase{75, 90},
                                           PointerCase{90, 135}));

// The corners show the group behind the knob; the knob itself has no holes.
TEST(KnobArt, IsKeyedOutsideTheRingAndSolidInside)
{
    for (const char* file : {"yellowKnob.png", "orangeKnob.png", "silverKnob.png"})
    {
        SCOPED_TRACE(file);
        const PngFile png = load(file);
        ASSERT_EQ(png.height, 42 * 91);
        for (int frame = 0; frame < 91; ++frame)
        {
            const int top = frame * 42;
            EXPECT_EQ(png.at(0, top), kWhite) << "frame " << frame;
            EXPECT_EQ(png.at(41, top), kWhite) << "frame " << frame;
            EXPECT_EQ(png.at(0, top + 41), kWhite) << "frame " << frame;
            for (int y = 0; y < 42; ++y)
                for (int x = 0; x < 42; ++x)
                {
                    // Distance from the pixel's centre to the middle of the frame. White is the
                    // colour key, so a white pixel within 16 of the middle would let the
                    // background show through.
                    if (std::hypot(x + 0.5 - 21, y + 0.5 - 21) < 16.0)
                    {
                        ASSERT_NE(png.at(x, top + y), kWhite)
                            << "hole at " << x << "," << y << " of frame " << frame;
                    }
                }
        }
    }
}

TEST(SwitchArt, OffIsGreyAndOnIsLit)
{
    const PngFile onoff = load("onoff.png");
    const PngFile radio = load("radio.png");
    ASSERT_EQ(onoff.height, 30);
    ASSERT_EQ(radio.height, 30);
    // The second frame starts at row 15, so row 22 is the same spot, row 7, in the lit picture.
    const Rgb offSquare = onoff.at(7, 7), onSquare = onoff.at(7, 22);
    EXPECT_LT(std::abs(offSquare.r - offSquare.b), 12) << "off is grey";
    EXPECT_GT(onSquare.r, 200) << "on is yellow";
    EXPECT_GT(onSquare.g, 150) << "on is yellow";
    EXPECT_LT(onSquare.b, 100) << "on is yellow";
    // The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(onoff.at(0, 0), (Rgb{0, 0, 0})) << "black border";
    EXPECT_EQ(onoff.at(14, 29), (Rgb{0, 0, 0})) << "black border";

    const Rgb offLamp = radio.at(8, 9), onLamp = radio.at(8, 24);
    EXPECT_LT(std::abs(offLamp.r - offLamp.b), 12) << "off is grey";
    EXPECT_GT(onLamp.b, onLamp.r + 80) << "on is blue";
    EXPECT_EQ(radio.at(0, 0), kWhite) << "keyed corner";
    EXPECT_EQ(radio.at(14, 15), kWhite) << "keyed corner";
}

// --- Meters --------------------------------------------------------------

constexpr int kScaleRows[] = {69, 128, 180, 226, 346, 414};

bool isScaleRow(int row)
{
    for (int r : kScaleRows)
        if (row >= r && row <= r + 9) // the line and its label
            return true;
    return false;
}

TEST(MeterArt, BothMetersCarryTheDecibelScale)
{
    for (const char* file : {"vuOn.png", "vuOff.png"})
    {
        SCOPED_TRACE(file);
        const PngFile png = load(file);
        ASSERT_EQ(png.height, 530);
        for (int row : kScaleRows)
        {
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(png.at(x, row), (Rgb{0, 0, 0})) << "line at row " << row;
            // Counts dark pixels among the 80 in rows row + 2 to row + 9; three show that a label
            // is there without fixing its shape.
            int dark = 0; // the label just below
            for (int y = row + 2; y < row + 10; ++y)
                for (int x = 0; x < 10; ++x)
                    dark += png.at(x, y).luminance() < 80;
            EXPECT_GE(dark, 3) << "label under row " << row;
            EXPECT_NE(png.at(0, row - 1), (Rgb{0, 0, 0})) << "line is one row thick";
        }
    }
}

TEST(MeterArt, LitMeterIsRedAboveZeroDecibelsAndYellowBelow)
{
    const PngFile png = load("vuOn.png");
    ASSERT_EQ(png.height, 530);
    for (int y = 0; y < 530; ++y)
    {
        if (isScaleRow(y) || y % 10 == 9) // marks, and the faint step gaps
            continue;
        const Rgb c = png.at(5, y);
        // Row 69 is the first scale line. With its label skipped, red is checked in rows 0 to 68
        // and yellow from row 79 down.
        if (y < 69)
        {
            EXPECT_TRUE(c.r > 180 && c.g < 80 && c.b < 80) << "row " << y << " not red";
        }
        else
        {
            EXPECT_TRUE(c.r > 200 && c.g > 170 && c.b < 80) << "row " << y << " not yellow";
        }
    }
}

TEST(MeterArt, UnlitMeterIsPlainGrey)
{
    const PngFile png = load("vuOff.png");
    ASSERT_EQ(png.height, 530);
    for (int y = 0; y < 530; ++y)
    {
        // Step gaps are not excused here as they are for the lit meter: outside the marks, every
        // pixel must be one exact grey.
        if (isScaleRow(y))
            continue;
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(png.at(x, y), (Rgb{178, 178, 178})) << x << "," << y;
    }
}

// --- Waves ---------------------------------------------------------------

// Darkness-weighted mean row of the stroke in one column of a 24 x 24 frame.
double strokeRow(const PngFile& png, int frame, int column)
{
    double weight = 0, sum = 0;
    // The top and bottom two rows are left out so that the frame's edge can't count as stroke.
    for (int y = 2; y < 22; ++y)
    {
        // Pixels of luminance 100 or more weigh nothing, so a bright plate doesn't pull the mean.
        // Black at row 6 and luminance 50 at row 7 give (100 * 6.5 + 50 * 7.5) / 150 = 6.83.
        const double dark = std::max(0, 100 - png.at(column, frame * 24 + y).luminance());
        weight += dark;
        sum += dark * (y + 0.5);
    }
    return weight > 0 ? sum / weight : -1;
}

// Number of dark pixels in one column, whether or not they touch. A vertical edge fills much of
// its column, while a sloping stroke crosses it in a few pixels.
int strokeRun(const PngFile& png, int frame, int column)
{
    int run = 0;
    for (int y = 2; y < 22; ++y)
        run += png.at(column, frame * 24 + y).luminance() < 60;
    return run;
}

TEST(WaveArt, SymbolsComeInWaveTypeOrder)
{
    const PngFile png = load("waves.png");
    ASSERT_EQ(png.height, 120);
    // The values double as frame numbers, 0 to 4 from the top of the strip.
    enum
    {
        Sine,
        Ascending,
        Descending,
        Triangle,
        Square
    };
    // Sine, triangle and square start with a crest and end with a trough.
    for (int f : {Sine, Triangle, Square})
    {
        SCOPED_TRACE(f);
        // A smaller row is higher up: with the frame's middle at 12, the stroke must lie above row
        // 9 at column 8 and, in the next check, below row 15 at column 15.
        EXPECT_LT(strokeRow(png, f, 8), 9.0);
        EXPECT_GT(strokeRow(png, f, 15), 15.0);
    }
    // The sawtooths ramp one way and drop the other.
    EXPECT_GT(strokeRow(png, Ascending, 6), strokeRow(png, Ascending, 10) + 3);
    // The stroke is more than 3 rows higher at column 6 than at column 10, so this ramp falls to
    // the right.
    EXPECT_LT(strokeRow(png, Descending, 6), strokeRow(png, Descending, 10) - 3);
    // Only the square and the sawtooths have vertical edges.
    EXPECT_GE(strokeRun(png, Square, 12), 10);
    EXPECT_GE(strokeRun(png, Ascending, 12), 10);
    EXPECT_GE(strokeRun(png, Descending, 12), 10);
    for (int x = 5; x < 19; ++x)
    {
        // The limit of 8 leaves room for a thick slanting stroke, yet stays under the 10 that
        // marks an edge.
        EXPECT_LT(strokeRun(png, Sine, x), 8) << "column " << x;
        EXPECT_LT(strokeRun(png, Triangle, x), 8) << "column " << x;
    }
    // Black on yellow.
    const Rgb plate = png.at(20, 4);
    EXPECT_TRUE(plate.r > 200 && plate.g > 170 && plate.b < 120);
}

} // namespace
