// A font laid out by Pango and drawn by cairo, into a Cairo::DrawContext.
#pragma once

#include "vstgui/lib/cfont.h"
#include "vstgui/lib/platform/iplatformfont.h"

namespace VSTGUI {
namespace Cairo {

class PangoFont : public IPlatformFont
{
public:
    explicit PangoFont(const CFontDesc& f) : font(f) {}

    CCoord getStringWidth(CDrawContext& context, const std::string& utf8,
                          bool antialias) override;
    CCoord getCapHeight(CDrawContext& context, bool antialias) override;
    void drawString(CDrawContext& context, const std::string& utf8, const CPoint& where,
                    const CColor& color, bool antialias) override;

private:
    CFontDesc font;
};

} // namespace Cairo
} // namespace VSTGUI
