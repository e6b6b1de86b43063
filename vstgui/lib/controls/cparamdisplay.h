// A control that shows its value as text: background, frame and one line of text.
// Labels, text fields and option menus build on it.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/controls/ccontrol.h"

#include <functional>
#include <string>

namespace VSTGUI {

// Holds the look of the text and its background. The setters from setFont on only store their
// argument and ask for no redraw, so a caller that changes a visible display must invalidate it;
// setValueToStringFunction does that itself.
class CParamDisplay : public CControl
{
public:
    // Single bits, to be combined with |.
    enum Style : int32_t
    {
        k3DIn = 1 << 0,
        k3DOut = 1 << 1,
        kNoTextStyle = 1 << 2,
        kNoDrawStyle = 1 << 3,
        kShadowText = 1 << 4,
        kNoFrame = 1 << 5,
        kRoundRectStyle = 1 << 6,
    };

    explicit CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);

    // Turns a value into the text shown; without one the value is printed with the
    // display's precision.
    using ValueToString = std::function<std::string(float value)>;
    // Passing an empty function goes back to printing the number.
    void setValueToStringFunction(ValueToString f);
    const ValueToString& getValueToStringFunction() const { return valueToString; }

    void setFont(const CFontDesc& f) { font = f; }
    const CFontDesc& getFont() const { return font; }
    void setFontColor(const CColor& c) { fontColor = c; }
    const CColor& getFontColor() const { return fontColor; }
    void setBackColor(const CColor& c) { backColor = c; }
    const CColor& getBackColor() const { return backColor; }
    void setFrameColor(const CColor& c) { frameColor = c; }
    const CColor& getFrameColor() const { return frameColor; }
    void setShadowColor(const CColor& c) { shadowColor = c; }
    const CColor& getShadowColor() const { return shadowColor; }
    // The inset shrinks the area that the text is aligned in and also the area it is clipped to.
    void setTextInset(const CPoint& p) { textInset = p; }
    void setAntialias(bool v) { antialias = v; }
    void setHoriAlign(CHoriTxtAlign a) { horiAlign = a; }
    CHoriTxtAlign getHoriAlign() const { return horiAlign; }
    void setRoundRectRadius(CCoord r) { roundRectRadius = r; }
    // A width of 0 or less is drawn as 1; to have no frame, set kNoFrame.
    void setFrameWidth(CCoord w) { frameWidth = w; }
    // Digits after the decimal point; has no effect while a value-to-string function is set.
    void setPrecision(int32_t p) { precision = p; }
    int32_t getPrecision() const { return precision; }
    // Replaces all the bits, so to add one, combine it with getStyle() first.
    void setStyle(int32_t s) { style = s; }
    int32_t getStyle() const { return style; }
    // The point in the background bitmap from which it is drawn.
    void setBackOffset(const CPoint& p) { backOffset = p; }

    // The text the display shows now.
    virtual std::string getDisplayText() const;

    void draw(CDrawContext* context) override;

protected:
    void drawBack(CDrawContext* context);
    // Takes the text as an argument so that a text field can show what is being typed rather than
    // its stored text.
    void drawText(CDrawContext* context, const std::string& text);
    // Does the conversion for getDisplayText, and for text fields that render their value into
    // their text.
    std::string formatValue(float value) const;

private:
    // While this is empty, formatValue uses the precision instead.
    ValueToString valueToString;
    CFontDesc font;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CColor shadowColor = kRedCColor;
    CPoint textInset;
    CPoint backOffset;
    CHoriTxtAlign horiAlign = kCenterText;
    CCoord roundRectRadius = 6;
    CCoord frameWidth = 1;
    int32_t precision = 2;
    int32_t style = 0;
    bool antialias = true;
};

} // namespace VSTGUI
