// The description loader: the shipped layout builds the editor's tree as laid out,
// views are verified children first with their tags set but nothing bound, and broken
// descriptions fail with a message instead of a crash.
#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/cmoviebitmap.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/controls/cvumeter.h"
#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/lib/platform/iplatformfactory.h"
#include "vstgui/uidescription/uidescription.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using namespace VSTGUI;

namespace {

// Builds view trees from description files and checks the views and the problem messages that
// result. The first tests load the shipped layout with a controller that records the loader's
// calls; the later ones write small descriptions to a scratch folder. Either way parse() must
// succeed before createView() is called, and the caller then holds a reference to the root that it
// has to give up with forget().
const std::string kShipped = std::string(ZT_RESOURCES_DIR) + "/ztSynth.uidesc";

// Records what the loader asks of a controller.
class RecordingController : public IController
{
public:
    // In the order of the loader's calls. These are plain pointers, usable only while the tree
    // they belong to is alive.
    std::vector<CView*> verified;
    // Both notifications below add to this, so a will/did pair counts 2.
    int tagChanges = 0;
    std::vector<CControl*> listenerAtVerify; // controls whose listener was set on verify

    CView* verifyView(CView* view, const UIAttributes&, const IUIDescription*) override
    {
        verified.push_back(view);
        // Handing back the same view keeps it in the tree; the recorder only watches.
        return view;
    }
    void valueChanged(CControl*) override {}
    void controlTagWillChange(CControl*) override { ++tagChanges; }
    void controlTagDidChange(CControl*) override { ++tagChanges; }
};

struct ViewDeleter
{
    // Views are reference counted, so the pointer gives up its reference instead of deleting.
    void operator()(CView* v) const
    {
        if (v)
            v->forget();
    }
};
using ViewPtr = std::unique_ptr<CView, ViewDeleter>;

// The description is local and gone on return, so callers examine a tree that has outlived its
// loader. The controller stays the controls' listener, which is why callers declare it before the
// root: it is then destroyed after it.
ViewPtr buildShipped(RecordingController& controller)
{
    UIDescription description(kShipped);
    EXPECT_TRUE(description.parse())
        << (description.problems().empty() ? std::string() : description.problems().front());
    ViewPtr view(description.createView("Editor", &controller));
    // One failure per problem, even if a view was built. These checks do not stop the function, so
    // callers still assert the root.
    for (const std::string& p : description.problems())
        ADD_FAILURE() << p;
    return view;
}

// True for classes derived from T as well, and false for null. As a plain function, an
// instantiation can be stored in a table, as Child::kind does.
template <typename T>
bool is(const CView* v)
{
    return dynamic_cast<const T*>(v) != nullptr;
}

} // namespace

