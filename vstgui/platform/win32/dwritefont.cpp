/*
 * Turns a font description into a DirectWrite text format, then measures and draws single lines
 * with it. create() settles the format and the capital height once. Measuring and drawing each
 * build a fresh layout through layoutOf(), so both follow the same shaping. drawString() gets its
 * target and brush from the context's ID2DSurface side, and a context without one draws no text.
 */
#include "vstgui/platform/win32/dwritefont.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/platform/win32/d2ddrawcontext.h"
#include "vstgui/platform/win32/winstring.h"

#include <cmath>

namespace VSTGUI {
namespace Win32 {

namespace {

// The capital height of a typical sans-serif face, as a share of the em, for a family
// whose metrics cannot be read (it is not installed, and DirectWrite picks another).
constexpr double kTypicalCapHeight = 0.716;
// Wide enough that no single line wraps.
constexpr float kUnbounded = 100000.f;

double capHeightOf(IDWriteFactory& dwrite, const std::wstring& family, DWRITE_FONT_WEIGHT weight,
                   DWRITE_FONT_STYLE style, double size)
{
    ComPtr<IDWriteFontCollection> fonts;
    ComPtr<IDWriteFontFamily> found;
    ComPtr<IDWriteFont> font;
    UINT32 index = 0;
    BOOL exists = FALSE;
    // The chain stops at the first failure. exists is tested separately because FindFamilyName()
    // also succeeds for an unknown family and reports the miss there.
    if (SUCCEEDED(dwrite.GetSystemFontCollection(&fonts)) &&
        SUCCEEDED(fonts->FindFamilyName(family.c_str(), &index, &exists)) && exists &&
        SUCCEEDED(fonts->GetFontFamily(index, &found)) &&
        SUCCEEDED(found->GetFirstMatchingFont(weight, DWRITE_FONT_STRETCH_NORMAL, style, &font)))
    {
        DWRITE_FONT_METRICS metrics{};
        font->GetMetrics(&metrics);
        // Metrics come in design units: a capHeight of 1466 in an em of 2048 at size 12 gives
        // about 8.59 view pixels.
        if (metrics.designUnitsPerEm > 0 && metrics.capHeight > 0)
            return metrics.capHeight * size / metrics.designUnitsPerEm;
    }
    return kTypicalCapHeight * size;
}

} // namespace

std::unique_ptr<DWriteFont> DWriteFont::create(const CFontDesc& desc)
{
    IDWriteFactory* dwrite = dwriteFactory();
    if (!dwrite)
        return nullptr;
    const std::wstring family = toWide(desc.name);
    const DWRITE_FONT_WEIGHT weight = desc.bold ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL;
    const DWRITE_FONT_STYLE style = desc.italic ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL;
    // DirectWrite refuses a size that is not positive, so such a description gets 12, and the
    // capital height is worked out from the same value.
    const double size = desc.size > 0 ? desc.size : 12;
    ComPtr<IDWriteTextFormat> format;
    if (FAILED(dwrite->CreateTextFormat(family.c_str(), nullptr, weight, style,
                                        DWRITE_FONT_STRETCH_NORMAL, static_cast<float>(size),
                                        L"", &format)))
        return nullptr;
    format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    // The constructor is private, which puts it out of make_unique's reach.
    return std::unique_ptr<DWriteFont>(
        new DWriteFont(format, capHeightOf(*dwrite, family, weight, style, size)));
}

DWriteFont::DWriteFont(ComPtr<IDWriteTextFormat> f, double c) : format(std::move(f)), capHeight(c)
{
}

ComPtr<IDWriteTextLayout> DWriteFont::layoutOf(const std::string& utf8) const
{
    const std::wstring text = toWide(utf8);
    ComPtr<IDWriteTextLayout> layout;
    // The length counts UTF-16 units, not characters. The layout keeps its own copy of the text,
    // so the local string may go. Without a factory, or when the call fails, the result is null,
    // which both callers check.
    if (IDWriteFactory* dwrite = dwriteFactory())
        dwrite->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()), format.Get(),
                                 kUnbounded, kUnbounded, &layout);
    return layout;
}

CCoord DWriteFont::getStringWidth(CDrawContext&, const std::string& utf8, bool)
{
    ComPtr<IDWriteTextLayout> layout = layoutOf(utf8);
    DWRITE_TEXT_METRICS metrics{};
    if (!layout || FAILED(layout->GetMetrics(&metrics)))
        return 0;
    // The plain width leaves out spaces at the end, so "a " would measure the same as "a". The
    // result is in view pixels, whatever the context's scale.
    return metrics.widthIncludingTrailingWhitespace;
}

CCoord DWriteFont::getCapHeight(CDrawContext&, bool)
{
    return capHeight;
}

void DWriteFont::drawString(CDrawContext& context, const std::string& utf8, const CPoint& where,
                            const CColor& color, bool antialias)
{
    // A cast sideways, from one base of D2DContext to the other, which works only on the real
    // object's type.
    auto* surface = dynamic_cast<ID2DSurface*>(&context);
    ComPtr<IDWriteTextLayout> layout = surface ? layoutOf(utf8) : nullptr;
    if (!layout)
        return;
    DWRITE_LINE_METRICS line{};
    UINT32 lines = 0;
    // There is room for one line's metrics: text that breaks into more makes the call fail, and
    // nothing is drawn.
    if (FAILED(layout->GetLineMetrics(&line, 1, &lines)) || lines == 0)
        return;
    ID2D1SolidColorBrush* brush = surface->brushOf(color);
    if (!brush)
        return;
    ID2D1RenderTarget* target = surface->renderTarget();
    // Grey-scale, never ClearType: an image or a layered host window has no fixed
    // background for sub-pixel colour fringes.
    target->SetTextAntialiasMode(antialias ? D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE
                                           : D2D1_TEXT_ANTIALIAS_MODE_ALIASED);
    // The layout's top-left corner, on a whole pixel of the target: glyphs then sit
    // on the same pixels as the Linux platform's.
    const double scale = context.getScale();
    // where is the start of the baseline, so the line's baseline height is taken off to find the
    // top. Rounding happens in target pixels: at scale 1.5, x = 10.2 becomes 15.3, then 15, and
    // goes back to 10.
    const double left = std::round(where.x * scale) / scale;
    const double top = std::round((where.y - line.baseline) * scale) / scale;
    target->DrawTextLayout(D2D1::Point2F(static_cast<float>(left), static_cast<float>(top)),
                           layout.Get(), brush, D2D1_DRAW_TEXT_OPTIONS_NONE);
}

} // namespace Win32
} // namespace VSTGUI
