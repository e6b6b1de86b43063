// The editor bound to a real controller, without a window: what the controls show,
// how they follow the parameters, and how the selectors move the layer panel.
#include "EditorTestSupport.h"

#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/cmoviebitmap.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/coptionmenupopup.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/controls/cvumeter.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivstplugview.h"

#include <map>

using namespace VSTGUI;
using namespace Steinberg;

namespace {

// Opens an editor on the fixture's controller before each test and closes it afterwards. Tests
// reach controls by tag, which is also the parameter number: 2 to 5 switch the layers on, 100 to
// 124 are layer A's panel, and each further layer's panel lies 100 higher. The selectors, from
// 1000, stand for no parameter.
class EditorTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the editor is constructed with its controller. A
        // failed open here is fatal, and gtest then skips the test body.
        EditorFixture::SetUp();
        editor = new zt::ZTsynthEditor(controller);
        ASSERT_TRUE(editor->open(nullptr, PlatformType::kDefaultNative, nullptr));
    }
    void TearDown() override
    {
        // The reverse of SetUp: close the view, drop the reference that new gave, and let the base
        // fixture clean up last, since the editor works on its controller.
        editor->removed();
        editor->release();
        EditorFixture::TearDown();
    }

    // Fetched anew on each call, because tests close and reopen the editor. A frame or control
    // pointer kept from before removed() must not be used after it.
    CFrame& frame() const { return *editor->getFrame(); }
    // at(0) throws when no control has the tag, so a missing selector or switch fails the test
    // instead of reading past the end.
    CControl* selector(int layer) const { return controlsWithTag(frame(), 1000 + layer).at(0); }
    CControl* enable(int layer) const { return controlsWithTag(frame(), 2 + layer).at(0); }

    // A left click, as the window delivers it.
    static void click(CControl* control)
    {
        // One pixel inside the top left corner, so the point lies within the control. The control
        // is called directly, without the frame's search for the view under the mouse; clickAt
        // below goes through the frame.
        CPoint where(control->getViewSize().left + 1, control->getViewSize().top + 1);
        control->onMouseDown(where, kLButton);
    }

    // Adds up the comparisons, each 0 or 1. The selectors act as radio buttons, so the tests
    // expect 1 after any click.
    int selectorsOn() const
    {
        int on = 0;
        for (int layer = 0; layer < 4; ++layer)
            on += selector(layer)->getValue() == 1.f;
        return on;
    }

    // Tag of every control, keyed by the control, to see which ones moved.
    std::map<CControl*, int32_t> tagsNow() const
    {
        std::map<CControl*, int32_t> tags;
        for (CControl* c : allControls(frame()))
            tags[c] = c->getTag();
        return tags;
    }

    // Holds the one reference from new; TearDown releases it, so tests must not.
    zt::ZTsynthEditor* editor = nullptr;
};

} // namespace

// Checks the state right after opening, before any input: tags, selection, size, texts and layer
// switches.
TEST_F(EditorTest, OpensOnLayerAWithEveryControlShowingItsParameter)
{
    EXPECT_EQ(editor->getSelectedTag(), 1000);
    for (int tag = 100; tag <= 124; ++tag)
        EXPECT_FALSE(controlsWithTag(frame(), tag).empty()) << tag;
    // There is one panel, retagged for the selected layer, not four panels. While layer A is
    // selected nothing carries layer B's tags.
    EXPECT_TRUE(controlsWithTag(frame(), 200).empty());
    EXPECT_EQ(selectorsOn(), 1);
    EXPECT_EQ(selector(0)->getValue(), 1.f);

    ViewRect size;
    ASSERT_EQ(editor->getSize(&size), kResultTrue);
    EXPECT_EQ(size.getWidth(), 560);
    EXPECT_EQ(size.getHeight(), 580);
    EXPECT_EQ(editor->canResize(), kResultFalse);
    // Too wide and too low at once, so the constraint has to shrink one side and enlarge the other
    // to reach 560 by 580.
    ViewRect tooBig(0, 0, 900, 100);
    editor->checkSizeConstraint(&tooBig);
    EXPECT_EQ(tooBig.getWidth(), 560);
    EXPECT_EQ(tooBig.getHeight(), 580);

    // Every value field shows its parameter's text, whatever the description said.
    for (CControl* c : allControls(frame()))
    {
        if (auto* field = dynamic_cast<CTextEdit*>(c))
        {
            EXPECT_EQ(field->getText(), parameterText(*controller, field->getTag()))
                << field->getTag();
        }
    }

    // Layer A sounds at first, and the switch says so.
    EXPECT_EQ(enable(0)->getValue(), 1.f);
    EXPECT_EQ(enable(1)->getValue(), 0.f);
}

