// A menu of text entries; the value is the index of the current entry, which the
// control shows. The popup list opens in the frame's overlay layer.
#pragma once

#include "vstgui/lib/controls/cparamdisplay.h"

#include <string>
#include <vector>

namespace VSTGUI {

class COptionMenu : public CParamDisplay
{
public:
    enum Style : int32_t
    {
        kPopupStyle = 1 << 10,
        kCheckStyle = 1 << 11,
    };

    COptionMenu(const CRect& size, CControlListener* listener, int32_t tag,
                CBitmap* background = nullptr, int32_t style = 0);

    void addEntry(const std::string& title);
    void removeAllEntry();
    int32_t getNbEntries() const { return static_cast<int32_t>(entries.size()); }
    const std::string& getEntry(int32_t index) const;
    int32_t getCurrentIndex() const { return static_cast<int32_t>(getValue()); }

    // Values outside the entries are ignored.
    void setValue(float value) override;
    std::string getDisplayText() const override;
    bool wantsFocus() const override { return true; }

    // A left click opens the list in the frame's overlay; choosing an entry is one
    // edit (even choosing the current one), Escape or a click outside changes nothing.
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;
    // Sets the entry as a user choice: begin, value, valueChanged, end.
    void chooseEntry(int32_t index);

    void setPopupStyle(bool v)
    {
        menuStyle = v ? (menuStyle | kPopupStyle) : (menuStyle & ~kPopupStyle);
    }
    void setCheckStyle(bool v)
    {
        menuStyle = v ? (menuStyle | kCheckStyle) : (menuStyle & ~kCheckStyle);
    }
    bool isPopupStyle() const { return menuStyle & kPopupStyle; }
    bool isCheckStyle() const { return menuStyle & kCheckStyle; }

private:
    std::vector<std::string> entries;
    int32_t menuStyle = 0;
};

} // namespace VSTGUI
