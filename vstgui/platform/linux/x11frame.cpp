#include "vstgui/platform/linux/x11frame.h"

#include "vstgui/platform/linux/cairodrawcontext.h"
#include "vstgui/platform/linux/x11keys.h"
#include "vstgui/platform/linux/x11timer.h"

#include <cairo.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace VSTGUI {
namespace X11 {

namespace {

constexpr std::uint64_t kTimerIntervalMs = 16;
constexpr std::uint32_t kXEmbedVersion = 0;
constexpr std::uint32_t kXEmbedMapped = 1 << 0;
constexpr char kTitle[] = "ZT Analog Synthesizer";
// A PutImage request's fixed part, before the pixels.
constexpr std::size_t kPutImageHeaderBytes = 24;
// How long a paste waits for the program that owns the clipboard to hand its text over.
constexpr int kClipboardWaitMs = 500;

// xcb hands out replies, events and errors in malloc'd memory.
struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeDeleter>;

xcb_screen_t* screenNumbered(xcb_connection_t* connection, int number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; it.rem > 0; --number, xcb_screen_next(&it))
        if (number == 0)
            return it.data;
    return nullptr;
}

// The atoms the window's properties and messages are named by, asked for in one go.
enum Atom
{
    kXEmbedInfo,
    kWmProtocols,
    kWmDeleteWindow,
    kNetWmName,
    kUtf8String,
    kClipboard,
    kTargets,
    kText,
    kPasteProperty,
    kAtomCount
};

std::array<xcb_atom_t, kAtomCount> internAtoms(xcb_connection_t* connection)
{
    static const char* const kNames[kAtomCount] = {
        "_XEMBED_INFO", "WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_NAME", "UTF8_STRING",
        "CLIPBOARD",    "TARGETS",      "TEXT",             "ZT_PASTE"};
    std::array<xcb_intern_atom_cookie_t, kAtomCount> cookies{};
    for (int i = 0; i < kAtomCount; ++i)
        cookies[i] = xcb_intern_atom(connection, 0,
                                     static_cast<std::uint16_t>(std::strlen(kNames[i])), kNames[i]);
    std::array<xcb_atom_t, kAtomCount> atoms{};
    for (int i = 0; i < kAtomCount; ++i)
        if (Owned<xcb_intern_atom_reply_t> reply{
                xcb_intern_atom_reply(connection, cookies[i], nullptr)})
            atoms[i] = reply->atom;
    return atoms;
}

// Event structures of one kind, from the generic one xcb hands out.
template <typename Event>
const Event& as(const xcb_generic_event_t& event)
{
    return reinterpret_cast<const Event&>(event);
}

class FrameImpl : public Frame, public IEventHandler, public IPlatformTimerCallback
{
public:
    FrameImpl(CFrame* f, IRunLoop* loop, xcb_connection_t* c)
        : frame(f), runLoop(loop), connection(c)
    {
    }
    ~FrameImpl() override { close(); }

    bool open(xcb_window_t parent)
    {
        scale = frame->getScaleFactor();
        updatePixelSize();
        const std::optional<Parent> about = askAbout(parent);
        if (!about)
            return false;
        depth = about->depth;
        // Handed the screen's root, the caller wants a window of its own on the desktop
        // (a plug-in format without a host window to embed in).
        topLevel = about->root == parent;
        if (!createWindow(parent, *about))
            return false;

        atoms = internAtoms(connection);
        if (topLevel)
            describeTopLevel();
        else
        {
            // XEmbed: the embedder may map and focus us; we map ourselves at once as
            // well, since many hosts embed without speaking the protocol.
            const std::uint32_t info[2] = {kXEmbedVersion, kXEmbedMapped};
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms[kXEmbedInfo],
                                atoms[kXEmbedInfo], 32, 2, info);
        }
        setSizeHints();
        gc = xcb_generate_id(connection);
        xcb_create_gc(connection, gc, window, 0, nullptr);
        keyboard = std::make_unique<Keyboard>(connection);
        backBuffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
        xcb_map_window(connection, window);
        xcb_flush(connection);
        maxRequestBytes = std::size_t{xcb_get_maximum_request_length(connection)} * 4;