TEST(UIDescription, ShippedLayoutBuildsTheTemplateTree)
{
    RecordingController controller;
    ViewPtr root = buildShipped(controller);
    ASSERT_TRUE(root);
    auto* editor = dynamic_cast<CViewContainer*>(root.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getViewSize(), CRect(0, 0, 560, 580));
    ASSERT_NE(editor->getBackground(), nullptr);
    EXPECT_EQ(editor->getBackground()->getSize(), CPoint(560, 580));

    struct Child
    {
        bool (*kind)(const CView*);
        CRect rect;
    };
    // Rectangles are left, top, right, bottom: CRect(5, 40, 525, 165) is 520 wide and 125 high.
    // The order is that of the views in the template, and later lookups by index rely on it.
    const Child expected[] = {
        {is<CTextLabel>, CRect(72, 0, 72 + 386, 45)},
        {is<CViewContainer>, CRect(5, 40, 525, 165)},
        {is<CViewContainer>, CRect(5, 175, 525, 300)},
        {is<CViewContainer>, CRect(10, 310, 195, 435)},
        {is<CViewContainer>, CRect(205, 310, 440, 435)},
        {is<CViewContainer>, CRect(10, 445, 520, 570)},
        {is<CVuMeter>, CRect(530, 40, 540, 570)},
        {is<CVuMeter>, CRect(545, 40, 555, 570)},
    };
    // Fatal, because the loop and the lookups below index views 0 to 7.
    ASSERT_EQ(editor->getNbViews(), 8);
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(expected[i].kind(editor->getView(i)));
        EXPECT_EQ(editor->getView(i)->getViewSize(), expected[i].rect);
    }
    // The literal is split because a hex escape swallows every hex digit after it: written in one
    // piece, the final 1 would become part of \x9f. The two bytes are one UTF-8 character.
    EXPECT_EQ(dynamic_cast<CTextLabel*>(editor->getView(0))->getText(),
              "ZT Analog Synthesizer V1 - \xc3\x9f"
              "1");
    // Each group opens with its header.
    const char* headers[] = {"Global", "Generators", "AM LFO", "FM LFO", "Envelope"};
    for (int g = 0; g < 5; ++g)
    {
        // View 0 is the title, so group g is view 1 + g: "Envelope", g = 4, is view 5.
        auto* group = dynamic_cast<CViewContainer*>(editor->getView(1 + g));
        auto* header = dynamic_cast<CTextLabel*>(group->getView(0));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->getText(), headers[g]);
        // A header starts at 0, 0 although its group does not, so positions are relative to the
        // parent. "AM LFO" runs from 10 to 195, which makes its header 185 wide.
        EXPECT_EQ(header->getViewSize(), CRect(0, 0, group->getWidth(), 25));
    }
    auto* leftMeter = dynamic_cast<CVuMeter*>(editor->getView(6));
    EXPECT_EQ(leftMeter->getTag(), 8);
    EXPECT_EQ(leftMeter->getNbLed(), 53);
    EXPECT_FLOAT_EQ(leftMeter->getDecreaseStepValue(), 0.3f);
    EXPECT_NE(leftMeter->getOffBitmap(), nullptr);
    EXPECT_FALSE(leftMeter->getMouseEnabled());
}

TEST(UIDescription, LayerPanelHoldsTheControlsOfEachLayerTag)
{
    RecordingController controller;
    ViewPtr root = buildShipped(controller);
    ASSERT_TRUE(root);
    auto* editor = dynamic_cast<CViewContainer*>(root.get());

    // The layer panel: the groups after "Global".
    std::map<int, std::vector<CControl*>> panel;
    // Views 2 to 5 are "Generators" to "Envelope". Tag -1 marks untagged controls such as the
    // headers, which are left out.
    for (int g = 2; g <= 5; ++g)
        dynamic_cast<CViewContainer*>(editor->getView(g))->forEachChild([&](CView* v) {
            if (auto* c = dynamic_cast<CControl*>(v); c && c->getTag() != -1)
                panel[c->getTag()].push_back(c);
        });
    // Together with the first and last key this proves there are no gaps: 124 - 100 + 1 = 25
    // distinct tags.
    ASSERT_EQ(panel.size(), 25u);
    EXPECT_EQ(panel.begin()->first, 100);
    EXPECT_EQ(panel.rbegin()->first, 124);

    int knobPairs = 0;
    int picturePairs = 0;
    int switches = 0;
    for (const auto& [tag, controls] : panel)
    {
        SCOPED_TRACE(tag);
        // Controls were collected in child order, so the graphic control must come before its text
        // field or menu. A tag lands in exactly one branch, and the expected counts add up to all
        // tags: 21 + 2 + 2 = 25.
        if (controls.size() == 2 && is<CAnimKnob>(controls[0]) && is<CTextEdit>(controls[1]))
            ++knobPairs;
        else if (controls.size() == 2 && is<CMovieBitmap>(controls[0]) &&
                 is<COptionMenu>(controls[1]))
            ++picturePairs;
        else if (controls.size() == 1 && is<COnOffButton>(controls[0]))
            ++switches;
        else
            ADD_FAILURE() << "unexpected controls for tag " << tag;
    }
    EXPECT_EQ(knobPairs, 21);
    EXPECT_EQ(picturePairs, 2);
    EXPECT_EQ(switches, 2);
    EXPECT_EQ(panel[110].size(), 2u);
    EXPECT_EQ(panel[113].size(), 2u);

    // Filmstrips count their frames from the bitmap; x_class changes nothing.
    auto* knob = dynamic_cast<CAnimKnob*>(panel[100][0]);
    EXPECT_EQ(knob->getNumSubPixmaps(), 91);
    EXPECT_EQ(knob->getHeightOfOneImage(), 42);
    auto* picture = dynamic_cast<CMovieBitmap*>(panel[113][0]);
    EXPECT_EQ(picture->getNumSubPixmaps(), 5);
    EXPECT_EQ(picture->getHeightOfOneImage(), 24);
}

