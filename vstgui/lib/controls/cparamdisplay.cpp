/*
 * Paints a value as a line of text over a background. The draw method asks the virtual
 * getDisplayText for the string, so derived classes change what is shown without touching the
 * painting. Style bits switch the frame, the text or all painting off.
 */
#include "vstgui/lib/controls/cparamdisplay.h"

#include <cstdio>

namespace VSTGUI {

// Starts without a listener and with tag -1; derived controls that report changes set both
// afterwards.
CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32_t s)
    : CControl(size, nullptr, -1, background), style(s)
{
}

void CParamDisplay::setValueToStringFunction(ValueToString f)
{
    valueToString = std::move(f);
    invalid();
}

std::string CParamDisplay::formatValue(float v) const
{
    if (valueToString)
        return valueToString(v);
    char text[64];
    // With precision 2, 0.456 becomes "0.46". Output longer than 63 characters is cut, not
    // overrun.
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(precision), static_cast<double>(v));
    return text;
}

std::string CParamDisplay::getDisplayText() const
{
    return formatValue(getValue());
}

void CParamDisplay::drawBack(CDrawContext* context)
{
    const CRect& r = getViewSize();
    if (CBitmap* bitmap = getBackground())
    {
        context->drawBitmap(*bitmap, r, backOffset);
        return;
    }
    // A transparent display without a bitmap gets neither fill nor frame.
    if (getTransparency())
        return;
    context->setFillColor(backColor);
    context->drawRect(r, kDrawFilled);
    if (!(style & (k3DIn | k3DOut | kNoFrame)))
    {
        context->setFrameColor(frameColor);
        context->setLineWidth(frameWidth > 0 ? frameWidth : 1);
        context->drawRect(r, kDrawStroked);
    }
}

void CParamDisplay::drawText(CDrawContext* context, const std::string& text)
{
    if (style & kNoTextStyle)
        return;
    CRect textRect = getViewSize();
    textRect.inset(textInset.x, textInset.y);
    context->pushClip(textRect);
    context->setFont(font);
    // The shadow goes first, one unit right and down, so that the text lies over it.
    if (style & kShadowText)
    {
        CRect shadowRect = textRect;
        shadowRect.offset(1, 1);
        context->setFontColor(shadowColor);
        context->drawString(text, shadowRect, horiAlign, antialias);
    }
    context->setFontColor(fontColor);
    context->drawString(text, textRect, horiAlign, antialias);
    context->popClip();
}

void CParamDisplay::draw(CDrawContext* context)
{
    // Even with painting switched off, drawn() is still called.
    if (!(style & kNoDrawStyle))
    {
        drawBack(context);
        drawText(context, getDisplayText());
    }
    drawn();
}

} // namespace VSTGUI
