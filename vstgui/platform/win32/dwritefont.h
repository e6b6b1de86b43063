// A CFontDesc as DirectWrite realises it: the size is the em height in view pixels
// (DIPs at 96 dpi; the context's transform scales them, so text is drawn at the
// target's full resolution). A family the system lacks falls back the way DirectWrite
// falls back. User-interface thread only.
#pragma once

#include "vstgui/lib/cfont.h"
#include "vstgui/lib/platform/iplatformfont.h"
#include "vstgui/platform/win32/systemservices.h"

#include <memory>

namespace VSTGUI {
namespace Win32 {

class DWriteFont : public IPlatformFont
{
public:
    // Null when DirectWrite is missing or refuses the description.
    static std::unique_ptr<DWriteFont> create(const CFontDesc& desc);

    CCoord getStringWidth(CDrawContext& context, const std::string& utf8, bool antialias) override;
    CCoord getCapHeight(CDrawContext& context, bool antialias) override;
    void drawString(CDrawContext& context, const std::string& utf8, const CPoint& where,
                    const CColor& color, bool antialias) override;

private:
    DWriteFont(ComPtr<IDWriteTextFormat> format, double capHeight);

    ComPtr<IDWriteTextFormat> format;
    double capHeight;

    ComPtr<IDWriteTextLayout> layoutOf(const std::string& utf8) const;
};

} // namespace Win32
} // namespace VSTGUI