TEST(UIDescription, ViewsAreVerifiedChildrenFirstWithTagsButNoBinding)
{
    RecordingController controller;
    ViewPtr root = buildShipped(controller);
    ASSERT_TRUE(root);
    ASSERT_FALSE(controller.verified.empty());
    EXPECT_EQ(controller.verified.back(), root.get());
    // Every view is verified after all views inside it.
    std::map<CView*, size_t> position;
    // Maps each view to its place in the verify order, so that parent and child can be compared.
    for (size_t i = 0; i < controller.verified.size(); ++i)
        position[controller.verified[i]] = i;
    for (CView* v : controller.verified)
    {
        // The root has no parent and is skipped. A parent that was never verified makes at()
        // throw, which also fails the test.
        if (CView* parent = v->getParentView())
        {
            EXPECT_LT(position.at(v), position.at(parent));
        }
    }
    // Tags were set before the listener: no tag-change calls while loading.
    EXPECT_EQ(controller.tagChanges, 0);
    // A tagged control has the controller as its listener; an untagged one none.
    dynamic_cast<CViewContainer*>(root.get())->forEachChild([&](CView* v) {
        if (auto* c = dynamic_cast<CControl*>(v))
        {
            EXPECT_EQ(c->getListener(), c->getTag() == -1 ? nullptr : &controller);
        }
    });
}

namespace {

// A scratch folder with a description and one real bitmap.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        char pattern[] = "/tmp/zt-uidesc-XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array; path keeps
        // a copy.
        path = mkdtemp(pattern);
        // 4 wide and 8 high, which makes two square frames for a 4 px high knob.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 8);
        cairo_surface_write_to_png(s, (path + "/strip.png").c_str());
        cairo_surface_destroy(s);
    }
    // Removes the whole folder, including files a test adds next to the description.
    ~ScratchFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string write(const std::string& text) const
    {
        const std::string file = path + "/test.uidesc";
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the name is returned. Each call overwrites the same file.
        std::ofstream(file) << text;
        return file;
    }
    std::string path;
};

// Wraps templateBody in a template "T" and puts extra before it at the top level, where it can add
// another section. Both go in unescaped, so callers can break the XML on purpose. The "gone" entry
// alone must raise no earlier problem: the unknown template case expects its own message first.
std::string description(const std::string& templateBody, const std::string& extra = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<vstgui-ui-description version=\"1\">\n"
           "  <bitmaps><bitmap name=\"strip\" path=\"strip.png\"/>"
           "<bitmap name=\"gone\" path=\"missing.png\"/></bitmaps>\n"
           "  <control-tags><control-tag name=\"t\" tag=\"7\"/></control-tags>\n" +
           extra + "  <template name=\"T\" class=\"CViewContainer\" size=\"20, 20\">" +
           templateBody + "</template>\n</vstgui-ui-description>\n";
}

} // namespace

