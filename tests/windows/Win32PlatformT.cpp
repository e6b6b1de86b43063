// The Windows platform of the drawing layer on its own: key messages as key codes,
// XmlLite reading, resources and files, PNG decoding with colour keys (wine's decoder
// applies them itself, Windows' may not: the key is also read from the file), placement
// of off-screen drawing, text, the clipboard and timers. Linked into the test, so
// "resources" are the test program's (it has none).
#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/platform/iplatformfactory.h"
#include "vstgui/platform/win32/d2dbitmap.h"
#include "vstgui/platform/win32/win32clipboard.h"
#include "vstgui/platform/win32/win32keys.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace VSTGUI;

// Drives the platform layer directly through gtest cases, with no editor or audio running. The
// tests either call the Win32 helpers by name or go through getPlatformFactory(), and several are
// tables whose rows run in a loop under SCOPED_TRACE, so a failure names its row. An ASSERT that
// fails leaves the whole test, so the rows after it are not run. Small helpers build the input,
// such as PNG files made byte by byte, or turn the output into something easy to compare, such as
// a line of events or a picture of characters. The tests share nothing but this folder path, so
// they can run in any order.
const std::string kResources = ZT_NATIVE_RESOURCES_DIR;

// A file that cannot be opened gives an empty vector and no error, so a caller that relies on the
// content has to check for that itself.
std::vector<std::uint8_t> fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The iterators do not convert to bytes, so the braces select the vector's range constructor
    // and not a list of two elements.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A Windows path (as the UI description's loader gets one) of a file of the build.
std::string windowsPath(const std::string& unixPath)
{
    // Wine maps drive Z: to the Unix root by default, so "/build/radio.png" becomes
    // "Z:/build/radio.png".
    return "Z:" + unixPath;
}

