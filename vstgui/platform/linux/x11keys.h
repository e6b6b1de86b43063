// Keys of an X key event as the frame takes them. The core protocol hands out key
// codes and a table of keysyms; which of a key's keysyms applies, and what that means
// to the frame, is up to the client. All of it runs on the user-interface thread.
#pragma once

#include "vstgui/lib/vstkeycode.h"

#include <cstdint>

typedef struct _XCBKeySymbols xcb_key_symbols_t;
typedef struct xcb_connection_t xcb_connection_t;
typedef struct xcb_mapping_notify_event_t xcb_mapping_notify_event_t;

namespace VSTGUI {
namespace X11 {

// Of a key's unshifted and shifted keysyms, the one the modifiers in state (an X
// event's state bits) select, as Xlib does for its clients: with NumLock the keypad
// gives digits (Shift gives back the functions), Shift takes the shifted column, and
// Caps Lock alone upper-cases letters.
std::uint32_t chooseKeysym(std::uint32_t unshifted, std::uint32_t shifted, std::uint16_t state,
                           std::uint16_t numLockMask);

// A key as the frame takes it: a virtual key for editing and navigation keys, else the
// character the keysym stands for (Latin-1 and Unicode keysyms, keypad digits), with
// the modifiers in state. Neither for keys the frame has no use for.
VstKeyCode keyCodeOf(std::uint32_t keysym, std::uint16_t state);

// The server's keyboard mapping for one connection, kept up to date by the mapping
// notifications every client receives.
class Keyboard
{
public:
    explicit Keyboard(xcb_connection_t* connection);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // The keysym of a key event's key code with its state.
    std::uint32_t keysymOf(std::uint8_t keycode, std::uint16_t state);
    void onMappingNotify(xcb_mapping_notify_event_t* event);

private:
    xcb_connection_t* connection;
    xcb_key_symbols_t* symbols;
    // Which modifier bit NumLock sets; learnt from the server on first use, since the
    // keypad's meaning depends on it.
    std::uint16_t numLockMask = 0;
    bool numLockKnown = false;

    std::uint16_t findNumLockMask();
};

} // namespace X11
} // namespace VSTGUI
