// The .vstpreset meta-info XML through XmlLite (Windows builds): part of every Windows
// since XP, so the host ships no XML library of its own. Texts are UTF-8 here and
// UTF-16 in XmlLite.
#include "session/presetfile.h"

#include "core/errors.h"
#include "core/wintext.h"

#include <windows.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <cstdio>

namespace zthost {

namespace {

// Owns one COM reference.
template <typename T>
class ComPtr
{
public:
    explicit ComPtr(T* owned = nullptr) : object(owned) {}
    ~ComPtr()
    {
        if (object)
            object->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    T* operator->() const { return object; }
    T& operator*() const { return *object; }
    T* get() const { return object; }
    void** out() { return reinterpret_cast<void**>(&object); }

private:
    T* object = nullptr;
};

std::string hresultText(HRESULT result)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

void check(HRESULT result, const char* what)
{
    if (FAILED(result))
        throw Error(std::string("the preset's meta info: ") + what + " failed (" +
                    hresultText(result) + ")");
}

IStream* memoryStream(const std::string& bytes)
{
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                        static_cast<UINT>(bytes.size()));
    if (!stream)
        throw Error("the preset's meta info: no memory for its stream");
    return stream;
}

std::string streamContents(IStream& stream)
{
    STATSTG status{};
    check(stream.Stat(&status, STATFLAG_NONAME), "measuring the XML");
    std::string bytes(static_cast<std::size_t>(status.cbSize.QuadPart), '\0');
    check(stream.Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr), "rewinding the XML");
    ULONG read = 0;
    check(stream.Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read), "reading the XML");
    bytes.resize(read);
    return bytes;
}

// The current element's attribute as UTF-8; false when the element lacks it.
bool attributeValue(IXmlReader& reader, const wchar_t* name, std::string& value)
{
    if (reader.MoveToAttributeByName(name, nullptr) != S_OK)
        return false;
    const wchar_t* text = nullptr;
    UINT length = 0;
    check(reader.GetValue(&text, &length), "reading an attribute");
    value = utf8FromWide(std::wstring(text, length));
    return true;
}

std::wstring localName(IXmlReader& reader)
{
    const wchar_t* name = nullptr;
    UINT length = 0;
    check(reader.GetLocalName(&name, &length), "reading an element");
    return std::wstring(name, length);
}

// A writer into a new memory stream, set up as every meta info is written.
void startWriting(ComPtr<IXmlWriter>& writer, IStream* stream)
{
    check(CreateXmlWriter(__uuidof(IXmlWriter), writer.out(), nullptr), "CreateXmlWriter");
    // The other platforms' files start at "<?xml": no byte order mark before it.
    check(writer->SetProperty(XmlWriterProperty_ByteOrderMark, FALSE), "setting the writer up");
    check(writer->SetProperty(XmlWriterProperty_Indent, TRUE), "setting the writer up");
    check(writer->SetOutput(stream), "setting the writer up");
}

std::string finishWriting(IXmlWriter& writer, IStream& stream)
{
    check(writer.WriteEndDocument(), "writing the XML");
    check(writer.Flush(), "writing the XML");
    std::string xml = streamContents(stream);
    // Some XmlLite versions put a byte order mark in front all the same.
    if (xml.compare(0, 3, "\xEF\xBB\xBF") == 0)
        xml.erase(0, 3);
    return xml;
}

// Windows' XmlLite escapes attribute values; wine's (8.0) writes them as they are, which
// makes a name like "A & B" break the file. One probe tells which kind this is.
bool writerEscapesAttributes()
{
    static const bool escapes = [] {
        ComPtr<IStream> stream(memoryStream({}));
        ComPtr<IXmlWriter> writer;
        startWriting(writer, stream.get());
        check(writer->WriteStartElement(nullptr, L"p", nullptr), "writing the XML");
        check(writer->WriteAttributeString(nullptr, L"v", nullptr, L"&"), "writing the XML");
        check(writer->WriteEndElement(), "writing the XML");
        return finishWriting(*writer, *stream).find("&amp;") != std::string::npos;
    }();
    return escapes;
}

// Markup characters as references; tabs and line breaks too, which a reader would
// otherwise turn into spaces.
std::wstring escapedAttribute(const std::wstring& value)
{
    std::wstring escaped;
    for (const wchar_t c : value)
    {
        switch (c)
        {
        case L'&': escaped += L"&amp;"; break;
        case L'<': escaped += L"&lt;"; break;
        case L'>': escaped += L"&gt;"; break;
        case L'"': escaped += L"&quot;"; break;
        case L'\t': escaped += L"&#9;"; break;
        case L'\n': escaped += L"&#10;"; break;
        case L'\r': escaped += L"&#13;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

void writeAttribute(IXmlWriter& writer, const wchar_t* name, const std::wstring& value)
{
    const std::wstring text = writerEscapesAttributes() ? value : escapedAttribute(value);
    check(writer.WriteAttributeString(nullptr, name, nullptr, text.c_str()), "writing the XML");
}

} // namespace

std::string metaInfoXml(const PresetInfo& info)
{
    ComPtr<IStream> stream(memoryStream({}));
    ComPtr<IXmlWriter> writer;
    startWriting(writer, stream.get());
    check(writer->WriteStartDocument(XmlStandalone_Omit), "writing the XML");
    check(writer->WriteStartElement(nullptr, L"MetaInfo", nullptr), "writing the XML");
    for (const MetaAttribute& attribute : metaAttributes(info))
    {
        check(writer->WriteStartElement(nullptr, L"Attr", nullptr), "writing the XML");
        writeAttribute(*writer, L"id", wideFromUtf8(attribute.id));
        writeAttribute(*writer, L"value", wideFromUtf8(attribute.value));
        writeAttribute(*writer, L"type", L"string");
        writeAttribute(*writer, L"flags", attribute.writeProtected ? L"writeProtected" : L"");
        check(writer->WriteEndElement(), "writing the XML");
    }
    return finishWriting(*writer, *stream);
}

PresetInfo presetInfoFromXml(const std::string& xml)
{
    PresetInfo info;
    if (xml.empty())
        return info;
    ComPtr<IStream> stream(memoryStream(xml));
    ComPtr<IXmlReader> reader;
    check(CreateXmlReader(__uuidof(IXmlReader), reader.out(), nullptr), "CreateXmlReader");
    // Meta info is data: no document type definitions, no entities from elsewhere.
    check(reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit),
          "setting the reader up");
    check(reader->SetInput(stream.get()), "setting the reader up");

    // The whole document is read, so that a broken end is refused as on Linux.
    bool rootIsMetaInfo = false;
    XmlNodeType node = XmlNodeType_None;
    HRESULT result = S_OK;
    while ((result = reader->Read(&node)) == S_OK)
    {
        if (node != XmlNodeType_Element)
            continue;
        UINT depth = 0;
        check(reader->GetDepth(&depth), "reading an element");
        const std::wstring name = localName(*reader);
        if (depth == 0)
            rootIsMetaInfo = name == L"MetaInfo";
        else if (rootIsMetaInfo && depth == 1 && name == L"Attr")
        {
            std::string id, value;
            if (attributeValue(*reader, L"id", id) && attributeValue(*reader, L"value", value))
                takeMetaAttribute(info, id, value);
        }
    }
    if (FAILED(result))
    {
        UINT line = 0, column = 0;
        reader->GetLineNumber(&line);
        reader->GetLinePosition(&column);
        throw Error("the preset's meta info is not XML: error " + hresultText(result) +
                    " at line " + std::to_string(line) + ", column " + std::to_string(column));
    }
    return info;
}

} // namespace zthost
