/*
 * Draws off screen into a WIC bitmap through a Direct2D software target and gives the result out
 * as pixels or as a PNG file. create() calls BeginDraw and the target stays open for drawing until
 * the destructor ends it. Reading the image needs the drawing finished, so getPixels() and
 * savePNG() put their work between pause() and carryOn().
 */
#include "vstgui/platform/win32/wicoffscreencontext.h"

#include "vstgui/platform/win32/d2dbitmap.h"
#include "vstgui/platform/win32/winstring.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>

namespace VSTGUI {
namespace Win32 {

std::unique_ptr<COffscreenContext> WicOffscreenContext::create(const CPoint& size, double scale)
{
    // Rounded to whole pixels: 100.4 at scale 1.5 is 150.6, so 151. At least 1, since WIC makes no
    // bitmap without width or height.
    const int width = std::max(1, static_cast<int>(std::lround(size.x * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(size.y * scale)));
    std::string error;
    IWICImagingFactory* wic = wicFactory(&error);
    // Both calls write error only on failure, so WIC's reason survives if Direct2D is there; if
    // both fail, Direct2D's is the one reported.
    ID2D1Factory* d2d = d2dFactory(&error);
    ComPtr<IWICBitmap> image;
    ComPtr<ID2D1RenderTarget> target;
    HRESULT hr = E_FAIL;
    if (wic && d2d)
    {
        hr = wic->CreateBitmap(static_cast<UINT>(width), static_cast<UINT>(height),
                               GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, &image);
        // The target's pixel format matches the image's. At 96 dpi one Direct2D unit is one pixel,
        // which leaves scaling to the context's transform alone.
        if (SUCCEEDED(hr))
            hr = d2d->CreateWicBitmapRenderTarget(
                image.Get(),
                D2D1::RenderTargetProperties(
                    D2D1_RENDER_TARGET_TYPE_SOFTWARE,
                    D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
                    96.f, 96.f),
                &target);
        if (FAILED(hr))
            error = "Direct2D cannot draw into an image (" + hresultText(hr) + ")";
    }
    if (!target)
    {
        std::cerr << "ztSynth editor: " << error << "\n";
        return nullptr;
    }
    // Comes before the constructor, whose base pushes a clip. Clearing before that clip exists
    // makes the whole image transparent.
    target->BeginDraw();
    target->Clear(D2D1::ColorF(0, 0, 0, 0));
    return std::unique_ptr<COffscreenContext>(
        new WicOffscreenContext(image, target, size, scale, width, height));
}

// The base is initialised first, so t still holds the target when t.Get() is read. The base keeps
// a bare pointer; the member filled here keeps the target alive.
WicOffscreenContext::WicOffscreenContext(ComPtr<IWICBitmap> i, ComPtr<ID2D1RenderTarget> t,
                                         const CPoint& size, double scale, int width, int height)
    : D2DContext<COffscreenContext>(t.Get(), size, scale), image(std::move(i)),
      target(std::move(t)), pixelWidth(width), pixelHeight(height)
{
}

WicOffscreenContext::~WicOffscreenContext()
{
    // The order matters: the clip comes off before EndDraw, and the cached bitmaps are dropped
    // while the target still exists and its address cannot belong to another.
    finish();
    target->EndDraw();
    D2DBitmap::forgetTarget(target.Get());
}

bool WicOffscreenContext::pause()
{
    finish();
    // EndDraw reports errors from the drawing calls since BeginDraw, as those return nothing
    // themselves.
    return SUCCEEDED(target->EndDraw());
}

void WicOffscreenContext::carryOn()
{
    // BeginDraw comes first because resume() pushes the clip again. Each pause() needs this call
    // after it, or later drawing happens on a closed target.
    target->BeginDraw();
    resume();
}

std::vector<std::uint32_t> WicOffscreenContext::getPixels()
{
    pause();
    // Premultiplied BGRA bytes are 0xAARRGGBB words on a little-endian machine.
    std::vector<std::uint32_t> pixels(static_cast<size_t>(pixelWidth) * pixelHeight);
    const WICRect all{0, 0, pixelWidth, pixelHeight};
    // Rows are packed: 3 by 2 pixels have a stride of 12 and take 24 bytes. A failed copy gives
    // transparent pixels in the usual number.
    if (FAILED(image->CopyPixels(&all, static_cast<UINT>(pixelWidth) * 4,
                                 static_cast<UINT>(pixels.size() * 4),
                                 reinterpret_cast<BYTE*>(pixels.data()))))
        std::fill(pixels.begin(), pixels.end(), 0u);
    carryOn();
    return pixels;
}

bool WicOffscreenContext::savePNG(const std::string& path, std::string& error)
{
    const bool drawn = pause();
    // Nothing is written after failed drawing, and encode() fills error itself. carryOn() follows
    // in either case, so the context can still be drawn on.
    const bool saved = drawn && encode(path, error);
    if (!drawn)
        error = "drawing the image failed";
    carryOn();
    return saved;
}

bool WicOffscreenContext::encode(const std::string& path, std::string& error)
{
    IWICImagingFactory* wic = wicFactory(&error);
    if (!wic)
        return false;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IWICFormatConverter> straight;
    // PNG stores straight alpha.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    HRESULT hr = wic->CreateStream(&stream);
    if (SUCCEEDED(hr))
        hr = stream->InitializeFromFilename(toWide(path).c_str(), GENERIC_WRITE);
    if (FAILED(hr))
    {
        error = "cannot write '" + path + "' (" + hresultText(hr) + ")";
        return false;
    }
    hr = wic->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(hr))
        hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr))
        hr = encoder->CreateNewFrame(&frame, nullptr);
    if (SUCCEEDED(hr))
        hr = frame->Initialize(nullptr);
    if (SUCCEEDED(hr))
        hr = frame->SetSize(static_cast<UINT>(pixelWidth), static_cast<UINT>(pixelHeight));
    // The encoder may replace format with the nearest one it supports, so the converter below is
    // set up only afterwards, with the format that came back.
    if (SUCCEEDED(hr))
        hr = frame->SetPixelFormat(&format);
    if (SUCCEEDED(hr))
        hr = wic->CreateFormatConverter(&straight);
    // Converting divides the colour by alpha: a stored red of 128 at alpha 128 becomes 255.
    if (SUCCEEDED(hr))
        hr = straight->Initialize(image.Get(), format, WICBitmapDitherTypeNone, nullptr, 0.0,
                                  WICBitmapPaletteTypeCustom);
    if (SUCCEEDED(hr))
        hr = frame->WriteSource(straight.Get(), nullptr);
    // The frame is committed before the encoder, whose commit completes the file.
    if (SUCCEEDED(hr))
        hr = frame->Commit();
    if (SUCCEEDED(hr))
        hr = encoder->Commit();
    if (FAILED(hr))
    {
        error = "cannot encode '" + path + "' as PNG (" + hresultText(hr) + ")";
        return false;
    }
    return true;
}

} // namespace Win32
} // namespace VSTGUI
