// A PNG image of the plug-in's resources, decoded once by the platform. A tRNS colour
// key in the file becomes alpha 0, so keyed-out pixels let the background show through.
#pragma once

#include "vstgui/lib/crect.h"
#include "vstgui/lib/platform/iplatformbitmap.h"

#include <memory>
#include <string>

namespace VSTGUI {

class CBitmap : public CBaseObject
{
public:
    // Takes the platform's decoded image.
    explicit CBitmap(std::unique_ptr<IPlatformBitmap> image);
    ~CBitmap() override;

    // Reads and decodes the resource of that name; null, with the reason in error,
    // when it is missing or no PNG.
    static CBitmap* fromResource(const std::string& name, std::string& error);

    CPoint getSize() const { return size; }
    CCoord getWidth() const { return size.x; }
    CCoord getHeight() const { return size.y; }
    IPlatformBitmap* getPlatformBitmap() const { return platformBitmap.get(); }

private:
    std::unique_ptr<IPlatformBitmap> platformBitmap;
    CPoint size;
};

} // namespace VSTGUI
