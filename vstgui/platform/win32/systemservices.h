// The system services the Windows platform draws and reads with, made on first use
// (never while the module loads: that runs under the loader lock) and kept for the
// life of the process: Direct2D, DirectWrite and WIC factories, and the module's own
// instance handle. User-interface thread only.
#pragma once

#include <d2d1.h>
#include <dwrite.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <string>

namespace VSTGUI {
namespace Win32 {

using Microsoft::WRL::ComPtr;

// Null, with the reason in error, when the system lacks the service.
ID2D1Factory* d2dFactory(std::string* error = nullptr);
IDWriteFactory* dwriteFactory(std::string* error = nullptr);
IWICImagingFactory* wicFactory(std::string* error = nullptr);

// The module this code is linked into (the plug-in's DLL, or a test program linking
// the library): where its window class and resources belong.
HINSTANCE moduleInstance();

} // namespace Win32
} // namespace VSTGUI
