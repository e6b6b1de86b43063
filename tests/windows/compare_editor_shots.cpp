// Holds a screenshot of the editor drawn on Windows (Direct2D, DirectWrite) to one drawn
// on Linux (cairo, Pango) of the same parameter values. Built for and run on the build
// machine.
//
//   compare_editor_shots LINUX.png WINDOWS.png LAYOUT.uidesc SCALE [TOLERANCE]
//
// The layout file names the views; their rectangles (scaled) split the picture into:
//   - text views (labels, value fields, menus): two font renderers draw the same text
//     with different glyphs, so each must merely show ink on both sides or on neither
//     (ink: pixels far from the view's own most common colour);
//   - meters: they follow the sound playing live, at whatever moment each shot was taken;
//   - the rest (bitmaps, knobs, switches, frames): no channel may differ by more than
//     TOLERANCE (default 0).
// Prints the counts and exits 0 when the rest matches and every text view agrees.
#include <cairo.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Rect
{
    int left, top, right, bottom; // right and bottom exclusive
    std::string what;
};

enum class Kind
{
    Text,
    Live,
};

const std::map<std::string, Kind> kKinds = {
    {"CTextLabel", Kind::Text}, {"CParamDisplay", Kind::Text}, {"CTextEdit", Kind::Text},
    {"COptionMenu", Kind::Text}, {"CVuMeter", Kind::Live},
};

bool pair(const char* text, double& a, double& b)
{
    return text && std::sscanf(text, "%lf , %lf", &a, &b) == 2;
}

// Walks a view and its children; origins are relative to the parent.
void collect(const tinyxml2::XMLElement* view, double x, double y, double scale,
             std::vector<Rect>& text, std::vector<Rect>& live)
{
    for (const auto* child = view->FirstChildElement("view"); child;
         child = child->NextSiblingElement("view"))
    {
        double ox = 0, oy = 0, w = 0, h = 0;
        pair(child->Attribute("origin"), ox, oy);
        pair(child->Attribute("size"), w, h);
        const char* cls = child->Attribute("class");
        const auto kind = cls ? kKinds.find(cls) : kKinds.end();
        if (kind != kKinds.end())
        {
            const char* tag = child->Attribute("control-tag");
            const char* title = child->Attribute("title");
            Rect r{static_cast<int>(std::floor((x + ox) * scale)),
                   static_cast<int>(std::floor((y + oy) * scale)),
                   static_cast<int>(std::ceil((x + ox + w) * scale)),
                   static_cast<int>(std::ceil((y + oy + h) * scale)),
                   std::string(cls) + " " + (tag ? tag : title ? title : "")};
            (kind->second == Kind::Text ? text : live).push_back(r);
        }
        collect(child, x + ox, y + oy, scale, text, live);
    }
}

class Image
{
public:
    explicit Image(const char* path) : surface(cairo_image_surface_create_from_png(path))
    {
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        {
            std::fprintf(stderr, "cannot read '%s'\n", path);
            std::exit(2);
        }
        cairo_surface_flush(surface);
    }
    ~Image() { cairo_surface_destroy(surface); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    std::uint32_t at(int x, int y) const
    {
        const unsigned char* row =
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    }

private:
    cairo_surface_t* surface;
};

int channelDistance(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                       static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

// Pixels of the rectangle far from its most common colour (the view's background).
int inkIn(const Image& image, const Rect& r)
{
    std::map<std::uint32_t, int> counts;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            ++counts[image.at(x, y)];
    if (counts.empty())
        return 0;
    const std::uint32_t background =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            ink += channelDistance(image.at(x, y), background) > 96;
    return ink;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5 || argc > 6)
    {
        std::fprintf(stderr,
                     "usage: compare_editor_shots LINUX.png WINDOWS.png LAYOUT.uidesc SCALE "
                     "[TOLERANCE]\n");
        return 2;
    }
    const Image linuxShot(argv[1]);
    const Image windowsShot(argv[2]);
    const double scale = std::atof(argv[4]);
    const int tolerance = argc > 5 ? std::atoi(argv[5]) : 0;

    tinyxml2::XMLDocument layout;
    if (layout.LoadFile(argv[3]) != tinyxml2::XML_SUCCESS)
    {
        std::fprintf(stderr, "cannot read '%s'\n", argv[3]);
        return 2;
    }
    const auto* root = layout.FirstChildElement("vstgui-ui-description");
    const auto* editor = root ? root->FirstChildElement("template") : nullptr;
    if (!editor)
    {
        std::fprintf(stderr, "'%s' holds no template\n", argv[3]);
        return 2;
    }
    std::vector<Rect> text;
    std::vector<Rect> live;
    collect(editor, 0, 0, scale, text, live);

    double width = 0, height = 0;
    pair(editor->Attribute("minSize"), width, height);
    const int expectedWidth = static_cast<int>(std::lround(width * scale));
    const int expectedHeight = static_cast<int>(std::lround(height * scale));
    std::printf("sizes: Linux %d x %d, Windows %d x %d, the layout's %d x %d\n", linuxShot.width(),
                linuxShot.height(), windowsShot.width(), windowsShot.height(), expectedWidth, expectedHeight);
    if (linuxShot.width() != expectedWidth || linuxShot.height() != expectedHeight ||
        windowsShot.width() != expectedWidth || windowsShot.height() != expectedHeight)
        return 1;

    // Which pixels belong to text views or meters.
    std::vector<std::uint8_t> excluded(static_cast<std::size_t>(expectedWidth) * expectedHeight);
    for (const auto* list : {&text, &live})
        for (const Rect& r : *list)
            for (int y = std::max(r.top, 0); y < std::min(r.bottom, expectedHeight); ++y)
                for (int x = std::max(r.left, 0); x < std::min(r.right, expectedWidth); ++x)
                    excluded[static_cast<std::size_t>(y) * expectedWidth + x] = 1;

    long compared = 0;
    long differing = 0;
    int largest = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < expectedHeight; ++y)
        for (int x = 0; x < expectedWidth; ++x)
        {
            if (excluded[static_cast<std::size_t>(y) * expectedWidth + x])
                continue;
            ++compared;
            const int d = channelDistance(linuxShot.at(x, y), windowsShot.at(x, y));
            largest = std::max(largest, d);
            if (d > tolerance)
            {
                if (differing++ == 0)
                    firstX = x, firstY = y;
            }
        }
    std::printf("outside the %zu text views and %zu meters: %ld of %ld pixels differ by more "
                "than %d (largest difference %d)",
                text.size(), live.size(), differing, compared, tolerance, largest);
    if (differing)
        std::printf(", the first at %d, %d: Linux #%06x, Windows #%06x", firstX, firstY,
                    linuxShot.at(firstX, firstY), windowsShot.at(firstX, firstY));
    std::printf("\n");

    int agreeing = 0;
    int withInk = 0;
    for (const Rect& r : text)
    {
        const int a = inkIn(linuxShot, r);
        const int b = inkIn(windowsShot, r);
        if ((a > 0) == (b > 0))
        {
            ++agreeing;
            withInk += a > 0;
        }
        else if (agreeing + 10 > static_cast<int>(&r - text.data()))
            // The first ten that disagree: more says no more.
            std::printf("  %s at %d, %d, %d x %d: ink on Linux %d px, on Windows %d px\n",
                        r.what.c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top, a, b);
    }
    std::printf("text views: %d of %zu agree (%d show text on both sides)\n", agreeing,
                text.size(), withInk);
    return differing == 0 && agreeing == static_cast<int>(text.size()) ? 0 : 1;
}
