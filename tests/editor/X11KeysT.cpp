// Keys of X events as the editor takes them, without a server: which of a key's two
// keysyms the modifiers select, and what the frame receives for a keysym.
#include "vstgui/platform/linux/x11keys.h"

#include <X11/keysym.h>
#include <xcb/xproto.h>

#include <gtest/gtest.h>

using namespace VSTGUI;
using VSTGUI::X11::chooseKeysym;
using VSTGUI::X11::keyCodeOf;

namespace {

// NumLock on the second modifier, as on most keyboards; the code must not assume it.
constexpr std::uint16_t kNumLockMask = XCB_MOD_MASK_2;
// The named masks feed both the state column and the NumLock argument below, so a case can combine
// them with | as an event's state does.
constexpr std::uint16_t kShiftMask = XCB_MOD_MASK_SHIFT;
constexpr std::uint16_t kCapsLockMask = XCB_MOD_MASK_LOCK;

} // namespace

// Every row goes through chooseKeysym with the same NumLock mask. The single call after the loop
// passes 0 for that mask, so the state bit set there no longer stands for NumLock.
TEST(X11Keys, ModifiersSelectTheKeysymAsXlibDoes)
{
    struct Case
    {
        const char* what;
        std::uint32_t unshifted, shifted;
        std::uint16_t state;
        std::uint32_t expected;
    };
    // Caps Lock is not a second Shift: it turns XK_a into XK_A but leaves XK_5 alone. On the
    // keypad Shift undoes NumLock, so both together give XK_KP_Delete again. A shifted keysym of 0
    // means the column is empty, and the unshifted one is used even with Shift held.
    const Case cases[] = {
        {"plain letter", XK_a, XK_A, 0, XK_a},
        {"Shift takes the second column", XK_a, XK_A, kShiftMask, XK_A},
        {"Shift on a digit key", XK_5, XK_percent, kShiftMask, XK_percent},
        {"Caps Lock capitalises letters", XK_a, XK_A, kCapsLockMask, XK_A},
        {"Caps Lock leaves digits", XK_5, XK_percent, kCapsLockMask, XK_5},
        {"Caps Lock with a Latin-1 letter", XK_eacute, XK_Eacute, kCapsLockMask, XK_Eacute},
        {"a key without a shifted keysym", XK_Return, 0, kShiftMask, XK_Return},
        {"keypad without NumLock: the function", XK_KP_Insert, XK_KP_0, 0, XK_KP_Insert},
        {"keypad with NumLock: the digit", XK_KP_Insert, XK_KP_0, kNumLockMask, XK_KP_0},
        {"keypad with NumLock and Shift: the function", XK_KP_Delete, XK_KP_Decimal,
         kNumLockMask | kShiftMask, XK_KP_Delete},
        {"NumLock does not touch other keys", XK_a, XK_A, kNumLockMask, XK_a},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseKeysym(c.unshifted, c.shifted, c.state, kNumLockMask), c.expected)
            << c.what;
    // A server whose NumLock is unknown (no such key) gives the keypad's functions.
    EXPECT_EQ(chooseKeysym(XK_KP_Insert, XK_KP_0, kNumLockMask, 0), XK_KP_Insert);
}

// A key arrives either as a character or as a virtual key, so no row expects both. A row with 0 in
// both columns is a key the editor has no use for.
TEST(X11Keys, KeysymsBecomeVirtualKeysOrCharacters)
{
    struct Case
    {
        const char* what;
        std::uint32_t keysym;
        std::uint16_t state;
        int32_t character;
        unsigned char virt;
        unsigned char modifier;
    };
    // Latin-1 keysyms equal their character codes, so XK_eacute gives 0xE9. Other Unicode keysyms
    // are the code point plus 0x01000000: 0x010020AC less that offset is 0x20AC. Ctrl does not
    // turn 'a' into a control character; it is reported in the modifier alone.
    const Case cases[] = {
        {"Return", XK_Return, 0, 0, VKEY_RETURN, 0},
        {"keypad Enter", XK_KP_Enter, 0, 0, VKEY_ENTER, 0},
        {"Backspace", XK_BackSpace, 0, 0, VKEY_BACK, 0},
        {"Delete", XK_Delete, 0, 0, VKEY_DELETE, 0},
        {"Page Down", XK_Page_Down, 0, 0, VKEY_PAGEDOWN, 0},
        {"Shift+Left", XK_Left, XCB_MOD_MASK_SHIFT, 0, VKEY_LEFT, MODIFIER_SHIFT},
        {"space", XK_space, 0, ' ', 0, 0},
        {"Latin-1 letter", XK_eacute, 0, 0xE9, 0, 0},
        {"Unicode keysym", 0x010020AC, 0, 0x20AC, 0, 0},
        {"keypad digit", XK_KP_7, 0, '7', 0, 0},
        {"keypad decimal", XK_KP_Decimal, 0, '.', 0, 0},
        {"Ctrl+a", XK_a, XCB_MOD_MASK_CONTROL, 'a', 0, MODIFIER_COMMAND},
        {"AltGr counts as Alt", XK_x, XCB_MOD_MASK_5, 'x', 0, MODIFIER_ALTERNATE},
        {"a function key means nothing", XK_F5, 0, 0, 0, 0},
        {"a keypad function means nothing", XK_KP_Insert, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        const VstKeyCode key = keyCodeOf(c.keysym, c.state);
        EXPECT_EQ(key.character, c.character) << c.what;
        EXPECT_EQ(key.virt, c.virt) << c.what;
        // The whole modifier byte is compared, so an extra flag fails the case as well as a
        // missing one.
        EXPECT_EQ(key.modifier, c.modifier) << c.what;
    }
}
