/*
 * Decodes PNG bytes into one premultiplied BGRA WIC bitmap and hands out Direct2D copies of it,
 * per render target. decode() lets WIC read the image and, when the decoded format has no alpha,
 * asks pngColourKey() to find the transparent colour in the raw bytes. bitmapFor() searches the
 * copies already made before it makes another. Constructor and destructor keep a shared list of
 * living bitmaps, which forgetTarget() walks to drop a target's copies before that target is
 * released. The list has no lock, so all of this has to stay on one thread.
 */
#include "vstgui/platform/win32/d2dbitmap.h"

#include "vstgui/platform/win32/winstring.h"

#include <algorithm>
#include <cstring>

namespace VSTGUI {
namespace Win32 {

namespace {

// Every living bitmap, so that a render target going away can be forgotten by all.
std::vector<D2DBitmap*>& livingBitmaps()
{
    // The list owns nothing. Its pointers stay valid because a bitmap enters in its constructor
    // and leaves in its destructor.
    static std::vector<D2DBitmap*> bitmaps;
    return bitmaps;
}

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    // PNG stores numbers with the most significant byte first: 00 00 00 0D is 13. The bytes are
    // widened to unsigned 32 bits before the shift, so a high first byte cannot run into a sign
    // bit.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// A sample of depth bits as an 8-bit value, the way decoders expand them.
std::uint8_t eightBit(unsigned value, unsigned depth)
{
    // A 16-bit sample keeps its high byte: 0x12FF becomes 0x12.
    if (depth == 16)
        return static_cast<std::uint8_t>(value >> 8);
    if (depth == 8)
        return static_cast<std::uint8_t>(value);
    // Smaller depths are stretched to 0..255, and adding max / 2 rounds to the nearest value. At
    // depth 2, max is 3 and sample 2 gives (510 + 1) / 3 = 170. The min() caps a sample with bits
    // set above its depth.
    const unsigned max = (1u << depth) - 1;
    return static_cast<std::uint8_t>((std::min(value, max) * 255 + max / 2) / max);
}

bool hasAlphaChannel(IWICImagingFactory& wic, const WICPixelFormatGUID& format)
{
    ComPtr<IWICComponentInfo> info;
    ComPtr<IWICPixelFormatInfo2> pixelFormat;
    BOOL transparency = FALSE;
    // If a lookup fails, transparency stays FALSE, and decode() then looks for a colour key.
    if (SUCCEEDED(wic.CreateComponentInfo(format, &info)) && SUCCEEDED(info.As(&pixelFormat)))
        pixelFormat->SupportsTransparency(&transparency);
    return transparency;
}

} // namespace

bool pngColourKey(const std::vector<std::uint8_t>& png, std::uint8_t rgb[3])
{
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The 25 bytes are a whole IHDR chunk: length 4, type 4, data 13, checksum 4. Checking the
    // size first also keeps memcmp inside the buffer.
    if (png.size() < 8 + 25 || std::memcmp(png.data(), kSignature, 8) != 0)
        return false;
    unsigned depth = 0;
    unsigned colourType = 0;
    // A chunk takes 12 bytes besides its data (length, type, checksum), so the condition
    // guarantees that length and type can be read.
    for (size_t at = 8; at + 12 <= png.size();)
    {
        const std::uint32_t length = bigEndian32(&png[at]);
        const std::uint8_t* type = &png[at + 4];
        const std::uint8_t* data = &png[at + 8];
        // Written as a subtraction because adding a huge length could wrap round. The loop
        // condition keeps the right side from going below zero, and past this check the chunk's
        // data lies inside png.
        if (length > png.size() - at - 12)
            return false;
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13)
        {
            // Width and height fill the first eight data bytes; bit depth and colour type follow
            // them.
            depth = data[8];
            colourType = data[9];
        }
        else if (std::memcmp(type, "tRNS", 4) == 0)
        {
            // Grey (type 0) keys one sample, RGB (type 2) three; palettes carry alpha
            // per entry, which decoders apply themselves.
            if (colourType == 0 && length >= 2)
            {
                // A key sample takes two bytes whatever the depth. At depth 8, the bytes 00 80
                // give grey 0x80.
                rgb[0] = rgb[1] = rgb[2] = eightBit(std::uint32_t{data[0]} << 8 | data[1], depth);
                return true;
            }
            if (colourType == 2 && length >= 6)
            {
                for (int i = 0; i < 3; ++i)
                    rgb[i] = eightBit(std::uint32_t{data[2 * i]} << 8 | data[2 * i + 1], depth);
                return true;
            }
            return false;
        }
        else if (std::memcmp(type, "IDAT", 4) == 0)
            return false; // tRNS comes before the image data
        // From the first chunk at 8, a 13-byte IHDR leads to 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    return false;
}

D2DBitmap::D2DBitmap(ComPtr<IWICBitmap> p) : pixels(std::move(p))
{
    UINT width = 0;
    UINT height = 0;
    // p must not be null, since the size is read through it at once; decode() gets here only with
    // a finished bitmap.
    pixels->GetSize(&width, &height);
    size = CPoint(width, height);
    livingBitmaps().push_back(this);
}

D2DBitmap::~D2DBitmap()
{
    auto& all = livingBitmaps();
    // Without this, forgetTarget() would reach into a destroyed bitmap.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

std::unique_ptr<D2DBitmap> D2DBitmap::decode(const std::vector<std::uint8_t>& png,
                                             std::string& error)
{
    IWICImagingFactory* wic = wicFactory(&error);
    if (!wic)
        return nullptr;
    // The upper limit keeps the later cast of the size to DWORD lossless.
    if (png.empty() || png.size() > 0x7FFFFFFF)
    {
        error = png.empty() ? "no image data" : "image data too large";
        return nullptr;
    }
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    // Each step runs only while hr reports success, so the message below carries the first
    // failure. The stream reads png in place, without a copy.
    HRESULT hr = wic->CreateStream(&stream);
    if (SUCCEEDED(hr))
        hr = stream->InitializeFromMemory(const_cast<BYTE*>(png.data()),
                                          static_cast<DWORD>(png.size()));
    if (SUCCEEDED(hr))
        hr = wic->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                          &decoder);
    if (SUCCEEDED(hr))
        hr = decoder->GetFrame(0, &frame);
    if (FAILED(hr))
    {
        error = "not a readable image (" + hresultText(hr) + ")";
        return nullptr;
    }

    WICPixelFormatGUID format{};
    frame->GetPixelFormat(&format);
    std::uint8_t key[3] = {};
    // Decoders differ in whether they turn a colour key into alpha; it is applied here
    // when the decoded pixels came without an alpha channel.
    const bool keyed = !hasAlphaChannel(*wic, format) && pngColourKey(png, key);

    ComPtr<IWICFormatConverter> converter;
    ComPtr<IWICBitmap> bitmap;
    hr = wic->CreateFormatConverter(&converter);
    if (SUCCEEDED(hr))
        // Without alpha, opaque BGRA is premultiplied already; keyed pixels become
        // transparent black below, which is premultiplied too.
        hr = converter->Initialize(frame.Get(),
                                   keyed ? GUID_WICPixelFormat32bppBGRA
                                         : GUID_WICPixelFormat32bppPBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom);
    // Loading now gives the bitmap its own pixels, so it no longer depends on the stream or on the
    // caller's png.
    if (SUCCEEDED(hr))
        hr = wic->CreateBitmapFromSource(converter.Get(), WICBitmapCacheOnLoad, &bitmap);
    if (FAILED(hr))
    {
        error = "cannot decode the image (" + hresultText(hr) + ")";
        return nullptr;
    }
    if (keyed)
    {
        UINT width = 0;
        UINT height = 0;
        bitmap->GetSize(&width, &height);
        const WICRect all{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
        ComPtr<IWICBitmapLock> lock;
        UINT stride = 0;
        UINT bufferSize = 0;
        BYTE* data = nullptr;
        if (FAILED(bitmap->Lock(&all, WICBitmapLockRead | WICBitmapLockWrite, &lock)) ||
            FAILED(lock->GetStride(&stride)) || FAILED(lock->GetDataPointer(&bufferSize, &data)))
        {
            error = "cannot apply the image's colour key";
            return nullptr;
        }
        // Bytes lie in the order blue, green, red, alpha, so key[0], the red one, is compared with
        // p[2]. Rows start at multiples of stride, which may exceed width * 4. All four bytes are
        // cleared because a premultiplied pixel with alpha 0 must have no colour left.
        for (UINT y = 0; y < height; ++y)
            for (BYTE* p = data + size_t{y} * stride; p < data + size_t{y} * stride + width * 4;
                 p += 4)
                if (p[2] == key[0] && p[1] == key[1] && p[0] == key[2])
                    std::memset(p, 0, 4);
        // The write lock shuts out other access, so it has to go before CopyPixels() reads the
        // bitmap.
        lock.Reset();
        // The same bytes, now read as premultiplied.
        ComPtr<IWICBitmap> premultiplied;
        // A WIC bitmap keeps the format it was created with, so the change of format takes a new
        // bitmap built from the same rows.
        std::vector<BYTE> copy(size_t{stride} * height);
        bitmap->CopyPixels(&all, stride, static_cast<UINT>(copy.size()), copy.data());
        if (FAILED(wic->CreateBitmapFromMemory(width, height, GUID_WICPixelFormat32bppPBGRA, stride,
                                               static_cast<UINT>(copy.size()), copy.data(),
                                               &premultiplied)))
        {
            error = "cannot apply the image's colour key";
            return nullptr;
        }
        bitmap = premultiplied;
    }
    return std::unique_ptr<D2DBitmap>(new D2DBitmap(std::move(bitmap)));
}

ID2D1Bitmap* D2DBitmap::bitmapFor(ID2D1RenderTarget* target, const CRect* part)
{
    // An empty rectangle stands for the whole bitmap in the lookup. The pointer returned is not
    // owned by the caller: it lasts until forgetTarget() is called for the target or this bitmap
    // is destroyed.
    const CRect wanted = part ? *part : CRect();
    for (const Made& m : made)
        if (m.target == target && m.part == wanted)
            return m.bitmap.Get();

    const D2D1_BITMAP_PROPERTIES properties = D2D1::BitmapProperties(
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
    ComPtr<ID2D1Bitmap> bitmap;
    if (!part)
    {
        if (FAILED(target->CreateBitmapFromWicBitmap(pixels.Get(), &properties, &bitmap)))
            return nullptr;
    }
    else
    {
        const WICRect r{static_cast<INT>(part->left), static_cast<INT>(part->top),
                        static_cast<INT>(part->getWidth()), static_cast<INT>(part->getHeight())};
        if (r.Width <= 0 || r.Height <= 0)
            return nullptr;
        // The copy is packed without padding: a 32 by 32 part has a stride of 128 and takes 4096
        // bytes.
        const UINT stride = static_cast<UINT>(r.Width) * 4;
        std::vector<BYTE> copy(size_t{stride} * static_cast<UINT>(r.Height));
        if (FAILED(pixels->CopyPixels(&r, stride, static_cast<UINT>(copy.size()), copy.data())) ||
            FAILED(target->CreateBitmap(D2D1::SizeU(static_cast<UINT32>(r.Width),
                                                    static_cast<UINT32>(r.Height)),
                                        copy.data(), stride, &properties, &bitmap)))
            return nullptr;
    }
    // Only successes are stored, so a failed copy is tried again at the next draw. The target is
    // kept as a bare address and is not held alive.
    made.push_back({target, wanted, bitmap});
    return bitmap.Get();
}

void D2DBitmap::forgetTarget(ID2D1RenderTarget* target)
{
    for (D2DBitmap* b : livingBitmaps())
        b->made.erase(std::remove_if(b->made.begin(), b->made.end(),
                                     [target](const Made& m) { return m.target == target; }),
                      b->made.end());
}

} // namespace Win32
} // namespace VSTGUI
