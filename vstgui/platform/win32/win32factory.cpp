// The Windows platform: Win32 windows, Direct2D drawing, DirectWrite text, WIC
// images and XmlLite, all part of Windows itself.
#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/platform/iplatformfactory.h"
#include "vstgui/platform/win32/d2dbitmap.h"
#include "vstgui/platform/win32/dwritefont.h"
#include "vstgui/platform/win32/wicoffscreencontext.h"
#include "vstgui/platform/win32/win32frame.h"
#include "vstgui/platform/win32/win32resources.h"
#include "vstgui/platform/win32/win32timer.h"
#include "vstgui/platform/win32/xmllitereader.h"

#include <iostream>

namespace VSTGUI {

namespace {

// Holds no state, so its methods can be const and one shared instance can serve all callers. Apart
// from the window type test in createFrame, each call passes straight on to the Win32 class or
// function behind it, and a null or false result goes back to the caller unchanged.
class Win32Factory : public IPlatformFactory
{
public:
    std::unique_ptr<IPlatformFrame> createFrame(CFrame* frame, void* parent, PlatformType type,
                                                IPlatformFrameConfig*) const override
    {
        // kDefaultNative is accepted as another way to say HWND. A different type is refused
        // before parent is cast, since the cast itself checks nothing.
        if (type != PlatformType::kHWND && type != PlatformType::kDefaultNative)
        {
            std::cerr << "ztSynth editor: on Windows the host's window must be an HWND\n";
            return nullptr;
        }
        return Win32::Frame::create(frame, static_cast<HWND>(parent));
    }

    bool readResource(const std::string& name, ResourceType type, std::vector<std::uint8_t>& bytes,
                      std::string& error) const override
    {
        return Win32::readResource(name, type, bytes, error);
    }

    std::unique_ptr<IPlatformBitmap> createBitmap(const std::vector<std::uint8_t>& png,
                                                  std::string& error) const override
    {
        return Win32::D2DBitmap::decode(png, error);
    }

    std::unique_ptr<IPlatformFont> createFont(const CFontDesc& font) const override
    {
        return Win32::DWriteFont::create(font);
    }

    std::unique_ptr<IPlatformTimer> createTimer(IPlatformTimerCallback* callback,
                                                IPlatformFrameConfig*) const override
    {
        // No window is given here, whereas FrameImpl passes its own window to the timer it makes
        // for itself.
        return std::make_unique<Win32::Win32Timer>(callback, nullptr);
    }

    std::unique_ptr<COffscreenContext> createOffscreenContext(const CPoint& size,
                                                              double scale) const override
    {
        return Win32::WicOffscreenContext::create(size, scale);
    }

    bool parseXml(const std::vector<std::uint8_t>& document, IXmlContentHandler& handler,
                  std::string& error) const override
    {
        return Win32::parseXml(document, handler, error);
    }
};

} // namespace

const IPlatformFactory& getPlatformFactory()
{
    // Built on the first call and kept until the module unloads, so the returned reference stays
    // valid that long.
    static const Win32Factory factory;
    return factory;
}

} // namespace VSTGUI
