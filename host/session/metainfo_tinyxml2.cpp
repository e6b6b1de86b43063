// The .vstpreset meta-info XML through tinyxml2 (Linux builds).
#include "session/presetfile.h"

#include "core/errors.h"

#include <tinyxml2.h>

namespace zthost {

// Elements that are inserted here go out in the order metaAttributes gives them; the document owns
// every node and frees it on return, so nothing is deleted by hand.
std::string metaInfoXml(const PresetInfo& info)
{
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration(R"(xml version="1.0" encoding="utf-8")"));
    tinyxml2::XMLElement* root = document.NewElement("MetaInfo");
    document.InsertEndChild(root);
    for (const MetaAttribute& attribute : metaAttributes(info))
    {
        tinyxml2::XMLElement* attr = document.NewElement("Attr");
        attr->SetAttribute("id", attribute.id);
        attr->SetAttribute("value", attribute.value.c_str());
        attr->SetAttribute("type", "string");
        attr->SetAttribute("flags", attribute.writeProtected ? "writeProtected" : "");
        root->InsertEndChild(attr);
    }
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // The printer owns the text CStr points at, so it is copied into the returned string before
    // the printer goes.
    return printer.CStr();
}

PresetInfo presetInfoFromXml(const std::string& xml)
{
    PresetInfo info;
    // tinyxml2 reports an empty text as a parse error, so it is answered here with a default
    // PresetInfo.
    if (xml.empty())
        return info;
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS)
        throw Error(std::string("the preset's meta info is not XML: ") + document.ErrorStr());
    const tinyxml2::XMLElement* root = document.FirstChildElement("MetaInfo");
    // Well-formed XML with another root gives a default PresetInfo, while broken XML has already
    // thrown.
    if (!root)
        return info;
    for (const auto* attr = root->FirstChildElement("Attr"); attr;
         attr = attr->NextSiblingElement("Attr"))
    {
        const char* id = attr->Attribute("id");
        const char* value = attr->Attribute("value");
        // Attribute gives null for an absent name; such an Attr is skipped and the rest still
        // count.
        if (id && value)
            takeMetaAttribute(info, id, value);
    }
    return info;
}

} // namespace zthost