// The columns before "reported" are the input, the rest the expected result. The last three count
// only for rows that report a key.
TEST(Win32Keys, MessagesBecomeTheKeyCodesTheX11WindowGives)
{
    constexpr unsigned char kNone = 0;
    constexpr unsigned char kCtrl = MODIFIER_COMMAND;
    constexpr unsigned char kShift = MODIFIER_SHIFT;
    // Windows reports AltGr as Ctrl and Alt held together, so this combination must not be taken
    // for a Ctrl shortcut.
    constexpr unsigned char kAltGr = MODIFIER_COMMAND | MODIFIER_ALTERNATE;
    // Bit 24 of lParam marks an extended key. Both Enter keys send VK_RETURN, and only this bit
    // tells the keypad's from the main one.
    constexpr LPARAM kExtended = 1 << 24;
    struct Case
    {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        // The modifiers are passed in and not read from the keyboard, which lets a row describe
        // any combination without keys being pressed.
        unsigned char held;
        bool reported;
        int32_t character;
        unsigned char virt;
        unsigned char modifier;
    };
    // A key press must be reported once, although Windows may send both WM_KEYDOWN and WM_CHAR for
    // it. Plain text is taken from WM_CHAR, so the letter's WM_KEYDOWN gives nothing. Shortcuts
    // and keys such as Return are taken from WM_KEYDOWN, so their WM_CHAR gives nothing: Ctrl+V
    // arrives there as 0x16, V being the 22nd letter. Shift decides the case of a shortcut's
    // letter: Ctrl+C gives 'c', Ctrl+Shift+A gives 'A'. AltGr text drops its modifiers, or '@'
    // would look like a shortcut.
    const Case cases[] = {
        {"Return", WM_KEYDOWN, VK_RETURN, 1, kNone, true, 0, VKEY_RETURN, kNone},
        {"keypad Enter", WM_KEYDOWN, VK_RETURN, 1 | kExtended, kNone, true, 0, VKEY_ENTER, kNone},
        {"Escape released", WM_KEYUP, VK_ESCAPE, 1, kNone, true, 0, VKEY_ESCAPE, kNone},
        {"Shift+Tab", WM_KEYDOWN, VK_TAB, 1, kShift, true, 0, VKEY_TAB, kShift},
        {"Backspace", WM_KEYDOWN, VK_BACK, 1, kNone, true, 0, VKEY_BACK, kNone},
        {"Delete", WM_KEYDOWN, VK_DELETE, 1, kNone, true, 0, VKEY_DELETE, kNone},
        {"Home", WM_KEYDOWN, VK_HOME, 1, kNone, true, 0, VKEY_HOME, kNone},
        {"arrow", WM_KEYDOWN, VK_LEFT, 1, kNone, true, 0, VKEY_LEFT, kNone},
        {"a letter's key: its text comes as WM_CHAR", WM_KEYDOWN, 'A', 1, kNone, false, 0, 0, 0},
        {"text", WM_CHAR, 'a', 1, kNone, true, 'a', 0, kNone},
        {"shifted text", WM_CHAR, 'A', 1, kShift, true, 'A', 0, kShift},
        {"space", WM_CHAR, ' ', 1, kNone, true, ' ', 0, kNone},
        {"non-ASCII", WM_CHAR, 0x00DF, 1, kNone, true, 0xDF, 0, kNone},
        {"Ctrl+C", WM_KEYDOWN, 'C', 1, kCtrl, true, 'c', 0, kCtrl},
        {"Ctrl+V's control character", WM_CHAR, 0x16, 1, kCtrl, false, 0, 0, 0},
        {"Ctrl+Shift+A", WM_KEYDOWN, 'A', 1, kCtrl | kShift, true, 'A', 0, kCtrl | kShift},
        {"Ctrl+1", WM_KEYDOWN, '1', 1, kCtrl, true, '1', 0, kCtrl},
        {"Return's character", WM_CHAR, '\r', 1, kNone, false, 0, 0, 0},
        {"Backspace's character", WM_CHAR, '\b', 1, kNone, false, 0, 0, 0},
        {"AltGr+Q's key", WM_KEYDOWN, 'Q', 1, kAltGr, false, 0, 0, 0},
        {"AltGr text is plain text", WM_CHAR, '@', 1, kAltGr, true, '@', 0, kNone},
        {"a mouse message", WM_MOUSEMOVE, 0, 0, kNone, false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A translator remembers the first half of a surrogate pair between calls, so each row
        // gets its own.
        Win32::KeyTranslator keys;
        const std::optional<VstKeyCode> key = keys.translate(c.message, c.wParam, c.lParam, c.held);
        ASSERT_EQ(key.has_value(), c.reported);
        if (!key)
            continue;
        EXPECT_EQ(key->character, c.character);
        EXPECT_EQ(key->virt, c.virt);
        EXPECT_EQ(key->modifier, c.modifier);
    }
}

// Characters above 0xFFFF arrive as two WM_CHAR messages, so both must go to the same translator.
// The first yields nothing and the second completes the pair: 0x10000 + (0xD83D - 0xD800) * 0x400
// + (0xDE00 - 0xDC00) = 0x1F600. The pair is then used up, which is why repeating the second half
// gives nothing.
TEST(Win32Keys, SurrogatePairsBecomeOneCharacter)
{
    Win32::KeyTranslator keys;
    EXPECT_FALSE(keys.translate(WM_CHAR, 0xD83D, 1, 0));
    const std::optional<VstKeyCode> key = keys.translate(WM_CHAR, 0xDE00, 1, 0);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->character, 0x1F600);
    // A lone second half is dropped.
    EXPECT_FALSE(keys.translate(WM_CHAR, 0xDE00, 1, 0));
}

// The reader's reports as one line: "<a x=1>" for a start, "</a>" for an end.
class Recorder : public IXmlContentHandler
{
public:
    std::string events;
    bool startElement(const std::string& name, const Attributes& attributes,
                      std::string& error) override
    {
        // Names and values are written as the parser delivers them, without escaping again, so
        // "&lt;2&gt;" in the document shows up as "<2>".
        events += "<" + name;
        for (const auto& [key, value] : attributes)
            events += " " + key + "=" + value;
        events += ">";
        // This element name lets a document make the handler fail. Returning false has to end the
        // parse, with the handler's reason carried into the parser's own error.
        if (name == "refused")
        {
            error = "refused here";
            return false;
        }
        return true;
    }
    void endElement(const std::string& name) override { events += "</" + name + ">"; }
};