        if (!runLoop->registerEventHandler(xcb_get_file_descriptor(connection), this))
        {
            std::cerr << "ztSynth editor: the host refused to watch the display connection\n";
            return false;
        }
        eventHandlerRegistered = true;
        timer = std::make_unique<RunLoopTimer>(runLoop, this);
        if (!timer->start(kTimerIntervalMs))
        {
            std::cerr << "ztSynth editor: the host refused the editor's timer\n";
            return false;
        }
        frame->invalid();
        return true;
    }

    void close() override
    {
        timer.reset();
        stopWatchingConnection();
        if (!connection)
            return;
        keyboard.reset();
        // Gone with the host's window, ours has nothing left to destroy. Any error of
        // what is sent here stays unread in the queue the disconnect throws away.
        if (window && !destroyed)
            xcb_destroy_window(connection, window);
        window = 0;
        // One round trip: when close returns, the server has removed the window (a host
        // looks at its window's children, or destroys it, next). The server frees the
        // graphics context with the connection.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        xcb_disconnect(connection);
        connection = nullptr;
        if (backBuffer)
            cairo_surface_destroy(backBuffer);
        backBuffer = nullptr;
    }

    unsigned long getWindowId() const override { return window; }
    bool isGone() const override { return destroyed || closeRequested; }

    bool getCurrentMousePosition(CPoint& where) const override
    {
        if (!connection || destroyed)
            return false;
        Owned<xcb_query_pointer_reply_t> pointer{
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, window), nullptr)};
        if (!pointer || !pointer->same_screen)
            return false;
        where = toFrame(pointer->win_x, pointer->win_y);
        return true;
    }

    void setScaleFactor(double newScale) override
    {
        scale = newScale;
        updatePixelSize();
        if (!connection)
            return;
        if (backBuffer)
            cairo_surface_destroy(backBuffer);
        backBuffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
        if (!destroyed)
        {
            // The hints first: a window manager holds a top-level window to them.
            setSizeHints();
            const std::uint32_t size[] = {static_cast<std::uint32_t>(pixelWidth),
                                          static_cast<std::uint32_t>(pixelHeight)};
            xcb_configure_window(connection, window,
                                 XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
            xcb_flush(connection);
        }
        frame->invalid();
    }

    void onEvent() override
    {
        if (connection)
            drainEvents();
    }

    void fire() override
    {
        if (!connection)
            return;
        drainEvents();
        frame->onTimer();
        if (!isGone())
            redraw();
    }

    // Copy: we become the owner of the CLIPBOARD selection and hand the text to
    // whoever asks for it, as long as the window lives and nobody else copies.
    bool setClipboardText(const std::string& utf8) override
    {
        if (!connection || destroyed)
            return false;
        xcb_set_selection_owner(connection, window, atoms[kClipboard], XCB_CURRENT_TIME);
        Owned<xcb_get_selection_owner_reply_t> owner{xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, atoms[kClipboard]), nullptr)};
        if (!owner || owner->owner != window)
            return false;
        offeredText = utf8;
        return true;
    }

    // Paste: what we offer ourselves, or the owner's text converted to UTF-8 into a
    // property of our window. The owner answers through the event queue; events that
    // arrive meanwhile wait for the next drain, so no view is re-entered from here.
    bool getClipboardText(std::string& utf8) override
    {
        if (!connection || destroyed)
            return false;
        if (offeredText)
        {
            utf8 = *offeredText;
            return true;
        }
        xcb_delete_property(connection, window, atoms[kPasteProperty]);
        xcb_convert_selection(connection, window, atoms[kClipboard], atoms[kUtf8String],
                              atoms[kPasteProperty], XCB_CURRENT_TIME);
        xcb_flush(connection);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kClipboardWaitMs);
        for (;;)
        {
            while (Owned<xcb_generic_event_t> event{xcb_poll_for_event(connection)})
            {
                if ((event->response_type & 0x7F) == XCB_SELECTION_NOTIFY)
                {
                    const auto& notify = as<xcb_selection_notify_event_t>(*event);
                    if (notify.requestor == window && notify.selection == atoms[kClipboard])
                        return notify.property != XCB_ATOM_NONE && readPastedText(utf8);
                }
                postponed.push_back(std::move(event));
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || xcb_connection_has_error(connection))
                return false;
            pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&watched, 1, static_cast<int>(left.count()));
        }
    }

