// A display that shows a fixed text (its title) instead of its value.
#pragma once

#include "vstgui/lib/controls/cparamdisplay.h"

namespace VSTGUI {

class CTextLabel : public CParamDisplay
{
public:
    explicit CTextLabel(const CRect& size, const std::string& text = "",
                        CBitmap* background = nullptr, int32_t style = 0);

    virtual void setText(const std::string& text);
    const std::string& getText() const { return text; }
    std::string getDisplayText() const override { return text; }

private:
    std::string text;
};

} // namespace VSTGUI
