// XML documents read with expat.
#pragma once

#include "vstgui/lib/platform/iplatformfactory.h"

namespace VSTGUI {
namespace Expat {

// Reports the document's elements to handler; false with the reason and its line in
// error when the document is malformed or the handler stops it.
bool parseXml(const std::vector<std::uint8_t>& document, IXmlContentHandler& handler,
              std::string& error);

} // namespace Expat
} // namespace VSTGUI