private:
    CFrame* frame;
    IRunLoop* runLoop;
    xcb_connection_t* connection;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    std::uint8_t depth = 24;
    bool topLevel = false;
    std::array<xcb_atom_t, kAtomCount> atoms{};
    std::unique_ptr<Keyboard> keyboard;
    cairo_surface_t* backBuffer = nullptr;
    // A band of a dirty rectangle's rows, packed as one request sends them (the back
    // buffer's rows are wider); kept to spare an allocation per copy.
    std::vector<unsigned char> outgoing;
    std::size_t maxRequestBytes = 0;
    double scale = 1.0;
    // The back buffer's and the window's size: the frame's times the scale.
    int pixelWidth = 0;
    int pixelHeight = 0;
    bool eventHandlerRegistered = false;
    std::unique_ptr<RunLoopTimer> timer;
    // What we offer as the CLIPBOARD selection while we own it.
    std::optional<std::string> offeredText;
    // Events that arrived while a paste waited for its answer, handled afterwards.
    std::deque<Owned<xcb_generic_event_t>> postponed;
    // Our window was destroyed behind our back (with the host's), or the user asked the
    // window manager to close our top-level window.
    bool destroyed = false;
    bool closeRequested = false;

    void updatePixelSize()
    {
        const CRect& size = frame->getViewSize();
        pixelWidth = static_cast<int>(std::lround(size.getWidth() * scale));
        pixelHeight = static_cast<int>(std::lround(size.getHeight() * scale));
    }

    // What the window takes over from the host's.
    struct Parent
    {
        xcb_window_t root;
        xcb_visualid_t visual;
        xcb_colormap_t colormap;
        std::uint8_t depth;
    };

    // Nothing, with the reason on stderr, for a parent the server does not know or
    // one that is not true colour. Both questions go out at once; an unknown window
    // answers with errors instead of replies.
    std::optional<Parent> askAbout(xcb_window_t parent)
    {
        const auto attributesCookie = xcb_get_window_attributes(connection, parent);
        const auto geometryCookie = xcb_get_geometry(connection, parent);
        xcb_generic_error_t* error = nullptr;
        Owned<xcb_get_window_attributes_reply_t> attributes{
            xcb_get_window_attributes_reply(connection, attributesCookie, &error)};
        std::free(error);
        error = nullptr;
        Owned<xcb_get_geometry_reply_t> geometry{
            xcb_get_geometry_reply(connection, geometryCookie, &error)};
        std::free(error);
        if (!attributes || !geometry)
        {
            std::cerr << "ztSynth editor: the host's window 0x" << std::hex << parent << std::dec
                      << " does not exist on this display\n";
            return std::nullopt;
        }
        if (geometry->depth != 24 && geometry->depth != 32)
        {
            std::cerr << "ztSynth editor: the host's window has colour depth "
                      << int(geometry->depth) << "; only true colour is supported\n";
            return std::nullopt;
        }
        return Parent{geometry->root, attributes->visual, attributes->colormap, geometry->depth};
    }

    bool createWindow(xcb_window_t parent, const Parent& about)
    {
        // Values in the order of their mask bits.
        const std::uint32_t mask =
            XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
        const std::uint32_t values[] = {
            0, 0,
            XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS |
                XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_ENTER_WINDOW |
                XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_FOCUS_CHANGE |
                XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY,
            about.colormap};
        window = xcb_generate_id(connection);
        const xcb_void_cookie_t cookie = xcb_create_window_checked(
            connection, depth, window, parent, 0, 0, static_cast<std::uint16_t>(pixelWidth),
            static_cast<std::uint16_t>(pixelHeight), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, about.visual,
            mask, values);
        if (Owned<xcb_generic_error_t> failed{xcb_request_check(connection, cookie)})
        {
            std::cerr << "ztSynth editor: cannot create a window in the host's window\n";
            window = 0;
            return false;
        }
        return true;
    }

    // Window pixels to frame coordinates and back.
    CPoint toFrame(int x, int y) const { return CPoint(x / scale, y / scale); }
    CRect toFrame(const CRect& r) const
    {
        return CRect(std::floor(r.left / scale), std::floor(r.top / scale),
                     std::ceil(r.right / scale), std::ceil(r.bottom / scale));
    }
    CRect toPixels(const CRect& r) const
    {
        return CRect(std::floor(r.left * scale), std::floor(r.top * scale),
                     std::ceil(r.right * scale), std::ceil(r.bottom * scale));
    }

    void stopWatchingConnection()
    {
        if (eventHandlerRegistered)
            runLoop->unregisterEventHandler(this);
        eventHandlerRegistered = false;
    }

    // A window that is not meant to be resized: embedders size their child to these
    // hints, window managers keep a top-level window at them.
    void setSizeHints()
    {
        xcb_size_hints_t hints{};
        xcb_icccm_size_hints_set_min_size(&hints, pixelWidth, pixelHeight);
        xcb_icccm_size_hints_set_max_size(&hints, pixelWidth, pixelHeight);
        xcb_icccm_size_hints_set_base_size(&hints, pixelWidth, pixelHeight);
        xcb_icccm_set_wm_normal_hints(connection, window, &hints);
    }

    // The title (both the old Latin-1 property and the UTF-8 one desktops read) and the
    // close button's message instead of the window manager killing the connection.
    void describeTopLevel()
    {
        const auto length = static_cast<std::uint32_t>(std::strlen(kTitle));
        xcb_icccm_set_wm_name(connection, window, XCB_ATOM_STRING, 8, length, kTitle);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms[kNetWmName],
                            atoms[kUtf8String], 8, length, kTitle);
        xcb_icccm_set_wm_protocols(connection, window, atoms[kWmProtocols], 1,
                                   &atoms[kWmDeleteWindow]);
    }

    // The pasted text from our property, deleting it as the protocol asks. Text too
    // large for one property (the INCR protocol) is not taken.
    bool readPastedText(std::string& utf8)
    {
        Owned<xcb_get_property_reply_t> reply{xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 1, window, atoms[kPasteProperty], XCB_GET_PROPERTY_TYPE_ANY,
                             0, 1 << 20),
            nullptr)};
        if (!reply || reply->format != 8 ||
            (reply->type != atoms[kUtf8String] && reply->type != XCB_ATOM_STRING))
            return false;
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
        utf8.assign(bytes, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
        if (reply->type == XCB_ATOM_STRING)
            utf8 = latin1ToUtf8(utf8);
        return true;
    }

    static std::string latin1ToUtf8(const std::string& latin1)
    {
        std::string out;
        for (const unsigned char c : latin1)
        {
            if (c < 0x80)
                out += static_cast<char>(c);
            else
            {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }

    // Another program asks for the text we copied: as UTF-8 (UTF8_STRING, TEXT), as
    // Latin-1 when it is plain ASCII (STRING), or which of those we have (TARGETS).
    void answerSelectionRequest(const xcb_selection_request_event_t& request)
    {
        xcb_selection_notify_event_t answer{};
        answer.response_type = XCB_SELECTION_NOTIFY;
        answer.time = request.time;
        answer.requestor = request.requestor;
        answer.selection = request.selection;
        answer.target = request.target;
        answer.property = XCB_ATOM_NONE;
        // Old clients name no property: the target's name serves.
        const xcb_atom_t property = request.property ? request.property : request.target;
        const bool ours = offeredText && request.owner == window &&
                          request.selection == atoms[kClipboard];
        const bool ascii = offeredText && std::all_of(offeredText->begin(), offeredText->end(),
                                                      [](char c) { return (c & 0x80) == 0; });
        if (ours && request.target == atoms[kTargets])
        {
            const xcb_atom_t targets[] = {atoms[kTargets], atoms[kUtf8String], atoms[kText],
                                          XCB_ATOM_STRING};
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_ATOM, 32, ascii ? 4 : 3, targets);
            answer.property = property;
        }
        else if (ours && (request.target == atoms[kUtf8String] || request.target == atoms[kText] ||
                          (request.target == XCB_ATOM_STRING && ascii)))
        {
            const xcb_atom_t type =
                request.target == XCB_ATOM_STRING ? xcb_atom_t{XCB_ATOM_STRING} : atoms[kUtf8String];
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                type, 8, static_cast<std::uint32_t>(offeredText->size()),
                                offeredText->data());
            answer.property = property;
        }
        xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&answer));
        xcb_flush(connection);
    }

    void drainEvents()
    {
        while (!postponed.empty())
        {
            Owned<xcb_generic_event_t> event = std::move(postponed.front());
            postponed.pop_front();
            handle(*event);
        }
        while (Owned<xcb_generic_event_t> event{xcb_poll_for_event(connection)})
            handle(*event);
        // The server went away: the socket stays readable for good, and watching it
        // would keep the host's loop spinning.
        if (xcb_connection_has_error(connection) && !destroyed)
        {
            destroyed = true;
            stopWatchingConnection();
        }
    }

    void handle(const xcb_generic_event_t& event)
    {
        // The high bit marks events another client sent (the window manager's).
        switch (event.response_type & 0x7F)
        {
        // Errors of our requests come here. They are all harmless: a host may destroy
        // its window (and ours with it) before it removes the view, and drawing and
        // closing then meet a window that no longer exists.
        case 0: break;
        case XCB_EXPOSE:
        {
            const auto& e = as<xcb_expose_event_t>(event);
            if (e.window == window)
                frame->invalidRect(toFrame(CRect(e.x, e.y, e.x + e.width, e.y + e.height)));
            break;
        }
        case XCB_MAP_NOTIFY:
            if (as<xcb_map_notify_event_t>(event).event == window)
                frame->invalid();
            break;
        case XCB_DESTROY_NOTIFY:
            if (as<xcb_destroy_notify_event_t>(event).window == window)
                destroyed = true;
            break;
        case XCB_CLIENT_MESSAGE:
        {
            const auto& e = as<xcb_client_message_event_t>(event);
            if (topLevel && e.window == window && e.type == atoms[kWmProtocols] && e.format == 32 &&
                e.data.data32[0] == atoms[kWmDeleteWindow])
                closeRequested = true;
            break;
        }
        case XCB_SELECTION_REQUEST:
            answerSelectionRequest(as<xcb_selection_request_event_t>(event));
            break;
        case XCB_SELECTION_CLEAR:
            if (as<xcb_selection_clear_event_t>(event).selection == atoms[kClipboard])
                offeredText.reset();
            break;
        case XCB_MAPPING_NOTIFY:
        {
            xcb_mapping_notify_event_t mapping = as<xcb_mapping_notify_event_t>(event);
            keyboard->onMappingNotify(&mapping);
            break;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        {
            const auto& e = as<xcb_button_press_event_t>(event);
            if (e.event == window)
                onButton(e, (event.response_type & 0x7F) == XCB_BUTTON_PRESS);
            break;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        {
            const auto& e = as<xcb_key_press_event_t>(event);
            if (e.event == window)
                onKey(e, (event.response_type & 0x7F) == XCB_KEY_PRESS);
            break;
        }
        case XCB_MOTION_NOTIFY:
        {
            const auto& e = as<xcb_motion_notify_event_t>(event);
            if (e.event == window)
            {
                CPoint where = toFrame(e.event_x, e.event_y);
                frame->onMouseMoved(where, buttonsOf(e.state, 0));
            }
            break;
        }
        default: break;
        }
    }

    static int32_t buttonsOf(unsigned state, unsigned button)
    {
        int32_t buttons = 0;
        if (button == 1 || (state & XCB_BUTTON_MASK_1))
            buttons |= kLButton;
        if (button == 2 || (state & XCB_BUTTON_MASK_2))
            buttons |= kMButton;
        if (button == 3 || (state & XCB_BUTTON_MASK_3))
            buttons |= kRButton;
        if (state & XCB_MOD_MASK_SHIFT)
            buttons |= kShift;
        if (state & XCB_MOD_MASK_CONTROL)
            buttons |= kControl;
        if (state & (XCB_MOD_MASK_1 | XCB_MOD_MASK_5))
            buttons |= kAlt;
        return buttons;
    }

    void onKey(const xcb_key_press_event_t& e, bool press)
    {
        VstKeyCode key = keyCodeOf(keyboard->keysymOf(e.detail, e.state), e.state);
        if (!key.virt && !key.character)
            return;
        if (press)
            frame->onKeyDown(key);
        else
            frame->onKeyUp(key);
    }

    void onButton(const xcb_button_press_event_t& e, bool press)
    {
        CPoint where = toFrame(e.event_x, e.event_y);
        // Buttons 4 to 7 are the wheel's notches (vertical, then horizontal).
        if (e.detail >= 4 && e.detail <= 7)
        {
            if (press && e.detail <= 5)
                frame->onWheel(where, e.detail == 4 ? 1.f : -1.f, buttonsOf(e.state, 0));
            return;
        }
        const int32_t buttons = buttonsOf(press ? e.state : 0, e.detail);
        if (press)
        {
            if (frame->onMouseDown(where, buttons) != kMouseEventNotHandled)
                xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        }
        else
            frame->onMouseUp(where, buttons);
    }

    // Draws what changed into the back buffer and copies those rectangles to the window.
    void redraw()
    {
        if (!frame->hasDirtyRects() || !backBuffer)
            return;
        const std::vector<CRect> rects = frame->takeDirtyRects();
        for (const CRect& r : rects)
        {
            Cairo::DrawContext context(backBuffer, scale);
            frame->drawToContext(context, r);
        }
        cairo_surface_flush(backBuffer);
        // Only what the back buffer holds is copied, whatever size the host gave the
        // frame since.
        const CRect buffer(0, 0, pixelWidth, pixelHeight);
        for (const CRect& dirty : rects)
            if (CRect r = toPixels(dirty); !r.bound(buffer).isEmpty())
                copyToWindow(static_cast<int>(r.left), static_cast<int>(r.top),
                             static_cast<int>(r.getWidth()), static_cast<int>(r.getHeight()));
        xcb_flush(connection);
    }

    // The back buffer's ARGB32 pixels are what a true-colour window of depth 24 or 32
    // takes as 32-bit ZPixmap on a little-endian machine, so they go out as they are,
    // in bands of rows that each fit one request.
    void copyToWindow(int x, int y, int width, int height)
    {
        const unsigned char* pixels = cairo_image_surface_get_data(backBuffer);
        const int stride = cairo_image_surface_get_stride(backBuffer);
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
        const int rowsPerRequest = static_cast<int>(
            std::clamp<std::size_t>((maxRequestBytes - kPutImageHeaderBytes) / rowBytes, 1,
                                    static_cast<std::size_t>(height)));
        for (int top = y; top < y + height; top += rowsPerRequest)
        {
            const int rows = std::min(rowsPerRequest, y + height - top);
            outgoing.resize(rowBytes * static_cast<std::size_t>(rows));
            for (int row = 0; row < rows; ++row)
                std::memcpy(outgoing.data() + static_cast<std::size_t>(row) * rowBytes,
                            pixels + static_cast<std::ptrdiff_t>(top + row) * stride + x * 4,
                            rowBytes);
            xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc,
                          static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(rows),
                          static_cast<std::int16_t>(x), static_cast<std::int16_t>(top), 0, depth,
                          static_cast<std::uint32_t>(outgoing.size()), outgoing.data());
        }
    }
};

