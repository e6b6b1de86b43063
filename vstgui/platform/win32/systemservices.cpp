#include "vstgui/platform/win32/systemservices.h"

#include "vstgui/platform/win32/winstring.h"

namespace VSTGUI {
namespace Win32 {

namespace {

// A factory made once; a failure is remembered too, so the reason is told every time
// without asking the system again. The objects are never released: the process may
// be ending, with the system's DLLs gone, when static objects are destroyed.
template <typename T>
struct Made
{
    T* object = nullptr;
    std::string error;

    T* get(std::string* why) const
    {
        if (!object && why)
            *why = error;
        return object;
    }
};

} // namespace

ID2D1Factory* d2dFactory(std::string* error)
{
    static const Made<ID2D1Factory> made = [] {
        Made<ID2D1Factory> m;
        // Single-threaded: every window and drawing lives on the user-interface thread.
        const HRESULT hr = D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, &m.object);
        if (FAILED(hr))
            m.error = "Direct2D is not available (" + hresultText(hr) + ")";
        return m;
    }();
    return made.get(error);
}

IDWriteFactory* dwriteFactory(std::string* error)
{
    static const Made<IDWriteFactory> made = [] {
        Made<IDWriteFactory> m;
        const HRESULT hr =
            DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                reinterpret_cast<IUnknown**>(&m.object));
        if (FAILED(hr))
            m.error = "DirectWrite is not available (" + hresultText(hr) + ")";
        return m;
    }();
    return made.get(error);
}

IWICImagingFactory* wicFactory(std::string* error)
{
    static const Made<IWICImagingFactory> made = [] {
        Made<IWICImagingFactory> m;
        HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(&m.object));
        if (hr == CO_E_NOTINITIALIZED)
        {
            // A host whose user-interface thread never entered COM: enter it here, for
            // good, as a window thread does (single-threaded apartment).
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS(&m.object));
        }
        if (FAILED(hr))
            m.error = "the Windows Imaging Component is not available (" + hresultText(hr) + ")";
        return m;
    }();
    return made.get(error);
}

HINSTANCE moduleInstance()
{
    // The module whose code this is: asking by the address of one of our functions
    // gives the plug-in's DLL inside a host (the handle its DllMain was given), and
    // the program itself for a test that links this library.
    static const HINSTANCE instance = [] {
        HMODULE module = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&moduleInstance), &module);
        return module;
    }();
    return instance;
}

} // namespace Win32
} // namespace VSTGUI
