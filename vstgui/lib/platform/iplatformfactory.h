// Everything platform-specific the platform-free layer asks for, made by the one
// factory each platform folder provides (vstgui/platform/<name>/): windows, drawing
// contexts, bitmaps, fonts, timers, the plug-in's resources and XML reading.
// User-interface thread only.
#pragma once

#include "vstgui/lib/cfont.h"
#include "vstgui/lib/platform/iplatformbitmap.h"
#include "vstgui/lib/platform/iplatformfont.h"
#include "vstgui/lib/platform/iplatformframe.h"
#include "vstgui/lib/platform/iplatformtimer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace VSTGUI {

class CFrame;
class COffscreenContext;

// What an XML reader reports, element by element in document order.
class IXmlContentHandler
{
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;
    virtual ~IXmlContentHandler() = default;
    // False stops the reading: the document is then rejected with error.
    virtual bool startElement(const std::string& name, const Attributes& attributes,
                              std::string& error) = 0;
    virtual void endElement(const std::string& name) = 0;
};

// The kinds of resource a plug-in carries (on Windows, the resource types).
enum class ResourceType
{
    kData, // the UI description
    kPNG,  // bitmaps
};

class IPlatformFactory
{
public:
    virtual ~IPlatformFactory() = default;

    // The window for frame inside parent; null, with the reason logged, when it
    // cannot be made (no display, a parent the system does not know, ...).
    virtual std::unique_ptr<IPlatformFrame> createFrame(CFrame* frame, void* parent,
                                                        PlatformType type,
                                                        IPlatformFrameConfig* config) const = 0;
    // The bytes of one of the plug-in's resources. name is what the UI description
    // says (a file name); an absolute path is read as a file. False, with the reason
    // in error, when it is missing or unreadable.
    virtual bool readResource(const std::string& name, ResourceType type,
                              std::vector<std::uint8_t>& bytes, std::string& error) const = 0;
    // Decodes a PNG; null, with the reason in error, when the bytes are no image. A
    // tRNS colour key becomes alpha 0.
    virtual std::unique_ptr<IPlatformBitmap> createBitmap(const std::vector<std::uint8_t>& png,
                                                          std::string& error) const = 0;
    virtual std::unique_ptr<IPlatformFont> createFont(const CFontDesc& font) const = 0;
    virtual std::unique_ptr<IPlatformTimer> createTimer(IPlatformTimerCallback* callback,
                                                        IPlatformFrameConfig* config) const = 0;
    // An off-screen image of size times scale pixels to draw into (screenshots,
    // measuring text without a window), cleared to transparent black.
    virtual std::unique_ptr<COffscreenContext> createOffscreenContext(const CPoint& size,
                                                                      double scale) const = 0;
    // Reads a UTF-8 XML document; false with the reason (and line) in error.
    virtual bool parseXml(const std::vector<std::uint8_t>& document, IXmlContentHandler& handler,
                          std::string& error) const = 0;
};

// The factory of the platform this library was built for.
const IPlatformFactory& getPlatformFactory();

} // namespace VSTGUI