TEST(UIDescription, SmallDescriptionResolvesNamesAndValues)
{
    ScratchFolder folder;
    // A leading ~ picks a built-in font or colour; this description declares neither.
    const std::string file = folder.write(description(
        "<view class=\"CAnimKnob\" origin=\"2, 3\" size=\"4, 4\" bitmap=\"strip\" "
        "control-tag=\"t\" corona-color=\"~ WhiteCColor\" autosize=\"left\"/>"
        "<view class=\"CTextLabel\" origin=\"0, 0\" size=\"9, 9\" font=\"~ NormalFontSmaller\" "
        "font-color=\"#10203040\" back-color=\"~ YellowCColor\" title=\"x\" "
        "control-tag=\"12\"/>"));
    UIDescription d(file);
    ASSERT_TRUE(d.parse());
    RecordingController controller;
    ViewPtr root(d.createView("T", &controller));
    ASSERT_TRUE(root) << d.problems().front();
    auto* container = dynamic_cast<CViewContainer*>(root.get());
    auto* knob = dynamic_cast<CAnimKnob*>(container->getView(0));
    ASSERT_NE(knob, nullptr);
    // Origin 2, 3 plus size 4, 4 gives right 6 and bottom 7.
    EXPECT_EQ(knob->getViewSize(), CRect(2, 3, 6, 7));
    EXPECT_EQ(knob->getTag(), 7);
    EXPECT_EQ(knob->getNumSubPixmaps(), 2); // 8 / 4: the view height by default
    auto* label = dynamic_cast<CTextLabel*>(container->getView(1));
    EXPECT_EQ(label->getTag(), 12); // a number stands for itself
    EXPECT_EQ(label->getFont().size, 10);
    EXPECT_EQ(label->getFont().name, "Arial");
    // Digits are read as red, green, blue, alpha, with alpha last.
    EXPECT_EQ(label->getFontColor(), CColor(0x10, 0x20, 0x30, 0x40));
    EXPECT_EQ(label->getBackColor(), kYellowCColor);
}

TEST(UIDescription, BrokenDescriptionsFailWithAMessage)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* templateName;
        const char* message; // part of the first problem
    };
    // In the "bad XML" case the view element is never closed, so the template's end tag does not
    // match.
    const Case cases[] = {
        {"unknown template", description(""), "Editor", "no template 'Editor'"},
        {"unknown class", description("<view class=\"CFancyKnob\"/>"), "T",
         "unknown view class 'CFancyKnob'"},
        {"unknown colour", description("<view class=\"CTextLabel\" font-color=\"Puce\"/>"), "T",
         "unknown colour 'Puce'"},
        {"bad XML", description("<view class=\"CView\">"), "T", "not valid"},
        {"unknown section", description("", "<styles/>"), "T", "unknown section <styles>"},
        {"wrong root", "<ui-description><template name=\"T\"/></ui-description>", "T",
         "not <vstgui-ui-description>"},
        {"empty file", "", "T", "not valid"},
    };
    ScratchFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UIDescription d(folder.write(c.text));
        RecordingController controller;
        // A case may fail in parse() or in createView(); either leaves view null, and the message
        // check below covers both.
        CView* view = d.parse() ? d.createView(c.templateName, &controller) : nullptr;
        EXPECT_EQ(view, nullptr);
        if (view)
            view->forget();
        // Fatal, since front() needs an element.
        ASSERT_FALSE(d.problems().empty());
        EXPECT_NE(d.problems().front().find(c.message), std::string::npos) << d.problems().front();
    }
    // Unlike the empty file above, which can be read but is not valid XML, this one does not
    // exist.
    UIDescription missing(folder.path + "/nothing.uidesc");
    EXPECT_FALSE(missing.parse());
    EXPECT_NE(missing.problems().front().find("cannot read"), std::string::npos);
}

