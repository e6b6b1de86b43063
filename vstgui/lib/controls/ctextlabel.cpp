/*
 * Stores a text of its own and asks for a redraw only when it changes.
 */
#include "vstgui/lib/controls/ctextlabel.h"

namespace VSTGUI {

CTextLabel::CTextLabel(const CRect& size, const std::string& t, CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style), text(t)
{
}

void CTextLabel::setText(const std::string& t)
{
    if (t == text)
        return;
    text = t;
    invalid();
}

} // namespace VSTGUI
