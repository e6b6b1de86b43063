#include "vstgui/lib/controls/ctextedit.h"

namespace VSTGUI {

CTextEdit::CTextEdit(const CRect& size, CControlListener* l, int32_t t, const std::string& text,
                     CBitmap* background, int32_t style)
    : CTextLabel(size, text, background, style)
{
    CControl::setTag(t); // before the listener: no tag-change calls while constructing
    setListener(l);
}

void CTextEdit::setValue(float v)
{
    CTextLabel::setValue(v);
    updateText();
}

void CTextEdit::updateText()
{
    setText(formatValue(getValue()));
}

} // namespace VSTGUI
