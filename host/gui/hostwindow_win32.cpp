#include "gui/hostwindow_win32.h"

#include "core/errors.h"
#include "core/wintext.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <cstdint>
#include <vector>

namespace zthost {

using namespace Steinberg;
using Microsoft::WRL::ComPtr;

namespace {

const wchar_t kWindowClass[] = L"zthost editor window";
// A fixed-size window, as the editor has one size per scale: no sizing border, no
// maximize box.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                         WS_CLIPCHILDREN;
constexpr DWORD kExStyle = 0;

HINSTANCE thisModule()
{
    return GetModuleHandleW(nullptr);
}

void check(HRESULT result, const char* what)
{
    if (FAILED(result))
    {
        char code[16];
        wsprintfA(code, "0x%08lX", static_cast<unsigned long>(result));
        throw Error(std::string(what) + " (" + code + ")");
    }
}

// The client area's pixels as 24-bit BGR rows, top row first, into a PNG through WIC.
void writePng(const std::string& path, int width, int height, const std::uint8_t* bgrx)
{
    ComPtr<IWICImagingFactory> factory;
    check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                           IID_PPV_ARGS(&factory)),
          "cannot create the imaging factory");
    ComPtr<IWICStream> stream;
    check(factory->CreateStream(&stream), "cannot create a stream");
    check(stream->InitializeFromFilename(wideFromUtf8(path).c_str(), GENERIC_WRITE),
          ("cannot write '" + path + "'").c_str());
    ComPtr<IWICBitmapEncoder> encoder;
    check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder),
          "cannot create a PNG encoder");
    check(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), "cannot start the PNG");
    ComPtr<IWICBitmapFrameEncode> frame;
    check(encoder->CreateNewFrame(&frame, nullptr), "cannot add the PNG's image");
    check(frame->Initialize(nullptr), "cannot start the PNG's image");
    check(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)),
          "cannot size the PNG's image");
    // Opaque RGB, as the window has no transparency.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    check(frame->SetPixelFormat(&format), "cannot set the PNG's pixel format");
    if (format != GUID_WICPixelFormat24bppBGR)
        throw Error("the PNG encoder does not take 24-bit pixels");
    const UINT stride = static_cast<UINT>((width * 3 + 3) & ~3);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rows[static_cast<std::size_t>(y) * stride + x * 3 + c] =
                    bgrx[(static_cast<std::size_t>(y) * width + x) * 4 + c];
    check(frame->WritePixels(static_cast<UINT>(height), stride, static_cast<UINT>(rows.size()),
                             rows.data()),
          "cannot write the PNG's pixels");
    check(frame->Commit(), "cannot finish the PNG's image");
    check(encoder->Commit(), ("cannot finish '" + path + "'").c_str());
}

} // namespace

HostWindow::HostWindow(MessageLoop& l, int w, int h, const std::string& title)
    : loop(l), width(w), height(h)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = thisModule();
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // Black where no view draws, as the X11 window of the Linux build.
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw Error("cannot register the editor window's class");
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    window = CreateWindowExW(kExStyle, kWindowClass, wideFromUtf8(title).c_str(), kStyle,
                             CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                             frame.bottom - frame.top, nullptr, nullptr, thisModule(), nullptr);
    if (!window)
        throw Error("cannot create the editor window");
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The frame Windows (or wine's window manager) drew may not match what was asked:
    // the client area is what must be the view's size.
    fitClientArea();
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
}

HostWindow::~HostWindow()
{
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
}

void HostWindow::fitClientArea()
{
    RECT client{};
    RECT outer{};
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    const int extraWidth = (outer.right - outer.left) - (client.right - client.left);
    const int extraHeight = (outer.bottom - outer.top) - (client.bottom - client.top);
    SetWindowPos(window, nullptr, 0, 0, width + extraWidth, height + extraHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK HostWindow::windowProc(HWND handle, UINT message, WPARAM w, LPARAM l)
{
    auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
    if (self)
    {
        switch (message)
        {
        case WM_CLOSE:
            // Like the X11 window's close button: the loop ends, the window stays until
            // the editor is closed and the window destroyed in order.
            self->closed = true;
            self->loop.stop();
            return 0;
        case WM_ACTIVATE:
            // Where the keys went, to give them back when the window is active again.
            if (LOWORD(w) == WA_INACTIVE)
            {
                const HWND focus = GetFocus();
                self->lastFocus = focus && IsChild(handle, focus) ? focus : nullptr;
            }
            break;
        case WM_SETFOCUS:
        {
            // Keys belong to the editor: as a dialog hands focus to its control, the
            // window hands it to the view (or to where it was inside the view).
            HWND target = self->lastFocus && IsChild(handle, self->lastFocus) ? self->lastFocus
                                                                               : self->embedded();
            if (target)
            {
                SetFocus(target);
                return 0;
            }
            break;
        }
        case WM_PRINTCLIENT:
        {
            RECT client{};
            GetClientRect(handle, &client);
            FillRect(reinterpret_cast<HDC>(w), &client,
                     static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            return 0;
        }
        default:
            break;
        }
    }
    return DefWindowProcW(handle, message, w, l);
}

HWND HostWindow::embedded() const
{
    return GetWindow(window, GW_CHILD);
}

int HostWindow::childWindowCount() const
{
    int count = 0;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        ++count;
    return count;
}

bool HostWindow::click(int x, int y)
{
    const HWND child = embedded();
    if (!child)
        return false;
    // Posted messages come before WM_PAINT: a view still waiting for its first paint
    // would take the click before it has shown anything, which no user can do.
    UpdateWindow(child);
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageW(child, WM_MOUSEMOVE, 0, at);
    PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(child, WM_LBUTTONUP, 0, at);
    return true;
}

tresult PLUGIN_API HostWindow::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (!view || !newSize)
        return kInvalidArgument;
    width = newSize->getWidth();
    height = newSize->getHeight();
    fitClientArea();
    return view->onSize(newSize);
}

void HostWindow::screenshot(const std::string& path)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!memory || !bitmap)
    {
        if (bitmap)
            DeleteObject(bitmap);
        if (memory)
            DeleteDC(memory);
        throw Error("cannot make a bitmap of the window's size");
    }
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    // The window paints its own client area, then each child draws itself at its place:
    // WM_PRINT with PRF_CHILDREN is not carried down to children by every DefWindowProc.
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    // From the bottom of the children's z-order up, so that upper ones cover lower ones.
    const HWND top = GetWindow(window, GW_CHILD);
    for (HWND child = top ? GetWindow(top, GW_HWNDLAST) : nullptr; child;
         child = GetWindow(child, GW_HWNDPREV))
    {
        if (!IsWindowVisible(child))
            continue;
        RECT area{};
        GetWindowRect(child, &area);
        MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&area), 2);
        POINT origin{};
        SetViewportOrgEx(memory, area.left, area.top, &origin);
        SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(memory),
                     PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
        SetViewportOrgEx(memory, origin.x, origin.y, nullptr);
    }
    GdiFlush();
    try
    {
        writePng(path, width, height, static_cast<const std::uint8_t*>(bits));
    }
    catch (...)
    {
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
        throw;
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

} // namespace zthost
