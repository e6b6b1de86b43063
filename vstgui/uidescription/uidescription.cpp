/*
 * Loads a UI description and builds view trees from it. parse() reads the resource, has
 * TreeBuilder turn its XML into nodes, and lets collectResources fill the tables of colours,
 * fonts, bitmap paths and tags. createView then walks a template's nodes, and the views being made
 * look up names in those tables. Problems gather in one list, but a separate counter of serious
 * ones decides whether a tree is kept. Templates can be found only after parse() has stored the
 * node tree.
 */
#include "vstgui/uidescription/uidescription.h"

#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/uidescription/uiviewfactory.h"

#include "vstgui/lib/platform/iplatformfactory.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <utility>

namespace VSTGUI {

namespace {

constexpr const char* kRootName = "vstgui-ui-description";

// Elements allowed directly below the root; anything else means the file is not a
// description this loader understands.
bool isSectionName(const std::string& name)
{
    static const char* const kSections[] = {"fonts",    "colors", "bitmaps",   "control-tags",
                                            "template", "custom", "variables", "gradients"};
    for (const char* s : kSections)
        if (name == s)
            return true;
    return false;
}

// Builds the node tree from the reader's elements, checking the structure the
// loader understands as it goes.
class TreeBuilder : public IXmlContentHandler
{
public:
    // Owns the whole tree and stays null if no root element was accepted.
    std::unique_ptr<UINode> root;

    bool startElement(const std::string& name, const Attributes& attributes,
                      std::string& error) override
    {
        auto node = std::make_unique<UINode>();
        node->name = name;
        for (const auto& [key, value] : attributes)
            node->attributes.setAttribute(key, value);

        if (stack.empty())
        {
            if (node->name != kRootName)
            {
                error = "the root element is <" + node->name + ">, not <" + kRootName + ">";
                return false;
            }
            root = std::move(node);
            stack.push_back(root.get());
            return true;
        }
        // A stack of one means the parent is the root, the one level where names are restricted;
        // deeper elements are accepted under any name.
        if (stack.size() == 1 && !isSectionName(node->name))
        {
            error = "unknown section <" + node->name + ">";
            return false;
        }
        UINode* parent = stack.back();
        parent->children.push_back(std::move(node));
        stack.push_back(parent->children.back().get());
        return true;
    }

