/*
 * Walks a document with XmlLite's pull reader and turns its elements into start and end calls on
 * the handler. parseXml puts the bytes in a memory stream, sets the reader up, then reads node by
 * node; nameOf, valueOf and atLine ask the reader about the place it stands at. Elements are
 * reported while the reading goes on, so after a false return the handler may already have seen
 * part of the document.
 */
#include "vstgui/platform/win32/xmllitereader.h"

#include "vstgui/platform/win32/systemservices.h"
#include "vstgui/platform/win32/winstring.h"

#include <shlwapi.h>
#include <xmllite.h>

namespace VSTGUI {
namespace Win32 {

namespace {

// Copied at once, because the reader's pointer holds only until it moves to another node.
std::string nameOf(IXmlReader* reader)
{
    const wchar_t* name = nullptr;
    UINT length = 0;
    reader->GetQualifiedName(&name, &length);
    return name ? toUtf8(name, length) : std::string();
}

std::string valueOf(IXmlReader* reader)
{
    const wchar_t* value = nullptr;
    UINT length = 0;
    reader->GetValue(&value, &length);
    return value ? toUtf8(value, length) : std::string();
}

std::string atLine(IXmlReader* reader)
{
    UINT line = 0;
    UINT column = 0;
    reader->GetLineNumber(&line);
    reader->GetLinePosition(&column);
    return " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
}

} // namespace

bool parseXml(const std::vector<std::uint8_t>& document, IXmlContentHandler& handler,
              std::string& error)
{
    if (document.empty())
    {
        error = "empty document";
        return false;
    }
    ComPtr<IStream> stream;
    // Attach takes over the reference SHCreateMemStream returns; a null stream becomes
    // E_OUTOFMEMORY below.
    stream.Attach(SHCreateMemStream(document.data(), static_cast<UINT>(document.size())));
    ComPtr<IXmlReader> reader;
    HRESULT hr = stream ? CreateXmlReader(__uuidof(IXmlReader),
                                          reinterpret_cast<void**>(reader.GetAddressOf()), nullptr)
                        : E_OUTOFMEMORY;
    // With this setting a DTD makes Read fail, so such a document ends in the malformed XML
    // message.
    if (SUCCEEDED(hr))
        hr = reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
    if (SUCCEEDED(hr))
        hr = reader->SetInput(stream.Get());
    if (FAILED(hr))
    {
        error = "XmlLite is not available (" + hresultText(hr) + ")";
        return false;
    }

    XmlNodeType type = XmlNodeType_None;
    // Read gives S_FALSE at the end of the input, which ends the loop without counting as a
    // failure. Text, comments and other nodes pass unreported.
    while ((hr = reader->Read(&type)) == S_OK)
    {
        if (type == XmlNodeType_Element)
        {
            const std::string name = nameOf(reader.Get());
            // Asked before moving to the attributes, which forgets it.
            const bool empty = reader->IsEmptyElement();
            IXmlContentHandler::Attributes attributes;
            for (HRESULT a = reader->MoveToFirstAttribute(); a == S_OK;
                 a = reader->MoveToNextAttribute())
                attributes.emplace_back(nameOf(reader.Get()), valueOf(reader.Get()));
            reader->MoveToElement();
            std::string refused;
            if (!handler.startElement(name, attributes, refused))
            {
                error = refused + atLine(reader.Get());
                return false;
            }
            // An empty element brings no EndElement node, so its end is reported here to keep
            // starts and ends paired.
            if (empty)
                handler.endElement(name);
        }
        else if (type == XmlNodeType_EndElement)
            handler.endElement(nameOf(reader.Get()));
    }
    if (FAILED(hr))
    {
        error = "malformed XML (XmlLite error " + hresultText(hr) + ")" + atLine(reader.Get());
        return false;
    }
    return true;
}

} // namespace Win32
} // namespace VSTGUI