TEST(UIDescription, MissingBitmapsLeaveControlsThatDrawStandInsAndAreReportedOnce)
{
    ScratchFolder folder;
    // "gone" names a file that is not there, "corrupt" one that is no PNG, "nope" no
    // bitmap at all; each is named by two views.
    std::ofstream(folder.path + "/corrupt.png") << "\x89PNG\r\n\x1a\n but then nothing";
    // "corrupt" is declared in a second bitmaps section, so both sections have to count.
    UIDescription d(folder.write(description(
        "<view class=\"CAnimKnob\" origin=\"0, 0\" size=\"40, 40\" bitmap=\"gone\"/>"
        "<view class=\"CAnimKnob\" origin=\"40, 0\" size=\"40, 40\" bitmap=\"gone\"/>"
        "<view class=\"COnOffButton\" origin=\"0, 40\" size=\"20, 20\" bitmap=\"corrupt\"/>"
        "<view class=\"COnOffButton\" origin=\"20, 40\" size=\"20, 20\" bitmap=\"corrupt\"/>"
        "<view class=\"CView\" origin=\"40, 40\" size=\"20, 20\" bitmap=\"nope\"/>"
        "<view class=\"CView\" origin=\"60, 40\" size=\"20, 20\" bitmap=\"nope\"/>",
        "<bitmaps><bitmap name=\"corrupt\" path=\"corrupt.png\"/></bitmaps>")));
    ASSERT_TRUE(d.parse());
    RecordingController controller;
    std::unique_ptr<CView, ViewDeleter> root(d.createView("T", &controller));
    ASSERT_TRUE(root) << d.problems().front();
    // Six views use three bad names, and each name is reported once, in the order the views first
    // use them.
    ASSERT_EQ(d.problems().size(), 3u);
    EXPECT_NE(d.problems()[0].find("cannot load bitmap 'gone' from"), std::string::npos);
    EXPECT_NE(d.problems()[1].find("cannot load bitmap 'corrupt'"), std::string::npos);
    EXPECT_NE(d.problems()[2].find("unknown bitmap 'nope'"), std::string::npos);

    // Without their bitmaps the knobs still show a disc, the switches an outline.
    auto* container = dynamic_cast<CViewContainer*>(root.get());
    ASSERT_NE(container, nullptr);
    // Covers both rows of views, up to x = 80 and y = 60. Scale 1.0 gives one pixel per unit,
    // which the indexing below depends on.
    const std::unique_ptr<COffscreenContext> image =
        getPlatformFactory().createOffscreenContext(CPoint(80, 60), 1.0);
    // Children are drawn directly, so the template's own size of 20 by 20 plays no part.
    container->forEachChild([&](CView* v) { v->draw(image.get()); });
    const std::vector<std::uint32_t> pixels = image->getPixels();
    // Counts fully opaque pixels; right and bottom are exclusive. Rows are 80 pixels long, so the
    // last pixel, 79, 59, is 59 * 80 + 79 = 4799. The top byte is alpha, and half-covered edge
    // pixels do not count.
    auto opaqueIn = [&](const CRect& r) {
        int n = 0;
        for (int y = int(r.top); y < int(r.bottom); ++y)
            for (int x = int(r.left); x < int(r.right); ++x)
                n += (pixels[static_cast<size_t>(y * 80 + x)] >> 24) == 0xFF;
        return n;
    };
    // A disc 36 px across covers about 3.14 * 18 * 18 = 1018 pixels; 800 leaves room for its soft
    // edge.
    EXPECT_GT(opaqueIn(CRect(0, 0, 40, 40)), 800);  // a disc of about 36 px across
    // A one-pixel border around 20 by 20 has 76 pixels, so 40 allows for blended ones.
    EXPECT_GT(opaqueIn(CRect(0, 40, 20, 60)), 40);  // a square outline
    EXPECT_EQ(opaqueIn(CRect(40, 40, 80, 60)), 0);  // plain views draw nothing
}
