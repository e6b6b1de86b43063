// Drawing with Direct2D on any render target: a window's, a device context's (for
// WM_PRINT) or a WIC bitmap's (off-screen images). Rectangles and bitmaps land on the
// same pixels as with the Linux platform's cairo code. The owner of the target calls
// BeginDraw before the context draws and finish() before EndDraw.
// User-interface thread only.
#pragma once

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/platform/win32/systemservices.h"

namespace VSTGUI {
namespace Win32 {

// What a DirectWrite font needs of the context it draws into.
class ID2DSurface
{
public:
    virtual ~ID2DSurface() = default;
    virtual ID2D1RenderTarget* renderTarget() const = 0;
    // The context's brush, set to that colour; null when the target could not make one.
    virtual ID2D1SolidColorBrush* brushOf(const CColor& color) = 0;
};

// The drawing of CDrawContext on a render target, over either kind of context.
template <typename Base>
class D2DContext : public Base, public ID2DSurface
{
public:
    // target must outlive the context. size is in view pixels; the target's pixels
    // are size times scale.
    D2DContext(ID2D1RenderTarget* target, const CPoint& size, double scale);

    void drawRect(const CRect& r, CDrawStyle style) override;
    void drawEllipse(const CRect& r, CDrawStyle style) override;
    void drawLine(const CPoint& from, const CPoint& to) override;
    void drawBitmap(const CBitmap& bitmap, const CRect& r, const CPoint& bitmapOffset = {},
                    double alpha = 1.0) override;

    ID2D1RenderTarget* renderTarget() const override { return target; }
    ID2D1SolidColorBrush* brushOf(const CColor& color) override;

    // Takes the context's clip off the target, as EndDraw requires.
    void finish();
    // Sets the transform and the current clip again (after a new BeginDraw).
    void resume();

protected:
    void applyClip(const CRect& clip) override;

private:
    ID2D1RenderTarget* target;
    ComPtr<ID2D1SolidColorBrush> brush;
    ComPtr<ID2D1StrokeStyle> roundEnds; // made when first needed
    bool clipPushed = false;

    void fill(double left, double top, double right, double bottom, const CColor& color);
};

using D2DDrawContext = D2DContext<CDrawContext>;

extern template class D2DContext<CDrawContext>;
extern template class D2DContext<COffscreenContext>;

} // namespace Win32
} // namespace VSTGUI
