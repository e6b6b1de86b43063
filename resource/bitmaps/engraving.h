// Lettering stamped into the window background.
#pragma once

#include <cairo.h>

namespace ztart {

void engraveLegends(cairo_t* cr);
void engraveMark(cairo_t* cr);

} // namespace ztart
