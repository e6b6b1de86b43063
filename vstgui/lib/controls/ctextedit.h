// A text field: shows its value as text (through the value-to-string function), and
// takes focus for in-place typing.
#pragma once

#include "vstgui/lib/controls/ctextlabel.h"

namespace VSTGUI {

class CTextEdit : public CTextLabel
{
public:
    CTextEdit(const CRect& size, CControlListener* listener, int32_t tag,
              const std::string& text = "", CBitmap* background = nullptr, int32_t style = 0);

    // Sets the value and renders it as the field's text.
    void setValue(float value) override;
    // Re-renders the text from the current value (after the text function changed).
    void updateText();

    void setImmediateTextChange(bool v) { immediateTextChange = v; }
    bool getImmediateTextChange() const { return immediateTextChange; }
    bool wantsFocus() const override { return true; }

private:
    bool immediateTextChange = false;
};

} // namespace VSTGUI
