// An off-screen image drawn by Direct2D's software renderer into a WIC bitmap: the
// screenshots of tests and tools, and text measuring without a window.
// User-interface thread only.
#pragma once

#include "vstgui/platform/win32/d2ddrawcontext.h"

#include <memory>
#include <string>

namespace VSTGUI {
namespace Win32 {

class WicOffscreenContext : public D2DContext<COffscreenContext>
{
public:
    // Null, with the reason on stderr, when the system cannot make the image.
    static std::unique_ptr<COffscreenContext> create(const CPoint& size, double scale);
    ~WicOffscreenContext() override;

    std::vector<std::uint32_t> getPixels() override;
    int getPixelWidth() const override { return pixelWidth; }
    int getPixelHeight() const override { return pixelHeight; }
    bool savePNG(const std::string& path, std::string& error) override;

private:
    WicOffscreenContext(ComPtr<IWICBitmap> image, ComPtr<ID2D1RenderTarget> target,
                        const CPoint& size, double scale, int width, int height);

    ComPtr<IWICBitmap> image;
    ComPtr<ID2D1RenderTarget> target;
    int pixelWidth;
    int pixelHeight;

    // Ends the drawing so far, so that its pixels reach the image (which is locked
    // while Direct2D draws); false when it failed. carryOn starts drawing again.
    bool pause();
    void carryOn();
    bool encode(const std::string& path, std::string& error);
};

} // namespace Win32
} // namespace VSTGUI
