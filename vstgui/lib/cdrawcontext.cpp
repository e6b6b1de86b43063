/*
 * Moves clips and text from view to surface coordinates by adding the offset, then hands them to
 * the platform's applyClip and font. The platform font is made on first use and kept until a
 * different font is set.
 */
#include "vstgui/lib/cdrawcontext.h"

#include "vstgui/lib/platform/iplatformfactory.h"

namespace VSTGUI {

CDrawContext::CDrawContext(const CPoint& surfaceSize, double s) : scale(s)
{
    // The whole surface is the bottom entry; popClip never removes it, so clips.back() is valid
    // throughout.
    clips.push_back(CRect(0, 0, surfaceSize.x, surfaceSize.y));
}

CDrawContext::~CDrawContext() = default;

void CDrawContext::setFont(const CFontDesc& f)
{
    if (f.name == font.name && f.size == font.size && f.bold == font.bold &&
        f.italic == font.italic)
        return;
    font = f;
    platformFont.reset();
}

IPlatformFont& CDrawContext::currentFont()
{
    if (!platformFont)
        platformFont = getPlatformFactory().createFont(font);
    return *platformFont;
}

void CDrawContext::pushClip(const CRect& r)
{
    CRect absolute = r;
    absolute.offset(offset.x, offset.y);
    // Bounding by the current clip means a nested clip can only shrink the drawable area.
    absolute.bound(clips.back());
    clips.push_back(absolute);
    applyClip(clips.back());
}

void CDrawContext::popClip()
{
    if (clips.size() > 1)
        clips.pop_back();
    applyClip(clips.back());
}

CCoord CDrawContext::getStringWidth(const std::string& utf8)
{
    return currentFont().getStringWidth(*this, utf8, true);
}

void CDrawContext::drawString(const std::string& utf8, const CRect& r, CHoriTxtAlign align,
                              bool antialias)
{
    if (utf8.empty())
        return;
    IPlatformFont& f = currentFont();
    const CCoord width = f.getStringWidth(*this, utf8, antialias);
    const CCoord capHeight = f.getCapHeight(*this, antialias);
    // Centres the capitals: with r from 0 to 20 and a capital height of 8, the baseline is 20 -
    // (10 - 4) = 14, so capitals span 6 to 14.
    const CCoord baseline = r.bottom - (r.getHeight() / 2.0 - capHeight / 2.0);
    CCoord x = r.left;
    if (align == kCenterText)
        x = r.left + r.getWidth() / 2.0 - width / 2.0;
    else if (align == kRightText)
        x = r.right - width;
    f.drawString(*this, utf8, CPoint(x + offset.x, baseline + offset.y), fontColor, antialias);
}

} // namespace VSTGUI
