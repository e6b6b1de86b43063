// Fake input through the X server with XTest: what a mouse and a keyboard would send,
// in window coordinates of one window.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <string>

// Holds one X connection and turns window positions, buttons and key symbols into XTest events.
// Each sending method ends in XSync, so the server has taken in the request before the next one
// follows. A click is moveTo and then button down and up, because button carries no position of
// its own.
class FakeInput
{
public:
    FakeInput() : display(XOpenDisplay(nullptr)) {}
    ~FakeInput()
    {
        if (display)
            XCloseDisplay(display);
    }
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;

    Display* get() const { return display; }

    void moveTo(unsigned long window, int x, int y)
    {
        int rootX = 0;
        int rootY = 0;
        Window child = 0;
        // XTest motion wants root coordinates, so the window's are translated first; -1 below
        // means the screen the pointer is on.
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY,
                              &child);
        XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
        XSync(display, False);
    }
    void button(unsigned button, bool down)
    {
        XTestFakeButtonEvent(display, button, down, CurrentTime);
        XSync(display, False);
    }
    void key(KeySym sym, bool down)
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down, CurrentTime);
        XSync(display, False);
    }
    void tap(KeySym sym)
    {
        key(sym, true);
        key(sym, false);
    }
    void type(const std::string& text)
    {
        for (char c : text)
            tap(XStringToKeysym(std::string(1, c).c_str()));
    }

private:
    Display* display;
};
