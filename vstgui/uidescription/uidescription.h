// A UI description: an XML file of colours, fonts, bitmaps, control tags and view
// templates, and the building of a template's view tree from it.
#pragma once

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/uidescription/icontroller.h"
#include "vstgui/uidescription/uiattributes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VSTGUI {

class CView;

// One element of the description.
struct UINode
{
    std::string name;
    UIAttributes attributes;
    std::vector<std::unique_ptr<UINode>> children;
};

// The look-ups views need while they are created.
class IUIDescription
{
public:
    virtual ~IUIDescription() = default;
    // Null for an unknown name (recorded as a problem) or an unreadable file.
    virtual CBitmap* getBitmap(const std::string& name) const = 0;
    // A name, "#rrggbb", "#rrggbbaa" or "" (transparent); false for anything else.
    virtual bool getColor(const std::string& name, CColor& color) const = 0;
    virtual bool getFont(const std::string& name, CFontDesc& font) const = 0;
    // The tag of a control-tag name; -1 when there is none.
    virtual int32_t getTagForName(const std::string& name) const = 0;
    // Notes something that keeps the view tree from being what the description says.
    virtual void reportProblem(const std::string& problem) const = 0;
};

class UIDescription : public IUIDescription
{
public:
    // The description: a resource name, or a file whose folder holds the bitmaps.
    explicit UIDescription(std::string path);
    ~UIDescription() override;

    // Reads and checks the file. False (with problems() saying why) when it is
    // missing, not well-formed XML, or not a UI description.
    bool parse();

    // Builds the named template's view tree with the controller's help. Null, with
    // problems() saying why, for an unknown template or when any colour, font or class
    // it names cannot be had. A bitmap that cannot be had leaves its views without one
    // (controls then draw plain stand-ins) and is a problem once, however many views
    // name it.
    CView* createView(const std::string& templateName, IController* controller) const;

    // The template's attributes (size, minSize, maxSize, ...); null if unknown.
    const UIAttributes* getViewAttributes(const std::string& templateName) const;

    const std::vector<std::string>& problems() const { return problemList; }
    const std::string& getFilePath() const { return path; }

    CBitmap* getBitmap(const std::string& name) const override;
    bool getColor(const std::string& name, CColor& color) const override;
    bool getFont(const std::string& name, CFontDesc& font) const override;
    int32_t getTagForName(const std::string& name) const override;
    void reportProblem(const std::string& problem) const override;

private:
    std::string path;
    std::unique_ptr<UINode> root;
    std::map<std::string, CColor> colors;
    std::map<std::string, CFontDesc> fonts;
    std::map<std::string, std::string> bitmapPaths;
    std::map<std::string, int32_t> tags;
    mutable std::map<std::string, CBitmap*> bitmapCache;
    mutable std::vector<std::string> problemList;
    // Problems that make a tree unusable (all but bitmaps), counted.
    mutable std::size_t seriousProblems = 0;

    const UINode* findTemplate(const std::string& name) const;
    CView* createViewFromNode(const UINode& node, IController* controller) const;
    bool collectResources();
};

// Parses a colour value by itself: "#rrggbb" (opaque), "#rrggbbaa" or "" (transparent).
bool parseColorValue(const std::string& text, CColor& color);

} // namespace VSTGUI
