// The shipped layout description as the bundle carries it: well-formed, and every
// name it uses resolves, down to bitmap heights that match the frame counts the
// views declare.
#include "PngFile.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kResources = ZT_RESOURCES_DIR;

struct Element
{
    std::string name;
    std::map<std::string, std::string> attributes;
    int depth;
};

// The description flattened into its elements in document order.
struct Description
{
    bool wellFormed = false;
    std::string error;
    std::vector<Element> elements;

    std::map<std::string, std::string> declared(const std::string& element,
                                                const std::string& valueAttribute) const
    {
        std::map<std::string, std::string> out;
        for (const Element& e : elements)
            if (e.name == element)
                out[e.attributes.at("name")] = e.attributes.at(valueAttribute);
        return out;
    }
};

Description parse(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::string xml = text.str();

    struct State
    {
        Description description;
        int depth = 0;
    } state;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            auto* s = static_cast<State*>(data);
            Element e{name, {}, s->depth++};
            for (int i = 0; attributes[i]; i += 2)
                e.attributes[attributes[i]] = attributes[i + 1];
            s->description.elements.push_back(std::move(e));
        },
        [](void* data, const XML_Char*) { --static_cast<State*>(data)->depth; });
    state.description.wellFormed =
        !xml.empty() &&
        XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    if (!state.description.wellFormed)
        state.description.error =
            xml.empty() ? "empty or missing" : XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    return state.description;
}

class LayoutDescription : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { description = new Description(parse(path())); }
    static void TearDownTestSuite() { delete description; }
    static std::string path() { return kResources + "/ztSynth.uidesc"; }
    static const Description& d() { return *description; }
    static std::vector<const Element*> views()
    {
        std::vector<const Element*> out;
        for (const Element& e : d().elements)
            if (e.name == "view")
                out.push_back(&e);
        return out;
    }

private:
    static Description* description;
};
Description* LayoutDescription::description = nullptr;

TEST_F(LayoutDescription, IsWellFormedWithTheSectionsInOrder)
{
    ASSERT_TRUE(d().wellFormed) << path() << ": " << d().error;
    ASSERT_FALSE(d().elements.empty());
    EXPECT_EQ(d().elements.front().name, "vstgui-ui-description");
    std::vector<std::string> sections;
    for (const Element& e : d().elements)
        if (e.depth == 1)
            sections.push_back(e.name);
    EXPECT_EQ(sections,
              (std::vector<std::string>{"fonts", "colors", "template", "bitmaps", "control-tags"}));
}

TEST_F(LayoutDescription, ListsTheTenBitmapsAndTheBundleHasThem)
{
    ASSERT_TRUE(d().wellFormed) << d().error;
    const std::map<std::string, std::string> bitmaps = d().declared("bitmap", "path");
    const std::map<std::string, std::string> expected = {{"background", "background.png"},
                                                         {"groupframe", "groupframe.png"},
                                                         {"yellowKnob", "yellowKnob.png"},
                                                         {"orangeKnob", "orangeKnob.png"},
                                                         {"silverKnob", "silverKnob.png"},
                                                         {"onoff", "onoff.png"},
                                                         {"radio", "radio.png"},
                                                         {"waves", "waves.png"},
                                                         {"vuOn", "vuOn.png"},
                                                         {"vuOff", "vuOff.png"}};
    EXPECT_EQ(bitmaps, expected);
    for (const auto& [name, file] : bitmaps)
        EXPECT_TRUE(zttest::readPng(kResources + "/" + file).has_value())
            << name << ": " << file << " missing or unreadable";
}

TEST_F(LayoutDescription, EveryNameAViewUsesIsDeclared)
{
    ASSERT_TRUE(d().wellFormed) << d().error;
    const auto bitmaps = d().declared("bitmap", "path");
    const auto colours = d().declared("color", "rgba");
    const auto tags = d().declared("control-tag", "tag");
    std::vector<const Element*> nodes = views();
    for (const Element& e : d().elements)
        if (e.name == "template")
            nodes.push_back(&e);
    for (const Element* v : nodes)
        for (const auto& [key, value] : v->attributes)
        {
            SCOPED_TRACE(key + "=\"" + value + "\"");
            const bool isColour =
                key.find("color") != std::string::npos && key != "background-color-draw-style";
            if (key == "bitmap" || key == "off-bitmap")
            {
                EXPECT_EQ(bitmaps.count(value), 1u);
            }
            else if (key == "control-tag")
            {
                EXPECT_EQ(tags.count(value), 1u);
            }
            else if (isColour)
            {
                EXPECT_TRUE(colours.count(value) == 1 || value.rfind("~ ", 0) == 0 ||
                            value.rfind("#", 0) == 0);
            }
        }
}

// A frame count that disagrees with the image would show torn or wrong frames.
TEST_F(LayoutDescription, FrameCountsMatchTheBitmapHeights)
{
    ASSERT_TRUE(d().wellFormed) << d().error;
    const auto bitmaps = d().declared("bitmap", "path");
    int checked = 0;
    for (const Element* v : views())
    {
        const auto& a = v->attributes;
        if (!a.count("bitmap") || a.at("class") == "CViewContainer")
            continue;
        SCOPED_TRACE(a.at("class") + " at " + a.at("origin"));
        const auto png = zttest::readPng(kResources + "/" + bitmaps.at(a.at("bitmap")));
        ASSERT_TRUE(png.has_value());
        int viewWidth = 0, viewHeight = 0;
        std::sscanf(a.at("size").c_str(), "%d, %d", &viewWidth, &viewHeight);
        EXPECT_EQ(png->width, viewWidth);
        int frameHeight = viewHeight, frames = 1;
        if (a.count("sub-pixmaps"))
        {
            frameHeight = std::stoi(a.at("height-of-one-image"));
            frames = std::stoi(a.at("sub-pixmaps"));
        }
        else if (a.at("class") == "COnOffButton")
        {
            frames = 2;
        }
        EXPECT_EQ(png->height, frames * frameHeight);
        ++checked;
    }
    EXPECT_EQ(checked, 23 + 2 + 10 + 2); // knobs, wave pictures, switches, meters
}

} // namespace
