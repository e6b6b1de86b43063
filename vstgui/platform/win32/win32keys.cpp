#include "vstgui/platform/win32/win32keys.h"

namespace VSTGUI {
namespace Win32 {

namespace {

// Set in a key message's lParam for the keypad's Enter (and other extended keys).
constexpr LPARAM kExtendedKey = 1 << 24;

unsigned char virtualKeyOf(WPARAM vk, LPARAM lParam)
{
    struct Virtual
    {
        WPARAM vk;
        unsigned char virt;
    };
    static const Virtual kVirtual[] = {
        {VK_BACK, VKEY_BACK},     {VK_TAB, VKEY_TAB},       {VK_RETURN, VKEY_RETURN},
        {VK_ESCAPE, VKEY_ESCAPE}, {VK_END, VKEY_END},       {VK_HOME, VKEY_HOME},
        {VK_LEFT, VKEY_LEFT},     {VK_UP, VKEY_UP},         {VK_RIGHT, VKEY_RIGHT},
        {VK_DOWN, VKEY_DOWN},     {VK_PRIOR, VKEY_PAGEUP},  {VK_NEXT, VKEY_PAGEDOWN},
        {VK_DELETE, VKEY_DELETE}, {VK_INSERT, VKEY_INSERT},
    };
    if (vk == VK_RETURN && (lParam & kExtendedKey))
        return VKEY_ENTER;
    for (const Virtual& v : kVirtual)
        if (v.vk == vk)
            return v.virt;
    return 0;
}

} // namespace

unsigned char heldModifiers()
{
    unsigned char modifiers = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        modifiers |= MODIFIER_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        modifiers |= MODIFIER_COMMAND;
    if (GetKeyState(VK_MENU) < 0)
        modifiers |= MODIFIER_ALTERNATE;
    return modifiers;
}

std::optional<VstKeyCode> KeyTranslator::translate(UINT message, WPARAM wParam, LPARAM lParam,
                                                   unsigned char modifiers)
{
    VstKeyCode key;
    switch (message)
    {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        key.modifier = modifiers;
        if ((key.virt = virtualKeyOf(wParam, lParam)))
            return key;
        // Ctrl with a letter or digit types no text (WM_CHAR brings a control
        // character), yet shortcuts such as Ctrl+C are that character with Ctrl held.
        // Ctrl with Alt is AltGr, which types text.
        if ((modifiers & MODIFIER_COMMAND) && !(modifiers & MODIFIER_ALTERNATE))
        {
            if (wParam >= 'A' && wParam <= 'Z')
                key.character = static_cast<int32_t>(
                    (modifiers & MODIFIER_SHIFT) ? wParam : wParam - 'A' + 'a');
            else if (wParam >= '0' && wParam <= '9')
                key.character = static_cast<int32_t>(wParam);
            if (key.character)
                return key;
        }
        return std::nullopt;
    case WM_CHAR:
    {
        const auto unit = static_cast<wchar_t>(wParam);
        if (unit >= 0xD800 && unit <= 0xDBFF)
        {
            highSurrogate = unit;
            return std::nullopt;
        }
        char32_t c = unit;
        if (unit >= 0xDC00 && unit <= 0xDFFF)
        {
            if (!highSurrogate)
                return std::nullopt;
            c = 0x10000 + ((char32_t(highSurrogate) - 0xD800) << 10) + (unit - 0xDC00);
        }
        highSurrogate = 0;
        // Control characters come with their key's WM_KEYDOWN (Return, Tab, Ctrl+A).
        if (c < 0x20 || c == 0x7F)
            return std::nullopt;
        key.character = static_cast<int32_t>(c);
        // Text typed with AltGr (Ctrl+Alt) is plain text; Shift is kept, as X11 tells it.
        key.modifier = (modifiers & MODIFIER_COMMAND) && (modifiers & MODIFIER_ALTERNATE)
                           ? static_cast<unsigned char>(modifiers & MODIFIER_SHIFT)
                           : modifiers;
        return key;
    }
    default: return std::nullopt;
    }
}

} // namespace Win32
} // namespace VSTGUI
