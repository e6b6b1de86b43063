// A text field: shows its value as text (through the value-to-string function), and
// on a click takes the focus for in-place typing. Return or losing the focus commits a
// changed text as one edit; Escape puts the old text back. Ctrl+A selects everything,
// Ctrl+C / Ctrl+X / Ctrl+V copy, cut and paste through a clipboard the fields share.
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

    // Typing.
    bool isEditing() const { return editing; }
    const std::string& getEditText() const { return editText; }
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    void takeFocus() override;
    void looseFocus() override;
    void draw(CDrawContext* context) override;

private:
    bool immediateTextChange = false;
    bool editing = false;
    std::string editText;
    std::string textBefore;
    size_t cursor = 0;    // byte offset into editText
    size_t selection = 0; // the other end of the selection; == cursor for none

    void commit();
    void replaceSelection(const std::string& utf8);
    void leave(); // gives the focus back to nobody
};

} // namespace VSTGUI