TEST(Win32Xml, ElementsAttributesAndErrorsWithTheirLine)
{
    struct Case
    {
        const char* document;
        bool parsed;
        const char* events; // for a parsed document
        const char* error;  // part of the reason, for one that is not
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a z=\"1\" b=\"&lt;2&gt;\"><c/><d></d></a>",
         true, "<a z=1 b=<2>><c></c><d></d></a>", nullptr},
        {"<a title=\"\xC3\x9F\xE2\x82\xAC\"/>", true, "<a title=\xC3\x9F\xE2\x82\xAC></a>", nullptr},
        {"<a>\n<b>\n</a>", false, nullptr, "line 3"},
        {"<a>\n<refused/>\n</a>", false, nullptr, "refused here (line 2"},
        {"<!DOCTYPE a [<!ENTITY e \"x\">]>\n<a>&e;</a>", false, nullptr, "line 1"},
        {"", false, nullptr, "empty"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.document);
        Recorder recorder;
        std::string error;
        // The terminating zero is left out, so the empty string becomes an empty buffer and
        // reaches the parser as a document of no bytes.
        const std::vector<std::uint8_t> bytes(c.document, c.document + std::strlen(c.document));
        ASSERT_EQ(getPlatformFactory().parseXml(bytes, recorder, error), c.parsed) << error;
        // Each row fills only one of events and error and leaves the other null, so the outcome
        // decides which may be read.
        if (c.parsed)
            EXPECT_EQ(recorder.events, c.events);
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(Win32Resources, FilesByAbsolutePathAndClearReasonsForWhatIsMissing)
{
    const IPlatformFactory& factory = getPlatformFactory();
    std::vector<std::uint8_t> bytes;
    std::string error;

    const std::string png = kResources + "/radio.png";
    ASSERT_TRUE(factory.readResource(windowsPath(png), ResourceType::kPNG, bytes, error)) << error;
    // The plain path is opened here without a drive letter, so it is resolved on the current
    // drive, which must be the one that windowsPath() names.
    EXPECT_EQ(bytes, fileBytes(png));

    struct Case
    {
        std::string name;
        ResourceType type;
        const char* reason;
    };
    // A bare name is looked up among the program's resources and the type appears in the message,
    // while an absolute path is opened as a file. Hence the different reasons for two missing
    // files called nothere.png.
    const Case cases[] = {
        {"nothere.png", ResourceType::kPNG, "no PNG resource 'nothere.png'"},
        {"ztSynth.uidesc", ResourceType::kData, "no DATA resource 'ztSynth.uidesc'"},
        {windowsPath(kResources + "/nothere.png"), ResourceType::kPNG, "cannot open"},
        {"", ResourceType::kData, "no resource name"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this, a message left by the row before could satisfy the check below.
        error.clear();
        EXPECT_FALSE(factory.readResource(c.name, c.type, bytes, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// Declared by hand because windows.h does not have it; ntdll exports it. Starting from 0 it
// computes the CRC-32 that PNG chunks use.
extern "C" DWORD NTAPI RtlComputeCrc32(DWORD initial, const BYTE* data, INT length);

// PNG stores its integers with the high byte first: 3 becomes 00 00 00 03.
void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length counts the data alone, while the CRC covers the type and the data but not the length.
// That is why both are joined in one buffer first. The type must have at least four characters.
void appendChunk(std::vector<std::uint8_t>& png, const char* type,
                 const std::vector<std::uint8_t>& data)
{
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    appendBigEndian(png, RtlComputeCrc32(0, typed.data(), static_cast<INT>(typed.size())));
}

// A PNG of 8-bit samples (colour type 0, grey, or 2, RGB) with a tRNS colour key,
// its rows stored uncompressed.
std::vector<std::uint8_t> keyedPng(int colourType, int width,
                                   const std::vector<std::vector<std::uint8_t>>& rows,
                                   const std::vector<std::uint8_t>& key)
{
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(rows.size()));
    // Bit depth 8 and the colour type, then zeros for the standard compression, the standard
    // filters and no interlacing. The width counts pixels, so an RGB row must hold three times as
    // many bytes.
    header.insert(header.end(), {8, static_cast<std::uint8_t>(colourType), 0, 0, 0});
    appendChunk(png, "IHDR", header);
    // A tRNS sample takes two bytes even at 8 bits per channel, so 255, 0, 255 is stored as 0 255
    // 0 0 0 255. The chunk has to come before IDAT.
    std::vector<std::uint8_t> trns;
    for (std::uint8_t k : key)
        trns.insert(trns.end(), {0, k});
    appendChunk(png, "tRNS", trns);
    std::vector<std::uint8_t> raw;
    for (const auto& row : rows)
    {
        raw.push_back(0); // no filter
        raw.insert(raw.end(), row.begin(), row.end());
    }
    // zlib: one stored deflate block, then the Adler-32 of the data.
    std::vector<std::uint8_t> z = {0x78, 0x01, 0x01};
    // A stored block has a 16-bit length, so the rows with their filter bytes may not exceed 65535
    // bytes in total.
    const auto n = static_cast<std::uint16_t>(raw.size());
    // Deflate wants the length with its low byte first, followed by its complement. Two RGB rows
    // of three pixels make 2 * (1 + 9) = 20 bytes, written as 14 00 EB FF.
    z.insert(z.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                       static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)});
    z.insert(z.end(), raw.begin(), raw.end());
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t byte : raw)
    {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    // Unlike the block length above, the checksum is stored with its high byte first.
    appendBigEndian(z, (b << 16) | a);
    appendChunk(png, "IDAT", z);
    appendChunk(png, "IEND", {});
    return png;
}

TEST(Win32Bitmaps, ColourKeyedPixelsBecomeTransparentAndTheRestStaysOpaque)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> png;
        // A keyed pixel must come out as exactly 0, with its colour gone too, and not merely with
        // an alpha of 0.
        std::vector<std::uint32_t> expected; // 0xAARRGGBB, 3 x 2
    };
    const Case cases[] = {
        {"RGB keyed magenta",
         keyedPng(2, 3, {{255, 0, 255, 255, 0, 0, 255, 0, 255}, {0, 255, 0, 255, 0, 255, 0, 0, 255}},
                  {255, 0, 255}),
         {0, 0xFFFF0000, 0, 0xFF00FF00, 0, 0xFF0000FF}},
        {"grey keyed 128", keyedPng(0, 3, {{128, 0, 128}, {255, 128, 64}}, {128}),
         {0, 0xFF000000, 0, 0xFFFFFFFF, 0, 0xFF404040}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string error;
        std::unique_ptr<IPlatformBitmap> image = getPlatformFactory().createBitmap(c.png, error);
        ASSERT_NE(image, nullptr) << error;
        ASSERT_EQ(image->getSize(), CPoint(3, 2));
        // At scale 1 and the image's own size, one image pixel lands on one context pixel, so the
        // result can be compared exactly.
        std::unique_ptr<COffscreenContext> context =
            getPlatformFactory().createOffscreenContext(CPoint(3, 2), 1.0);
        ASSERT_NE(context, nullptr);
        // CBitmap is reference counted: it takes over the image here and is released with
        // forget(), not delete. The check in between is an EXPECT, so a mismatch still reaches the
        // release.
        CBitmap* bitmap = new CBitmap(std::move(image));
        context->drawBitmap(*bitmap, CRect(0, 0, 3, 2));
        EXPECT_EQ(context->getPixels(), c.expected);
        bitmap->forget();
    }
}

TEST(Win32Bitmaps, TheColourKeyIsReadFromTheFileForDecodersThatIgnoreIt)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> png;
        bool keyed;
        std::uint8_t rgb[3];
    };
    // A grey key is a single sample, which must be repeated in all three channels: 77 gives 77,
    // 77, 77.
    const Case cases[] = {
        {"RGB", keyedPng(2, 1, {{1, 2, 3}}, {10, 20, 30}), true, {10, 20, 30}},
        {"grey", keyedPng(0, 1, {{1}}, {77}), true, {77, 77, 77}},
        {"no tRNS", fileBytes(kResources + "/onoff.png"), false, {}},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a'}, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::uint8_t rgb[3] = {};
        ASSERT_EQ(Win32::pngColourKey(c.png, rgb), c.keyed);
        if (c.keyed)
        {
            EXPECT_TRUE(rgb[0] == c.rgb[0] && rgb[1] == c.rgb[1] && rgb[2] == c.rgb[2]);
        }
    }
}

