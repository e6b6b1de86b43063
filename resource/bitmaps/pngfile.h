// PNG output through libpng: cairo's own writer can only produce RGBA, while the
// editor's images are RGB with a tRNS colour key.
#pragma once

#include "image.h"

#include <string>

namespace ztart {

// Throws std::runtime_error naming the file when it cannot be written.
void writePng(const std::string& path, const RgbImage& image);

} // namespace ztart