// Connects to $DISPLAY; the screen number it names goes to screen. Null, after saying
// why on stderr when asked to, without a display.
xcb_connection_t* connect(int* screen, bool complain)
{
    xcb_connection_t* connection = xcb_connect(nullptr, screen);
    if (!xcb_connection_has_error(connection))
        return connection;
    xcb_disconnect(connection);
    if (complain)
    {
        const char* name = std::getenv("DISPLAY");
        std::cerr << "ztSynth editor: cannot open the X display"
                  << (name ? std::string(" '") + name + "'" : std::string(" (DISPLAY is not set)"))
                  << "\n";
    }
    return nullptr;
}

} // namespace

std::unique_ptr<IPlatformFrame> Frame::create(CFrame* frame, void* parent,
                                              IPlatformFrameConfig* config)
{
    auto* x11Config = dynamic_cast<FrameConfig*>(config);
    if (!x11Config || !x11Config->runLoop)
    {
        std::cerr << "ztSynth editor: the host offers no run loop (Linux::IRunLoop); "
                     "the editor cannot open\n";
        return nullptr;
    }
    int screen = 0;
    xcb_connection_t* connection = connect(&screen, true);
    if (!connection)
        return nullptr;
    auto impl = std::make_unique<FrameImpl>(frame, x11Config->runLoop, connection);
    if (!impl->open(static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(parent))))
        return nullptr; // the destructor closes what was opened
    return impl;
}

unsigned long Frame::defaultRootWindow()
{
    int screen = 0;
    xcb_connection_t* connection = connect(&screen, false);
    if (!connection)
        return 0;
    const xcb_screen_t* s = screenNumbered(connection, screen);
    const unsigned long root = s ? s->root : 0;
    xcb_disconnect(connection);
    return root;
}

} // namespace X11
} // namespace VSTGUI
