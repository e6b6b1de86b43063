// A decoded PNG as Direct2D draws it: the pixels stay in a WIC bitmap (premultiplied
// BGRA); each render target gets its own Direct2D copy, made when first drawn there.
// User-interface thread only.
#pragma once

#include "vstgui/lib/platform/iplatformbitmap.h"
#include "vstgui/platform/win32/systemservices.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VSTGUI {
namespace Win32 {

class D2DBitmap : public IPlatformBitmap
{
public:
    // Null, with the reason in error, when the bytes are no image WIC can decode.
    static std::unique_ptr<D2DBitmap> decode(const std::vector<std::uint8_t>& png,
                                             std::string& error);
    ~D2DBitmap() override;

    CPoint getSize() const override { return size; }

    // This bitmap on target, or the part of it given (whole pixels inside the bitmap):
    // made on first use and kept. Null when the target cannot make it.
    ID2D1Bitmap* bitmapFor(ID2D1RenderTarget* target, const CRect* part = nullptr);

    // Lets go of every bitmap made on target. Whoever releases a render target calls
    // this first, so that a later target at the same address is not given them.
    static void forgetTarget(ID2D1RenderTarget* target);

private:
    explicit D2DBitmap(ComPtr<IWICBitmap> pixels);

    struct Made
    {
        ID2D1RenderTarget* target;
        CRect part; // empty: the whole bitmap
        ComPtr<ID2D1Bitmap> bitmap;
    };
    ComPtr<IWICBitmap> pixels;
    CPoint size;
    std::vector<Made> made;
};

// The tRNS colour key of a PNG without an alpha channel, scaled to 8 bits per channel
// as decoders expand the samples; false when there is none (or the bytes are no PNG).
bool pngColourKey(const std::vector<std::uint8_t>& png, std::uint8_t rgb[3]);

} // namespace Win32
} // namespace VSTGUI