TEST(Win32Bitmaps, WhatIsNoImageIsRefusedWithAReason)
{
    const std::vector<std::uint8_t> png = fileBytes(kResources + "/radio.png");
    // Shows that the file was really read and is longer than the piece cut from it below.
    ASSERT_GT(png.size(), 40u);
    // The 40 bytes hold the 8-byte signature, the 25-byte IHDR chunk and 7 bytes of what follows.
    // The image's size can thus be read, but there are no pixels to decode.
    for (const std::vector<std::uint8_t>& bytes :
         {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{'n', 'o', 't', 'a', 'p', 'n', 'g'},
          std::vector<std::uint8_t>(png.begin(), png.begin() + 40)})
    {
        std::string error;
        EXPECT_EQ(getPlatformFactory().createBitmap(bytes, error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

// Which of the off-screen image's pixels are not transparent, as a picture of rows
// ('#' drawn, '.' not).
std::vector<std::string> coverage(COffscreenContext& context)
{
    const std::vector<std::uint32_t> pixels = context.getPixels();
    std::vector<std::string> rows;
    for (int y = 0; y < context.getPixelHeight(); ++y)
    {
        std::string row;
        // Any value other than 0 counts as drawn, so even a faint antialiased edge shows up as
        // '#'.
        for (int x = 0; x < context.getPixelWidth(); ++x)
            row += pixels[size_t(y) * context.getPixelWidth() + x] ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(Win32Drawing, RectanglesCoverTheSamePixelsAsOnLinux)
{
    struct Case
    {
        const char* what;
        double scale;
        CRect rect;
        CDrawStyle style;
        CCoord lineWidth;
        std::vector<std::string> covered;
    };
    // Right and bottom edges are exclusive: the filled rectangle from 1, 2 to 4, 4 covers columns
    // 1 to 3 and rows 2 to 3. Frames lie wholly inside their rectangle. At scale 2 the one from 1
    // to 3 spans pixels 2 to 5, and its line of 0.5 is one pixel wide.
    const Case cases[] = {
        {"filled", 1, CRect(1, 2, 4, 4), kDrawFilled, 1,
         {"......", "......", ".###..", ".###..", "......", "......"}},
        {"1-pixel frame inside the rectangle", 1, CRect(1, 1, 5, 5), kDrawStroked, 1,
         {"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"}},
        {"2-pixel frame", 1, CRect(0, 0, 6, 6), kDrawStroked, 2,
         {"######", "######", "##..##", "##..##", "######", "######"}},
        {"half-pixel frame at scale 2", 2, CRect(1, 1, 3, 3), kDrawStroked, 0.5,
         {"......", "......", "..####", "..#..#", "..#..#", "..####"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The size is given in unscaled units, so dividing by the scale keeps every image at 6 x 6
        // pixels.
        std::unique_ptr<COffscreenContext> context =
            getPlatformFactory().createOffscreenContext(CPoint(6 / c.scale, 6 / c.scale), c.scale);
        ASSERT_NE(context, nullptr);
        context->setFillColor(kRedCColor);
        context->setFrameColor(kBlueCColor);
        context->setLineWidth(c.lineWidth);
        context->drawRect(c.rect, c.style);
        EXPECT_EQ(coverage(*context), c.covered);
    }
}

TEST(Win32Drawing, ClipAndOffsetApply)
{
    std::unique_ptr<COffscreenContext> context =
        getPlatformFactory().createOffscreenContext(CPoint(6, 6), 1.0);
    ASSERT_NE(context, nullptr);
    // Must be set before the clip, which is given in the shifted coordinates.
    context->setOffset(CPoint(1, 0));
    context->pushClip(CRect(0, 0, 3, 3)); // (1, 0) to (4, 3) on the image
    context->setFillColor(kGreenCColor);
    // Shifted by the offset, this spans 0, 1 to 7, 6 on the image. The clip leaves columns 1 to 3
    // and rows 1 to 2.
    context->drawRect(CRect(-1, 1, 6, 6), kDrawFilled);
    context->popClip();
    const std::vector<std::string> expected = {"......", ".###..", ".###..",
                                               "......", "......", "......"};
    EXPECT_EQ(coverage(*context), expected);
}

TEST(Win32Drawing, TextIsMeasuredAndDrawnInsideItsRectangle)
{
    std::unique_ptr<COffscreenContext> context =
        getPlatformFactory().createOffscreenContext(CPoint(120, 30), 1.0);
    ASSERT_NE(context, nullptr);
    CFontDesc font;
    font.name = "Arial";
    font.size = 12;
    context->setFont(font);
    const CCoord one = context->getStringWidth("Synth");
    const CCoord two = context->getStringWidth("SynthSynth");
    // The limits are wide because the exact width depends on the font that is found. Doubling the
    // text must double the width to within one unit, which holds however wide the letters are.
    EXPECT_GT(one, 15);
    EXPECT_LT(one, 45);
    EXPECT_NEAR(two, 2 * one, 1.0);
    EXPECT_EQ(context->getStringWidth(""), 0);

    context->setFontColor(kBlackCColor);
    context->drawString("Synth", CRect(10, 5, 110, 25), kLeftText);
    const std::vector<std::string> rows = coverage(*context);
    int inked = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            if (rows[y][x] == '#')
            {
                ++inked;
                // The extra unit on the right leaves room for antialiasing at the edge of the last
                // letter.
                EXPECT_TRUE(x >= 10 && x < 10 + one + 1 && y >= 5 && y < 25)
                    << "ink outside the text's place at " << x << ", " << y;
            }
    EXPECT_GT(inked, 30) << "no text drawn: is a font installed?";
}

TEST(Win32Drawing, ScaledImagesSaveAsPng)
{
    std::unique_ptr<COffscreenContext> context =
        getPlatformFactory().createOffscreenContext(CPoint(20, 10), 1.5);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->getPixelWidth(), 30);
    EXPECT_EQ(context->getPixelHeight(), 15);
    context->setFillColor(kRedCColor);
    context->drawRect(CRect(0, 0, 20, 10), kDrawFilled);
    // The name has a non-ASCII letter to show that the path is taken as UTF-8. The literal is
    // split because the 'd' is a hexadecimal digit and would otherwise join the escape before it.
    const fs::path file = fs::temp_directory_path() / fs::u8path("ztSynth \xC3\xA9" "ditor.png");
    std::string error;
    ASSERT_TRUE(context->savePNG(file.u8string(), error)) << error;
    const std::vector<std::uint8_t> saved = fileBytes(file);
    fs::remove(file);
    std::unique_ptr<IPlatformBitmap> back = getPlatformFactory().createBitmap(saved, error);
    ASSERT_NE(back, nullptr) << error;
    // The file holds pixels, not units: 20 x 10 at scale 1.5 comes back as 30 x 15.
    EXPECT_EQ(back->getSize(), CPoint(30, 15));
    EXPECT_FALSE(context->savePNG(windowsPath("/nonexistent-folder/x.png"), error));
    EXPECT_FALSE(error.empty());
}

TEST(Win32Clipboard, TextGoesThroughUnchanged)
{
    // A message-only window is never shown, yet it can own the clipboard.
    const HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr,
                                       nullptr, nullptr);
    // Covers a character beyond ASCII, a Windows line break and a character that needs a surrogate
    // pair in UTF-16, all of which must survive the way there and back.
    const std::string text = "1,5 \xE2\x82\xAC\r\nzwei \xF0\x9F\x8E\xB9";
    ASSERT_TRUE(Win32::setClipboardText(owner, text));
    std::string back;
    ASSERT_TRUE(Win32::getClipboardText(owner, back));
    EXPECT_EQ(back, text);
    DestroyWindow(owner);
}

class Counter : public IPlatformTimerCallback
{
public:
    int fired = 0;
    void fire() override { ++fired; }
};

// Ticks reach the callback only while this thread dispatches its messages, so a plain Sleep would
// let none through. The short sleep in the loop keeps it from using a whole processor core.
void pumpFor(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(2);
    }
}

TEST(Win32Timer, FiresUntilStoppedAndNeverAfterItIsGone)
{
    // Declared before the timer so that it is destroyed after it, since the timer holds a pointer
    // to it.
    Counter counter;
    auto timer = getPlatformFactory().createTimer(&counter, nullptr);
    ASSERT_TRUE(timer->start(16));
    pumpFor(300);
    // At 16 ms about 18 ticks fit into 300 ms. Asking for only 5 leaves room for a slow or busy
    // machine.
    EXPECT_GE(counter.fired, 5);
    timer->stop();
    const int stopped = counter.fired;
    pumpFor(100);
    EXPECT_EQ(counter.fired, stopped);

    // A tick already queued when the timer goes finds nothing to call.
    ASSERT_TRUE(timer->start(1));
    // Sleeping without dispatching leaves a due tick waiting in the queue, so the timer is
    // destroyed with one pending. The pump afterwards then has something to deliver.
    Sleep(30);
    timer.reset();
    pumpFor(50);
    // Getting this far without a crash is the result; there is no count to compare.
    SUCCEED();
}

} // namespace
