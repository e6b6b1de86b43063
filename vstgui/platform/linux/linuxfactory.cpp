// The Linux platform: X11 windows through xcb, cairo drawing, Pango text, PNGs decoded
// by cairo, expat for XML, resources from the bundle's Resources folder.
#include "vstgui/lib/platform/iplatformfactory.h"

#include "vstgui/platform/linux/cairobitmap.h"
#include "vstgui/platform/linux/cairodrawcontext.h"
#include "vstgui/platform/linux/expatreader.h"
#include "vstgui/platform/linux/pangofont.h"
#include "vstgui/platform/linux/x11frame.h"
#include "vstgui/platform/linux/x11platform.h"
#include "vstgui/platform/linux/x11timer.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

namespace VSTGUI {

namespace {

// Holds no state: each method passes its work to the X11, Cairo or Expat code and gives the caller
// sole ownership of the object made.
class LinuxFactory : public IPlatformFactory
{
public:
    std::unique_ptr<IPlatformFrame> createFrame(CFrame* frame, void* parent, PlatformType type,
                                                IPlatformFrameConfig* config) const override
    {
        // The default native type counts as X11 here, so parent is read as an X11 window id in
        // both cases.
        if (type != PlatformType::kX11EmbedWindowID && type != PlatformType::kDefaultNative)
        {
            std::cerr << "ztSynth editor: only X11 window embedding is supported\n";
            return nullptr;
        }
        return X11::Frame::create(frame, parent, config);
    }

    bool readResource(const std::string& name, ResourceType, std::vector<std::uint8_t>& bytes,
                      std::string& error) const override
    {
        // A name starting with a slash is taken as a full path. Others are looked up in the
        // resource folder, so "knob.png" becomes that folder's path, a slash and "knob.png". An
        // empty name also goes the second way, and the test for it keeps name[0] from being looked
        // at.
        const std::string file =
            !name.empty() && name[0] == '/' ? name : X11::getResourcePath() + "/" + name;
        std::ifstream in(file, std::ios::binary);
        if (!in)
        {
            error = "cannot open '" + file + "': " + std::strerror(errno);
            return false;
        }
        // Replaces whatever bytes held before. An empty file is no error here: it gives an empty
        // vector.
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad())
        {
            error = "cannot read '" + file + "'";
            return false;
        }
        return true;
    }

    std::unique_ptr<IPlatformBitmap> createBitmap(const std::vector<std::uint8_t>& png,
                                                  std::string& error) const override
    {
        return Cairo::Bitmap::fromPNG(png, error);
    }

    std::unique_ptr<IPlatformFont> createFont(const CFontDesc& font) const override
    {
        // The font object stores its own copy of the description, so the caller's may change or go
        // away afterwards.
        return std::make_unique<Cairo::PangoFont>(font);
    }

    std::unique_ptr<IPlatformTimer> createTimer(IPlatformTimerCallback* callback,
                                                IPlatformFrameConfig* config) const override
    {
        // The cast gives null for a null config as well as for one of another type, so one test
        // covers both. Without a run loop there is nothing to drive a timer, and callers must
        // expect null.
        auto* x11Config = dynamic_cast<X11::FrameConfig*>(config);
        if (!x11Config || !x11Config->runLoop)
            return nullptr;
        return std::make_unique<X11::RunLoopTimer>(x11Config->runLoop, callback);
    }

    std::unique_ptr<COffscreenContext> createOffscreenContext(const CPoint& size,
                                                              double scale) const override
    {
        // Rounds to the nearest pixel, as the X11 frame does for its window: 101 at scale 1.5 is
        // 151.5 and becomes 152, where a plain cast would give 151. The context works its view
        // size back from those pixels, so it can differ slightly from the size asked for.
        return Cairo::DrawContext::makeImage(static_cast<int>(std::lround(size.x * scale)),
                                             static_cast<int>(std::lround(size.y * scale)), scale);
    }

    bool parseXml(const std::vector<std::uint8_t>& document, IXmlContentHandler& handler,
                  std::string& error) const override
    {
        return Expat::parseXml(document, handler, error);
    }
};

} // namespace

const IPlatformFactory& getPlatformFactory()
{
    // Built on the first call, which C++ makes safe across threads, and the reference stays valid
    // until the program's static objects are destroyed.
    static const LinuxFactory factory;
    return factory;
}

} // namespace VSTGUI
