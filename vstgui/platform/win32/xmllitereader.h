// XML documents read with XmlLite, part of Windows: no parser ships with the module.
// User-interface thread only.
#pragma once

#include "vstgui/lib/platform/iplatformfactory.h"

namespace VSTGUI {
namespace Win32 {

// Reports the elements of a UTF-8 document to handler in order, empty elements as a
// start and an end; false with the reason and line in error. Documents with a DTD
// are refused.
bool parseXml(const std::vector<std::uint8_t>& document, IXmlContentHandler& handler,
              std::string& error);

} // namespace Win32
} // namespace VSTGUI