    void endElement(const std::string&) override
    {
        if (!stack.empty())
            stack.pop_back();
    }

private:
    // The elements still open, innermost last. The pointers do not own; they stay valid when a
    // children vector grows because each node is held by its own unique_ptr.
    std::vector<UINode*> stack;
};

bool isAbsolutePath(const std::string& path)
{
    // "/..." here; "C:\\..." or "\\\\server\\..." on Windows.
    return (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
           (path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/'));
}

// A bare file name gives ".". For a file directly below "/" the result is empty, and the slash
// that getBitmap appends still makes a correct path.
std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool parseColorValue(const std::string& text, CColor& color)
{
    if (text.empty())
    {
        color = kTransparentCColor;
        return true;
    }
    if (text[0] != '#' || (text.size() != 7 && text.size() != 9))
        return false;
    // Alpha starts opaque for the six-digit form. "#ff8000" gives 255, 128, 0 and keeps 255;
    // "#ff800080" runs the loop once more and sets alpha to 128.
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i + 1 < text.size(); i += 2)
    {
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        bytes[i / 2] = static_cast<std::uint8_t>(high * 16 + low);
    }
    color = CColor(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

// The built-in colours are entered before parsing, so a colour of the same name in the description
// replaces the built-in one.
UIDescription::UIDescription(std::string p) : path(std::move(p))
{
    const std::pair<const char*, CColor> kBuiltIn[] = {
        {"~ BlackCColor", kBlackCColor},     {"~ WhiteCColor", kWhiteCColor},
        {"~ GreyCColor", kGreyCColor},       {"~ RedCColor", kRedCColor},
        {"~ GreenCColor", kGreenCColor},     {"~ BlueCColor", kBlueCColor},
        {"~ YellowCColor", kYellowCColor},   {"~ CyanCColor", kCyanCColor},
        {"~ MagentaCColor", kMagentaCColor}, {"~ TransparentCColor", kTransparentCColor},
    };
    for (const auto& [name, color] : kBuiltIn)
        colors[name] = color;
}

UIDescription::~UIDescription()
{
    // The cache holds a reference on each loaded bitmap; its null entries are remembered failures.
    for (auto& [name, bitmap] : bitmapCache)
        if (bitmap)
            bitmap->forget();
}

bool UIDescription::parse()
{
    const IPlatformFactory& factory = getPlatformFactory();
    std::vector<std::uint8_t> text;
    std::string error;
    if (!factory.readResource(path, ResourceType::kData, text, error))
    {
        reportProblem("cannot read the UI description '" + path + "': " + error);
        return false;
    }
    TreeBuilder tree;
    const bool parsed = factory.parseXml(text, tree, error);
    // A reader that succeeds without delivering a root element is treated as a failure too, since
    // collectResources dereferences the root.
    if (!parsed || !tree.root)
    {
        reportProblem("the UI description '" + path + "' is not valid: " +
                      (parsed ? std::string("empty document") : error));
        return false;
    }
    root = std::move(tree.root);
    // The node tree stays stored even if a colour is bad, so getViewAttributes still works after
    // parse() has returned false.
    return collectResources();
}

// Sorts items by their own element name, not by the section they stand in. If a name occurs twice
// within a kind, the later usable entry wins.
bool UIDescription::collectResources()
{
    bool ok = true;
    for (const auto& section : root->children)
        for (const auto& item : section->children)
        {
            const UIAttributes& a = item->attributes;
            const std::string* name = a.getAttributeValue("name");
            // Templates are left for createView, and an item without a name could never be looked
            // up.
            if (section->name == "template" || !name)
                continue;
            if (item->name == "color")
            {
                const std::string* rgba = a.getAttributeValue("rgba");
                CColor color;
                if (!rgba || !parseColorValue(*rgba, color))
                {
                    reportProblem("colour '" + *name + "' has no valid rgba value");
                    // The scan goes on after a bad colour, so that one run reports all of them.
                    ok = false;
                    continue;
                }
                colors[*name] = color;
            }
            else if (item->name == "bitmap")
            {
                if (const std::string* file = a.getAttributeValue("path"))
                    bitmapPaths[*name] = *file;
            }
            else if (item->name == "control-tag")
            {
                int32_t tag = -1;
                if (a.getIntegerAttribute("tag", tag))
                    tags[*name] = tag;
            }
            else if (item->name == "font")
            {
                // Starts from the default font, so attributes that are missing or malformed keep
                // their default values.
                CFontDesc font;
                if (const std::string* family = a.getAttributeValue("font-name"))
                    font.name = *family;
                double size = font.size;
                if (a.getDoubleAttribute("size", size))
                    font.size = size;
                a.getBooleanAttribute("bold", font.bold);
                a.getBooleanAttribute("italic", font.italic);
                fonts[*name] = font;
            }
        }
    return ok;
}

// Searches just the root's direct children and returns the first match. The node belongs to the
// description and must not outlive it.
const UINode* UIDescription::findTemplate(const std::string& name) const
{
    if (!root)
        return nullptr;
    for (const auto& section : root->children)
    {
        if (section->name != "template")
            continue;
        const std::string* n = section->attributes.getAttributeValue("name");
        if (n && *n == name)
            return section.get();
    }
    return nullptr;
}

const UIAttributes* UIDescription::getViewAttributes(const std::string& templateName) const
{
    const UINode* node = findTemplate(templateName);
    return node ? &node->attributes : nullptr;
}

CView* UIDescription::createView(const std::string& templateName, IController* controller) const
{
    const UINode* node = findTemplate(templateName);
    if (!node)
    {
        reportProblem("the UI description has no template '" + templateName + "'");
        return nullptr;
    }
    // The counter is never reset, so the comparison isolates problems raised while this tree is
    // built; older ones do not spoil it.
    const size_t problemsBefore = seriousProblems;
    CView* view = createViewFromNode(*node, controller);
    if (view && seriousProblems != problemsBefore)
    {
        // Half a tree would show a broken editor: nothing at all is clearer.
        view->forget();
        view = nullptr;
    }
    return view;
}

// Builds a view and, recursively, its children. The controller is asked first and the factory
// makes what it declines. A null result for a child leaves it out of its parent; a null result for
// the template's own node makes createView return null.
CView* UIDescription::createViewFromNode(const UINode& node, IController* controller) const
{
    CView* view = controller ? controller->createView(node.attributes, this) : nullptr;
    if (!view)
        view = UIViewFactory::createView(node.attributes, this, controller);
    if (!view)
        return nullptr;

    // Child nodes of a view that is not a container are ignored.
    if (auto* container = dynamic_cast<CViewContainer*>(view))
        for (const auto& child : node.children)
        {
            if (child->name != "view")
                continue;
            if (CView* childView = createViewFromNode(*child, controller))
                container->addView(childView);
        }
    // Runs after the children were added, so they are verified before their parent and the
    // controller sees a finished subtree. The returned view is the one used from here on.
    if (controller)
        view = controller->verifyView(view, node.attributes, this);
    return view;
}

CBitmap* UIDescription::getBitmap(const std::string& name) const
{
    // Failures are remembered too, so each is reported once.
    const auto cached = bitmapCache.find(name);
    if (cached != bitmapCache.end())
        return cached->second;
    const auto entry = bitmapPaths.find(name);
    if (entry == bitmapPaths.end())
    {
        // Goes straight into the list instead of through reportProblem, which would raise the
        // serious count and make createView discard the whole tree over one picture.
        problemList.push_back("unknown bitmap '" + name + "'");
        bitmapCache[name] = nullptr;
        return nullptr;
    }
    // Bitmaps are resources beside the description: named as it names them, or, for a
    // description read from a file of its own, files in its folder.
    const std::string file =
        isAbsolutePath(path) ? folderOf(path) + "/" + entry->second : entry->second;
    std::string error;
    CBitmap* bitmap = CBitmap::fromResource(file, error);
    if (!bitmap)
        problemList.push_back("cannot load bitmap '" + name + "' from '" + file + "': " + error);
    bitmapCache[name] = bitmap;
    return bitmap;
}

// Defined names are tried before the text is read as a colour value; on failure the caller's
// colour is left unchanged.
bool UIDescription::getColor(const std::string& name, CColor& color) const
{
    const auto it = colors.find(name);
    if (it != colors.end())
    {
        color = it->second;
        return true;
    }
    return parseColorValue(name, color);
}

bool UIDescription::getFont(const std::string& name, CFontDesc& font) const
{
    // The description's fonts come before the built-in ones, so it can redefine a built-in name.
    const auto it = fonts.find(name);
    if (it != fonts.end())
    {
        font = it->second;
        return true;
    }
    return builtInFont(name, font);
}

int32_t UIDescription::getTagForName(const std::string& name) const
{
    const auto it = tags.find(name);
    if (it != tags.end())
        return it->second;
    char* end = nullptr;
    const long number = std::strtol(name.c_str(), &end, 10);
    // A name that is not in the table may itself be a number: "42" gives 42, "42a" gives -1. The
    // empty name needs its own test because strtol stops at its end at once, which looks like a
    // complete number.
    return !name.empty() && *end == '\0' ? static_cast<int32_t>(number) : -1;
}

// Const, with mutable members behind it, because problems turn up during const look-ups and view
// building. Each call makes the tree being built unusable.
void UIDescription::reportProblem(const std::string& problem) const
{
    problemList.push_back(problem);
    ++seriousProblems;
}

} // namespace VSTGUI
