// A font as the platform's text engine realises a CFontDesc (Pango on Linux,
// DirectWrite on Windows). It measures and draws single lines into a draw context
// of its own platform; CDrawContext places the text, so both platforms align alike.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/crect.h"

#include <string>

namespace VSTGUI {

class CDrawContext;

class IPlatformFont
{
public:
    virtual ~IPlatformFont() = default;
    // The advance width of the text, in the context's (view) pixels.
    virtual CCoord getStringWidth(CDrawContext& context, const std::string& utf8,
                                  bool antialias) = 0;
    // The ink height of a capital letter: what labels of mixed case are centred on.
    virtual CCoord getCapHeight(CDrawContext& context, bool antialias) = 0;
    // Draws one line with its baseline starting at where (context coordinates, the
    // context's offset already applied), clipped by the context's clip.
    virtual void drawString(CDrawContext& context, const std::string& utf8, const CPoint& where,
                            const CColor& color, bool antialias) = 0;
};

} // namespace VSTGUI
