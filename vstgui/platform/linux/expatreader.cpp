/*
 * Feeds a whole XML document to expat in one call and passes its elements on to a handler. The
 * Reading on parseXml's stack is expat's user data, through which the callbacks reach the handler
 * and leave the first error for parseXml to return.
 */
#include "vstgui/platform/linux/expatreader.h"

#include <expat.h>

#include <climits>

namespace VSTGUI {
namespace Expat {

namespace {

struct Reading
{
    XML_Parser parser;
    IXmlContentHandler& handler;
    std::string error;
};

std::string atLine(XML_Parser parser, const std::string& message)
{
    return message + " (line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ")";
}

void XMLCALL startElement(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    auto& reading = *static_cast<Reading*>(userData);
    IXmlContentHandler::Attributes list;
    // expat gives names and values alternately in one array that ends with a null name.
    for (const XML_Char** a = attributes; a[0]; a += 2)
        list.emplace_back(a[0], a[1]);
    std::string refusal;
    if (!reading.handler.startElement(name, list, refusal) && reading.error.empty())
    {
        reading.error = atLine(reading.parser, refusal);
        // The stop cannot be resumed and makes XML_Parse fail. expat may still deliver a callback
        // or two afterwards, so the handler has to bear an endElement following its refusal.
        XML_StopParser(reading.parser, XML_FALSE);
    }
}

void XMLCALL endElement(void* userData, const XML_Char* name)
{
    static_cast<Reading*>(userData)->handler.endElement(name);
}

} // namespace

bool parseXml(const std::vector<std::uint8_t>& document, IXmlContentHandler& handler,
              std::string& error)
{
    // XML_Parse takes its length as an int, so a larger size would not survive the cast below.
    if (document.size() > static_cast<std::size_t>(INT_MAX))
    {
        error = "the document is too large";
        return false;
    }
    // Naming the encoding here overrides whatever the document declares.
    Reading reading{XML_ParserCreate("UTF-8"), handler, {}};
    XML_SetUserData(reading.parser, &reading);
    XML_SetElementHandler(reading.parser, startElement, endElement);
    const XML_Status status =
        XML_Parse(reading.parser, reinterpret_cast<const char*>(document.data()),
                  static_cast<int>(document.size()), XML_TRUE);
    // A refusal by the handler also ends in a failed status; its own reason is kept over expat's
    // general message about an aborted parse.
    if (status != XML_STATUS_OK && reading.error.empty())
        reading.error = atLine(reading.parser, XML_ErrorString(XML_GetErrorCode(reading.parser)));
    XML_ParserFree(reading.parser);
    error = reading.error;
    return error.empty();
}

} // namespace Expat
} // namespace VSTGUI
