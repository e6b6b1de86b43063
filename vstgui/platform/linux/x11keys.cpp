/*
 * Turns a key code and its modifier state into a VstKeyCode in two steps. Keyboard looks up the
 * key's first two keysyms and chooseKeysym picks one by the modifiers; keyCodeOf then maps that
 * keysym to a virtual key or a character. The NumLock bit is fetched on first use and cached until
 * onMappingNotify drops it, so mapping events must be passed on to keep both tables current.
 */
#include "vstgui/platform/linux/x11keys.h"

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace VSTGUI {
namespace X11 {

namespace {

bool isKeypad(std::uint32_t sym)
{
    return xcb_is_keypad_key(sym) || xcb_is_private_keypad_key(sym);
}

// Only Latin-1 letters are told apart by case here: the keysyms of other scripts
// would need a case table for a key nobody types into a number field.
bool isLatin1Lower(std::uint32_t sym)
{
    // 0xF7 is the division sign in the midst of the letters; 0xFF is left out because its capital
    // lies outside Latin-1.
    return (sym >= 'a' && sym <= 'z') || (sym >= 0xE0 && sym <= 0xFE && sym != 0xF7);
}

} // namespace

std::uint32_t chooseKeysym(std::uint32_t unshifted, std::uint32_t shifted, std::uint16_t state,
                           std::uint16_t numLockMask)
{
    const bool shift = state & XCB_MOD_MASK_SHIFT;
    // The shifted column holds the keypad's digit: a key with XK_KP_Home and XK_KP_7 gives 7 under
    // NumLock, and Home with Shift added. This has to come before the plain Shift test, which
    // would return the digit.
    if ((state & numLockMask) && isKeypad(shifted))
        return shift ? unshifted : shifted;
    // A key with one keysym only (Return, the keypad's Enter) has no shifted column.
    if (shift)
        return shifted ? shifted : unshifted;
    // The distance check accepts true case pairs only, such as 0x61 with 0x41; other keys ignore
    // Caps Lock.
    if ((state & XCB_MOD_MASK_LOCK) && isLatin1Lower(unshifted) && shifted == unshifted - 0x20)
        return shifted;
    return unshifted;
}

VstKeyCode keyCodeOf(std::uint32_t sym, std::uint16_t state)
{
    VstKeyCode key;
    struct Virtual
    {
        std::uint32_t sym;
        unsigned char virt;
    };
    static const Virtual kVirtual[] = {
        {XK_BackSpace, VKEY_BACK},     {XK_Tab, VKEY_TAB},       {XK_Return, VKEY_RETURN},
        {XK_KP_Enter, VKEY_ENTER},     {XK_Escape, VKEY_ESCAPE}, {XK_End, VKEY_END},
        {XK_Home, VKEY_HOME},          {XK_Left, VKEY_LEFT},     {XK_Up, VKEY_UP},
        {XK_Right, VKEY_RIGHT},        {XK_Down, VKEY_DOWN},     {XK_Page_Up, VKEY_PAGEUP},
        {XK_Page_Down, VKEY_PAGEDOWN}, {XK_Delete, VKEY_DELETE}, {XK_Insert, VKEY_INSERT},
    };
    for (const Virtual& v : kVirtual)
        if (v.sym == sym)
            key.virt = v.virt;
    if (!key.virt)
    {
        // A Unicode keysym is its code point plus 0x01000000, so 0x010020AC becomes 0x20AC.
        if (sym >= 0x20 && sym <= 0xFF)
            key.character = static_cast<int32_t>(sym);
        else if (sym >= 0x01000100 && sym <= 0x0110FFFF)
            key.character = static_cast<int32_t>(sym - 0x01000000);
        else if (sym >= XK_KP_0 && sym <= XK_KP_9)
            key.character = static_cast<int32_t>('0' + (sym - XK_KP_0));
        else if (sym == XK_KP_Decimal)
            key.character = '.';
    }
    if (state & XCB_MOD_MASK_SHIFT)
        key.modifier |= MODIFIER_SHIFT;
    if (state & (XCB_MOD_MASK_1 | XCB_MOD_MASK_5))
        key.modifier |= MODIFIER_ALTERNATE;
    if (state & XCB_MOD_MASK_CONTROL)
        key.modifier |= MODIFIER_COMMAND;
    return key;
}

Keyboard::Keyboard(xcb_connection_t* c) : connection(c), symbols(xcb_key_symbols_alloc(c)) {}

Keyboard::~Keyboard()
{
    if (symbols)
        xcb_key_symbols_free(symbols);
}

std::uint32_t Keyboard::keysymOf(std::uint8_t keycode, std::uint16_t state)
{
    if (!symbols)
        return XCB_NO_SYMBOL;
    if (!numLockKnown)
    {
        numLockMask = findNumLockMask();
        numLockKnown = true;
    }
    return chooseKeysym(xcb_key_symbols_get_keysym(symbols, keycode, 0),
                        xcb_key_symbols_get_keysym(symbols, keycode, 1), state, numLockMask);
}

void Keyboard::onMappingNotify(xcb_mapping_notify_event_t* event)
{
    if (symbols)
        xcb_refresh_keyboard_mapping(symbols, event);
    numLockKnown = false;
}

std::uint16_t Keyboard::findNumLockMask()
{
    // Waits for the server's reply, hence the caching in keysymOf. If either lookup fails the mask
    // stays 0, and the keypad is read as if NumLock were off.
    xcb_keycode_t* numLockCodes = xcb_key_symbols_get_keycode(symbols, XK_Num_Lock);
    xcb_get_modifier_mapping_reply_t* mapping =
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    std::uint16_t mask = 0;
    if (numLockCodes && mapping)
    {
        // Eight modifiers, each with the same number of key codes (0 for unused).
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping);
        // The codes form a flat table of eight rows: with 4 per modifier, a match at index 17 is
        // in row 4 and sets bit 0x10.
        const int perModifier = mapping->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int i = 0; i < perModifier; ++i)
                for (const xcb_keycode_t* n = numLockCodes; *n != XCB_NO_SYMBOL; ++n)
                    if (codes[modifier * perModifier + i] == *n)
                        mask |= static_cast<std::uint16_t>(1u << modifier);
    }
    std::free(numLockCodes);
    std::free(mapping);
    return mask;
}

} // namespace X11
} // namespace VSTGUI
