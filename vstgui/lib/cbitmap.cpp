/*
 * Builds a bitmap from a named PNG resource, stopping at the first step that fails.
 */
#include "vstgui/lib/cbitmap.h"

#include "vstgui/lib/platform/iplatformfactory.h"

namespace VSTGUI {

// image must not be null, because its size is read here; platformBitmap has to stay declared
// before size.
CBitmap::CBitmap(std::unique_ptr<IPlatformBitmap> image)
    : platformBitmap(std::move(image)), size(platformBitmap->getSize())
{
}

CBitmap::~CBitmap() = default;

CBitmap* CBitmap::fromResource(const std::string& name, std::string& error)
{
    const IPlatformFactory& factory = getPlatformFactory();
    std::vector<std::uint8_t> bytes;
    if (!factory.readResource(name, ResourceType::kPNG, bytes, error))
        return nullptr;
    std::unique_ptr<IPlatformBitmap> image = factory.createBitmap(bytes, error);
    return image ? new CBitmap(std::move(image)) : nullptr;
}

} // namespace VSTGUI