TEST_F(EditorTest, ControlsTakeFlagsRangesAndEntriesFromTheirParameters)
{
    // Output parameters are read-only: the voice counters and meters ignore the mouse.
    for (int tag : {6, 7, 8, 9})
        for (CControl* c : controlsWithTag(frame(), tag))
            EXPECT_FALSE(c->getMouseEnabled()) << tag;
    for (int tag : {0, 1, 100, 110, 114})
        for (CControl* c : controlsWithTag(frame(), tag))
            EXPECT_TRUE(c->getMouseEnabled()) << tag;

    // Tag 110 belongs to two controls, the menu and the picture of the wave, so the lookup goes by
    // type as well as by tag.
    auto* menu = firstWithTag<COptionMenu>(frame(), 110);
    ASSERT_NE(menu, nullptr);
    const char* waves[] = {"Sine", "Ascending", "Descending", "Triangle", "Square"};
    // Fatal on a wrong count, so the loop below asks just for entries that exist.
    ASSERT_EQ(menu->getNbEntries(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(menu->getEntry(i), waves[i]);
    EXPECT_EQ(menu->getMax(), 4.f);

    // The menu's maximum is 4, so 0.75 stands for entry 3, counted from 0: "Triangle". The picture
    // with the same tag has to show its frame 3 too.
    controller->setParamNormalized(110, 0.75);
    EXPECT_EQ(menu->getDisplayText(), "Triangle");
    EXPECT_EQ(firstWithTag<CMovieBitmap>(frame(), 110)->currentFrame(), 3);
}

TEST_F(EditorTest, ControlsFollowTheController)
{
    // The knob's frames run from 0 at 0.0 to 90 at 1.0. A quarter of 90 is 22.5, and the knob
    // shows frame 22, not 23.
    controller->setParamNormalized(100, 0.25);
    EXPECT_EQ(firstWithTag<CAnimKnob>(frame(), 100)->currentFrame(), 22);
    EXPECT_EQ(firstWithTag<CTextEdit>(frame(), 100)->getText(), parameterText(*controller, 100));
    controller->setParamNormalized(100, 1.0);
    EXPECT_EQ(firstWithTag<CAnimKnob>(frame(), 100)->currentFrame(), 90);
    controller->setParamNormalized(100, 0.0);
    EXPECT_EQ(firstWithTag<CAnimKnob>(frame(), 100)->currentFrame(), 0);

    auto* meter = firstWithTag<CVuMeter>(frame(), 8);
    ASSERT_NE(meter, nullptr);
    // A rise shows at once: no idle tick is run before the checks at 1.0 and at 0.5. The fall to
    // 0.0 does need ticks.
    controller->setParamNormalized(8, 1.0);
    EXPECT_EQ(meter->unlitHeight(), 0);
    controller->setParamNormalized(8, 0.0);
    // The meter falls on its 30 Hz idle ticks: dark within 200 ms, six ticks.
    for (int tick = 0; tick < 6; ++tick)
        meter->onIdle();
    EXPECT_EQ(meter->unlitHeight(), meter->getHeight());
    controller->setParamNormalized(8, 0.5);
    EXPECT_EQ(meter->unlitHeight(), 270); // lit from row 270 down
}

TEST_F(EditorTest, SelectorRetargetsThePanelAndSwitchesTheLayerOn)
{
    // Both pointers are taken before the click, while the tag is still 100. Afterwards the same
    // objects are expected under tag 300.
    CControl* volumeKnob = firstWithTag<CAnimKnob>(frame(), 100);
    CControl* volumeField = firstWithTag<CTextEdit>(frame(), 100);
    const auto before = tagsNow();
    // Set while the panel still shows layer A. Frame 22 after the click therefore proves that
    // retargeting reads the new parameter's value, not merely its number.
    controller->setParamNormalized(300, 0.25);

    click(selector(2));

    EXPECT_EQ(editor->getSelectedTag(), 1002);
    EXPECT_EQ(volumeKnob->getTag(), 300);
    EXPECT_EQ(dynamic_cast<CAnimKnob*>(volumeKnob)->currentFrame(), 22);
    EXPECT_EQ(dynamic_cast<CTextEdit*>(volumeField)->getText(), parameterText(*controller, 300));
    // Layer C was off: one edit switches it on, with no gesture around it.
    EXPECT_EQ(recorder->edits, (std::vector<RecordedEdit>{{RecordedEdit::Perform, 4, 1.0}}));
    EXPECT_EQ(controller->getParamNormalized(4), 1.0);
    EXPECT_EQ(enable(2)->getValue(), 1.f);
    EXPECT_EQ(selectorsOn(), 1);
    EXPECT_EQ(selector(2)->getValue(), 1.f);

    // The panel follows layer C now, and no longer layer A.
    controller->setParamNormalized(300, 1.0);
    EXPECT_EQ(dynamic_cast<CAnimKnob*>(volumeKnob)->currentFrame(), 90);
    // If the knob still listened to layer A it would now drop to frame 0; staying at 90 shows the
    // old binding is gone.
    controller->setParamNormalized(100, 0.0);
    EXPECT_EQ(dynamic_cast<CAnimKnob*>(volumeKnob)->currentFrame(), 90);

    // Only panel controls moved, each by exactly two layers.
    for (const auto& [control, tag] : tagsNow())
    {
        // at() throws for a control that was not there before the click, so this also checks that
        // selecting retags the existing controls and creates no new ones.
        const int32_t old = before.at(control);
        if (old >= 100 && old <= 124)
            EXPECT_EQ(tag, old + 200);
        else
            EXPECT_EQ(tag, old);
    }
}

// Runs click sequences against one editor object, reopened for each case, and checks the
// selection, the lit selector and the number of edits after each sequence.
TEST_F(EditorTest, SelectionEdgeCases)
{
    struct Case
    {
        const char* what;
        std::vector<int> clicks; // selector layers, in order
        int selectedLayer;
        // Counts the layers that had to be switched on, not the clicks. Leaving a layer does not
        // switch it off, so {1, 0, 1} sends one edit, for layer 1 at its first click; {1, 2, 3, 0}
        // sends three, as layer 0 is on from the start.
        int performEdits; // enable edits sent
    };
    const Case cases[] = {
        {"the lit selector stays lit", {0}, 0, 0},
        {"the lit selector stays lit twice", {0, 0}, 0, 0},
        {"another layer", {1}, 1, 1},
        {"back and forth", {1, 0, 1}, 1, 1},
        {"every layer", {1, 2, 3, 0}, 0, 3},
        {"the same off layer twice", {3, 3}, 3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh controller state and editor for each case.
        for (int layer = 1; layer < 4; ++layer)
            controller->setParamNormalized(2 + layer, 0.0);
        // Reopening brings the selection back to layer A. The parameters live in the controller
        // and outlast the view, which is why the loop above sets them back by hand.
        editor->removed();
        ASSERT_TRUE(editor->open(nullptr, PlatformType::kDefaultNative, nullptr));
        // Cleared after the reset and the opening, so that just the edits caused by the clicks are
        // counted.
        recorder->edits.clear();

        for (int layer : c.clicks)
        {
            click(selector(layer));
            EXPECT_EQ(selectorsOn(), 1);
        }
        EXPECT_EQ(editor->getSelectedTag(), 1000 + c.selectedLayer);
        EXPECT_EQ(selector(c.selectedLayer)->getValue(), 1.f);
        EXPECT_EQ(static_cast<int>(recorder->edits.size()), c.performEdits);
        for (const RecordedEdit& e : recorder->edits)
            EXPECT_EQ(e.kind, RecordedEdit::Perform);
        // The panel's first tag for the layer: layer 0 gives 100 and layer 3 gives 400.
        EXPECT_FALSE(controlsWithTag(frame(), 100 * (c.selectedLayer + 1)).empty());
    }
}

// A switch click is a full gesture, Begin, Perform and End on parameter 3, unlike the lone Perform
// a selector sends. The selection must stay on layer A.
TEST_F(EditorTest, EnableSwitchEditsItsLayerWithoutChangingTheSelection)
{
    click(enable(1));
    EXPECT_EQ(recorder->edits, (std::vector<RecordedEdit>{{RecordedEdit::Begin, 3, 0},
                                                          {RecordedEdit::Perform, 3, 1.0},
                                                          {RecordedEdit::End, 3, 0}}));
    EXPECT_EQ(editor->getSelectedTag(), 1000);
    EXPECT_EQ(selectorsOn(), 1);
    // Picking the layer that is on already sends nothing.
    recorder->edits.clear();
    // Layer B was switched on by its own switch, not by a selector. The selector has to go by the
    // parameter's value and send nothing.
    click(selector(1));
    EXPECT_TRUE(recorder->edits.empty());
}

TEST_F(EditorTest, ReopeningBuildsACleanPanelOnLayerA)
{
    // Leaves the panel on layer D's tags, so the reopened editor has a selection to forget.
    click(selector(3));
    editor->removed();
    ASSERT_TRUE(editor->open(nullptr, PlatformType::kDefaultNative, nullptr));
    EXPECT_EQ(editor->getSelectedTag(), 1000);
    EXPECT_EQ(selectorsOn(), 1);
    // Two controls share the tag, the volume knob and its text field. More than two would mean
    // controls of the closed view were still there.
    EXPECT_EQ(controlsWithTag(frame(), 100).size(), 2u);
    // Selecting again moves exactly the new tree's panel controls.
    click(selector(1));
    // The move has to be counted from layer A. Counted from the old layer D, the shift would be
    // 200 - 400, and nothing would land on tag 200.
    EXPECT_EQ(controlsWithTag(frame(), 200).size(), 2u);
    EXPECT_TRUE(controlsWithTag(frame(), 100).empty());
}

// The host asks which parameter lies under a point. The answer is kResultTrue with its number, or
// kResultFalse where no parameter is bound.
TEST_F(EditorTest, FindParameterNamesTheBoundControlUnderThePoint)
{
    Steinberg::FUnknownPtr<Vst::IParameterFinder> finder(
        static_cast<Steinberg::IPlugView*>(editor));
    // FUnknownPtr queries the object for the interface and stays null if it is not offered, so
    // this must hold before finder is used.
    ASSERT_TRUE(finder);
    Vst::ParamID id = 0;
    // The master knob sits at (270, 90) in the window.
    EXPECT_EQ(finder->findParameter(291, 111, id), kResultTrue);
    // The point (291, 111) is 21 pixels right of and below the knob's corner, well inside it; its
    // parameter is number 0.
    EXPECT_EQ(id, 0u);
    // A label names nothing; nor does a selector.
    EXPECT_EQ(finder->findParameter(290, 80, id), kResultFalse);
    // Selectors do carry a tag, 1000 and up, but no parameter belongs to it, so the tag must not
    // be handed to the host as one.
    EXPECT_EQ(finder->findParameter(37, 127, id), kResultFalse);
}

// The name is compared exactly, capitals included, and a null name is refused like an unknown one.
TEST_F(EditorTest, CreateViewMakesANewEditorForTheEditorNameOnly)
{
    IPlugView* first = controller->createView("editor");
    IPlugView* second = controller->createView("editor");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(controller->createView("Editor"), nullptr);
    EXPECT_EQ(controller->createView(""), nullptr);
    EXPECT_EQ(controller->createView(nullptr), nullptr);
    // Each view comes with a reference that belongs to the caller. These two were never opened, so
    // release is all they need.
    first->release();
    second->release();
}

namespace {

// A mouse gesture in window coordinates, delivered through the frame.
struct Drag
{
    CPoint press;
    CPoint to;
    // Held from the press to the release, as flags to be combined with the mouse button.
    int32_t modifiers;
};

// Plays press, one move and release. The points are copied because the frame's methods may alter
// what they get, while the drag belongs to a const table.
void perform(CFrame& frame, const Drag& d)
{
    CPoint p = d.press;
    frame.onMouseDown(p, kLButton | d.modifiers);
    CPoint m = d.to;
    frame.onMouseMoved(m, kLButton | d.modifiers);
    // The release comes at the point of the move and without kLButton, since the button is no
    // longer down.
    frame.onMouseUp(m, d.modifiers);
}

} // namespace

TEST_F(EditorTest, KnobDragsFollowTheHostKnobMode)
{
    // Presence (parameter 1) has its centre at (341, 111) and starts at 0.5.
    struct Case
    {
        const char* what;
        Vst::KnobMode mode;
        Drag drag;
        double expected;
    };
    // Linear mode covers the range in 200 pixels, so 40 up adds 0.2, and 20 to the right adds 0.1.
    // With Shift it takes 300 pixels. 150 up would give 1.25 and stops at 1.0. Circular mode
    // follows the angle: the press straight above the centre matches 0.5, and pointing right is 90
    // degrees further of a 270 degree range, which adds a third.
    const Case cases[] = {
        {"linear, 40 px up", Vst::kLinearMode, {{341, 111}, {341, 71}, 0}, 0.70},
        {"linear with Shift: finer",
         Vst::kLinearMode,
         {{341, 111}, {341, 71}, kShift},
         0.5 + 40.0 / 300},
        {"linear, 150 px up: the end", Vst::kLinearMode, {{341, 111}, {341, -39}, 0}, 1.0},
        {"linear, right counts as up", Vst::kLinearMode, {{341, 111}, {361, 111}, 0}, 0.6},
        {"circular: pointing right", Vst::kCircularMode, {{341, 90}, {371, 111}, 0}, 0.5 + 1.0 / 3},
        {"circular: pointing left", Vst::kCircularMode, {{341, 90}, {311, 111}, 0}, 0.5 - 1.0 / 3},
        {"Alt swaps circular for linear", Vst::kCircularMode, {{341, 111}, {341, 71}, kAlt}, 0.70},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from the same value, set before the recorder is cleared. The knob mode
        // changes while the editor is open and must apply to the next drag.
        controller->setParamNormalized(1, 0.5);
        controller->setKnobMode(c.mode);
        recorder->edits.clear();
        perform(frame(), c.drag);
        EXPECT_NEAR(controller->getParamNormalized(1), c.expected, 1e-6);
        // Fatal, because front(), back() and the index size() - 2 below need at least Begin, one
        // Perform and End. A drag may send several Performs, so just the minimum is fixed.
        ASSERT_GE(recorder->edits.size(), 3u);
        EXPECT_EQ(recorder->edits.front(), (RecordedEdit{RecordedEdit::Begin, 1, 0}));
        EXPECT_EQ(recorder->edits.back(), (RecordedEdit{RecordedEdit::End, 1, 0}));
        for (size_t i = 1; i + 1 < recorder->edits.size(); ++i)
            EXPECT_EQ(recorder->edits[i].kind, RecordedEdit::Perform);
        // The entry before End is the last value sent. It must agree with what the controller
        // holds, or host and editor would differ after the gesture.
        EXPECT_NEAR(recorder->edits[recorder->edits.size() - 2].value, c.expected, 1e-6);
    }
    // Ends in circular mode whichever case stands last in the table, so a linear one added there
    // does not stay set.
    controller->setKnobMode(Vst::kCircularMode);
}

TEST_F(EditorTest, CtrlClickResetsAndTheWheelSteps)
{
    // Volume of layer A: centre (36, 246), default 100 %.
    controller->setParamNormalized(100, 0.3);
    recorder->edits.clear();
    // Press and release at one point: the reset comes from the click with kControl, with no
    // movement, and is still sent as a complete gesture.
    perform(frame(), {{36, 246}, {36, 246}, kControl});
    EXPECT_EQ(controller->getParamNormalized(100), 1.0);
    EXPECT_EQ(recorder->edits, (std::vector<RecordedEdit>{{RecordedEdit::Begin, 100, 0},
                                                          {RecordedEdit::Perform, 100, 1.0},
                                                          {RecordedEdit::End, 100, 0}}));

    controller->setParamNormalized(1, 0.5);
    // One wheel step is 0.1, with Shift 0.01. The three turns build on each other: 0.5 to 0.6,
    // then 0.61, then down to 0.51.
    frame().onWheel(CPoint(341, 111), 1.f, 0);
    EXPECT_NEAR(controller->getParamNormalized(1), 0.6, 1e-6);
    frame().onWheel(CPoint(341, 111), 1.f, kShift);
    EXPECT_NEAR(controller->getParamNormalized(1), 0.61, 1e-6);
    frame().onWheel(CPoint(341, 111), -1.f, 0);
    EXPECT_NEAR(controller->getParamNormalized(1), 0.51, 1e-6);
}

// Press and release go through the frame, so this covers the choice of the view under the mouse as
// well as what that view does with the click.
TEST_F(EditorTest, ReadOnlyFieldsAndPicturesTakeNoEdits)
{
    // The voice counter at (505, 137) ignores the mouse; the wave picture swallows it.
    for (CPoint p : {CPoint(505, 137), CPoint(142, 377)})
    {
        frame().onMouseDown(p, kLButton);
        frame().onMouseUp(p, 0);
    }
    EXPECT_TRUE(recorder->edits.empty());
}

namespace {

// Keys as a host forwards them (IPlugView::onKeyDown): characters, or VST 3's virtual
// key codes (4 Return, 6 Escape).
constexpr int16 kKeyReturn = 4;
constexpr int16 kKeyEscape = 6;

// Sends the text key by key and reports kResultFalse if the view refused one of them, though the
// rest is still sent. Empty text gives kResultTrue, which the case without typing relies on. Each
// char becomes one char16, so keep to ASCII.
tresult type(IPlugView& view, const std::string& text)
{
    tresult result = kResultTrue;
    for (char c : text)
        if (view.onKeyDown(static_cast<char16>(c), 0, 0) != kResultTrue)
            result = kResultFalse;
    return result;
}

// Goes through the frame, unlike EditorTest::click, so it also moves the focus and closes an open
// list.
void clickAt(CFrame& frame, CCoord x, CCoord y)
{
    CPoint p(x, y);
    frame.onMouseDown(p, kLButton);
    frame.onMouseUp(p, 0);
}

} // namespace

// Opens the field with a click, types, finishes in one of three ways, and checks the parameter,
// the edits sent and the text shown.
TEST_F(EditorTest, TypingIntoAValueField)
{
    // The master volume field at (291, 137).
    struct Case
    {
        const char* what;
        std::string typed;
        int16 finish; // a key, or 0 for a click elsewhere
        bool sent;
        double value; // parameter 0 afterwards
    };
    // The field takes percent, so "50" becomes 0.5. Typing replaces the old text because the field
    // opens with all of it selected. The numbers have exact binary forms, so they can be compared
    // without a tolerance.
    const Case cases[] = {
        {"Return commits", "50", kKeyReturn, true, 0.5},
        {"a click elsewhere commits", "25", 0, true, 0.25},
        {"Escape puts the old text back", "50", kKeyEscape, false, 1.0},
        {"text the parameter refuses is not sent", "abc", kKeyReturn, false, 1.0},
        {"unchanged text is not sent", "", kKeyReturn, false, 1.0},
    };
    auto* field = firstWithTag<CTextEdit>(frame(), 0);
    ASSERT_NE(field, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Back to 1.0 before the old text is noted and the recorder cleared, so a case that
        // commits does not affect the next.
        controller->setParamNormalized(0, 1.0);
        const std::string before = field->getText();
        recorder->edits.clear();

        clickAt(frame(), 291, 137);
        ASSERT_TRUE(field->isEditing());
        EXPECT_EQ(type(*editor, c.typed), kResultTrue);
        if (c.finish)
            EXPECT_EQ(editor->onKeyDown(0, c.finish, 0), kResultTrue);
        else
            clickAt(frame(), 300, 10);
        EXPECT_FALSE(field->isEditing());

        EXPECT_EQ(controller->getParamNormalized(0), c.value);
        if (c.sent)
            EXPECT_EQ(recorder->edits,
                      (std::vector<RecordedEdit>{{RecordedEdit::Begin, 0, 0},
                                                 {RecordedEdit::Perform, 0, c.value},
                                                 {RecordedEdit::End, 0, 0}}));
        else
        {
            EXPECT_TRUE(recorder->edits.empty());
            EXPECT_EQ(field->getText(), before);
        }
        // Holds after a commit too: the field shows the parameter's own wording of the value, not
        // the characters as typed.
        EXPECT_EQ(field->getText(), parameterText(*controller, 0));
    }
    // Without a focused field the host keeps its keys; a voice counter takes no focus.
    EXPECT_EQ(editor->onKeyDown('5', 0, 0), kResultFalse);
    clickAt(frame(), 505, 137);
    EXPECT_EQ(editor->onKeyDown('5', 0, 0), kResultFalse);
    EXPECT_TRUE(recorder->edits.empty());
}

// The factor multiplies the 560 by 580 view: 1.5 gives 840 by 870. 4.0 counts as 3 and gives 1680
// by 1740, and 0.5 counts as 1. A clamped factor is still answered with kResultTrue.
TEST_F(EditorTest, ContentScaleSizesTheViewWithinOneToThree)
{
    struct Case
    {
        float factor;
        int32 width, height;
    };
    const Case cases[] = {
        {2.0f, 1120, 1160}, {1.5f, 840, 870}, {4.0f, 1680, 1740}, // beyond 3: clamped
        {0.5f, 560, 580},                                         // below 1: clamped
        {1.0f, 560, 580},
    };
    FUnknownPtr<IPlugViewContentScaleSupport> scalable(static_cast<IPlugView*>(editor));
    ASSERT_TRUE(scalable);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.factor);
        EXPECT_EQ(scalable->setContentScaleFactor(c.factor), kResultTrue);
        ViewRect size;
        editor->getSize(&size);
        EXPECT_EQ(size.getWidth(), c.width);
        EXPECT_EQ(size.getHeight(), c.height);
        // Whatever the host proposes, the view keeps its one size.
        ViewRect proposed(0, 0, 100, 3000);
        EXPECT_EQ(editor->checkSizeConstraint(&proposed), kResultTrue);
        EXPECT_EQ(proposed.getWidth(), c.width);
        EXPECT_EQ(proposed.getHeight(), c.height);
        // The views keep their coordinates; only the drawing scales.
        EXPECT_EQ(frame().getViewSize().getWidth(), 560);
        EXPECT_EQ(editor->canResize(), kResultFalse);
    }
    // Zero is refused with an error, not raised to 1 like 0.5.
    EXPECT_EQ(scalable->setContentScaleFactor(0.0f), kInvalidArgument);
}

TEST_F(EditorTest, ClipboardKeysCopyCutAndPasteInAField)
{
    // Keys as the host forwards them: a character with Ctrl (VST 3's kCommandKey), or a
    // virtual key (10 End, 11 Home). The field opens with "100.0", all selected.
    constexpr int16 kCtrl = 1 << 2;
    constexpr int16 kEnd = 10;
    constexpr int16 kHome = 11;
    struct Key
    {
        char16 character;
        int16 virt;
        int16 modifiers;
    };
    struct Case
    {
        const char* what;
        std::vector<Key> keys;
        std::string text;
    };
    // The order of the cases matters. The last one copies with nothing selected and then pastes,
    // so its "100.0" comes from the clipboard as an earlier case left it. End and Home drop the
    // selection the field opens with; without End in the first case the paste would replace the
    // text instead of adding to it.
    const Case cases[] = {
        {"copy, then paste at the end",
         {{'c', 0, kCtrl}, {0, kEnd, 0}, {'v', 0, kCtrl}},
         "100.0100.0"},
        {"cut empties, paste twice",
         {{'x', 0, kCtrl}, {'v', 0, kCtrl}, {'v', 0, kCtrl}},
         "100.0100.0"},
        {"select all again, then type over it", {{0, kHome, 0}, {'a', 0, kCtrl}, {'7', 0, 0}}, "7"},
        {"copy of nothing keeps the clipboard",
         {{0, kEnd, 0}, {'c', 0, kCtrl}, {'v', 0, kCtrl}},
         "100.0100.0"},
    };
    auto* field = firstWithTag<CTextEdit>(frame(), 0);
    controller->setParamNormalized(0, 1.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        clickAt(frame(), 291, 137);
        ASSERT_TRUE(field->isEditing());
        for (const Key& k : c.keys)
            EXPECT_EQ(editor->onKeyDown(k.character, k.virt, k.modifiers), kResultTrue);
        // getEditText is the text being typed, read while the field is still open and nothing has
        // been committed.
        EXPECT_EQ(field->getEditText(), c.text);
        // Escape discards the text, so the next case opens with "100.0" again and the recorder
        // stays empty to the end of the test.
        EXPECT_EQ(editor->onKeyDown(0, kKeyEscape, 0), kResultTrue);
    }
    // Other Ctrl keys stay the host's (its shortcuts).
    clickAt(frame(), 291, 137);
    EXPECT_EQ(editor->onKeyDown('s', 0, kCtrl), kResultFalse);
    EXPECT_EQ(editor->onKeyDown(0, kKeyEscape, 0), kResultTrue);
    EXPECT_TRUE(recorder->edits.empty());
}

TEST_F(EditorTest, WaveMenuOpensAListAndChoosingIsOneEdit)
{
    // The AM wave menu at (130, 400), 60 x 15; its picture at (130, 365).
    auto* picture = firstWithTag<CMovieBitmap>(frame(), 110);
    // Inside the menu, which covers x 130 to 190 and y 400 to 415.
    clickAt(frame(), 160, 407);
    ASSERT_TRUE(frame().isOverlayOpen());
    // The list is the overlay's first child; the cast gives null if something else was opened.
    auto* popup = dynamic_cast<COptionMenuPopup*>(frame().getOverlay()->getView(0));
    ASSERT_NE(popup, nullptr);
    // The current entry's row lies over the menu; one 20-pixel row per wave.
    EXPECT_EQ(popup->getListRect().top, 400);
    // Five waves of 20 pixels. The first wave is current here, so the list begins at the menu's
    // own top, 400.
    EXPECT_EQ(popup->getListRect().getHeight(), 100);
    CPoint over(160, 470);
    frame().onMouseMoved(over, 0);
    // 470 is 70 pixels below the top of the list, and 70 / 20 is 3 in whole rows. Hovering marks
    // the row without sending an edit, as the exact list after the click shows.
    EXPECT_EQ(popup->getHoveredRow(), 3);
    clickAt(frame(), 160, 470);
    EXPECT_FALSE(frame().isOverlayOpen());
    // Row 3 of 0 to 4 is sent as 3 / 4 = 0.75, in a single gesture.
    EXPECT_EQ(recorder->edits, (std::vector<RecordedEdit>{{RecordedEdit::Begin, 110, 0},
                                                          {RecordedEdit::Perform, 110, 0.75},
                                                          {RecordedEdit::End, 110, 0}}));
    EXPECT_EQ(picture->currentFrame(), 3);

    // Escape, or a click outside the list, closes it and changes nothing.
    recorder->edits.clear();
    clickAt(frame(), 160, 407);
    ASSERT_TRUE(frame().isOverlayOpen());
    EXPECT_EQ(editor->onKeyDown(0, kKeyEscape, 0), kResultTrue);
    EXPECT_FALSE(frame().isOverlayOpen());
    clickAt(frame(), 160, 407);
    clickAt(frame(), 400, 20);
    EXPECT_FALSE(frame().isOverlayOpen());
    // Covers both ways of closing, and the opening itself: none of them may send an edit.
    EXPECT_TRUE(recorder->edits.empty());
    EXPECT_EQ(controller->getParamNormalized(110), 0.75);
}
