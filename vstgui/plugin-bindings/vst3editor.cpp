/*
 * Connects the controls of a view tree built from a UI description to the parameters of an edit
 * controller. While open() has the tree built, verifyView passes controls to attachControl, which
 * gathers those with the same tag under one listener. User edits enter through valueChanged and
 * the begin and end callbacks and go on to the controller; parameter changes come back through the
 * listeners, with deferred ones delivered from doIdleStuff. The listener map is filled before the
 * frame exists and emptied before the frame is torn down.
 */
#include "vstgui/plugin-bindings/vst3editor.h"

#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/plugin-bindings/parameterchangelistener.h"

#include "base/source/updatehandler.h"
#include "public.sdk/source/vst/utility/stringconvert.h"

#include <algorithm>
#include <set>
#include <cmath>
#include <iostream>

namespace VSTGUI {

using namespace Steinberg;
using namespace Steinberg::Vst;

VST3Editor::VST3Editor(EditController* controller, const std::string& name,
                       const std::string& xmlFile)
    : VSTGUIEditor(controller), templateName(name),
      description(std::make_unique<UIDescription>(xmlFile))
{
    // Parameters reach their dependents only through the update handler: without one,
    // changed() reaches nobody and the controls would never follow the controller.
    UpdateHandler::instance();

    // The result is kept because open() must not ask for a view tree from a description that
    // failed to parse; it shows the problem view instead.
    descriptionLoaded = description->parse();
    if (const UIAttributes* a =
            descriptionLoaded ? description->getViewAttributes(templateName) : nullptr)
    {
        CPoint size;
        a->getPointAttribute("size", size);
        // Both limits start at the template's size, and getPointAttribute leaves its point
        // untouched when the attribute is absent or malformed. A template with "size" alone
        // therefore gets equal limits, which canResize reports as a fixed size.
        minSize = size;
        maxSize = size;
        a->getPointAttribute("minSize", minSize);
        a->getPointAttribute("maxSize", maxSize);
        ViewRect r(0, 0, static_cast<int32>(size.x), static_cast<int32>(size.y));
        setRect(r);
    }
}

VST3Editor::~VST3Editor()
{
    // The members are still alive here, so the views and listeners go before the description they
    // were built from.
    close();
}

void VST3Editor::reportProblems() const
{
    // Each problem once per process: hosts open and close editors many times.
    static std::set<std::string> reported;
    // The set is shared by all editors in the process, and insert() reports true just the first
    // time a text is seen.
    for (const std::string& p : description->problems())
        if (reported.insert(p).second)
            std::cerr << "ztSynth editor: " << p << "\n";
}

namespace {

constexpr CCoord kProblemViewWidth = 560;
constexpr CCoord kProblemViewHeight = 120;

// What the editor shows when its layout cannot be built: why, in plain words, so the
// user sees a damaged installation instead of an empty window.
CView* makeProblemView(const CPoint& size, const std::string& reason)
{
    auto* view = new CViewContainer(CRect(0, 0, size.x, size.y));
    view->setBackgroundColor(CColor(0x30, 0x32, 0x36, 255));
    CFontDesc font;
    builtInFont("~ NormalFont", font);
    const std::string lines[] = {"The editor's layout could not be loaded:", reason,
                                 "The instrument itself plays and saves as usual."};
    // Rows are 20 high and start 28 apart, at 16, 44 and 72, so the last ends at 92, inside the
    // default height of 120.
    CCoord top = 16;
    for (const std::string& line : lines)
    {
        auto* label = new CTextLabel(CRect(16, top, size.x - 16, top + 20), line);
        label->setTransparency(true);
        label->setFont(font);
        label->setFontColor(kWhiteCColor);
        label->setHoriAlign(kLeftText);
        label->setMouseEnabled(false);
        view->addView(label);
        top += 28;
    }
    return view;
}

} // namespace

// Builds the tree first and the frame second, so the controls are already bound when the frame
// takes the view. A call while a frame exists changes nothing and returns true. With a null parent
// the frame is set up but not opened in a window.
bool VST3Editor::open(void* parent, const PlatformType& type, IPlatformFrameConfig* config)
{
    if (frame)
        return true;
    CView* view = descriptionLoaded ? description->createView(templateName, this) : nullptr;
    // Bitmaps that could not be loaded leave stand-ins; anything worse, the reason.
    reportProblems();
    if (!view)
    {
        // A tree that createView gave up may already have bound controls through verifyView, and
        // no frame was there to report their removal, so the listeners are dropped as a whole.
        releaseListeners();
        if (getRect().getWidth() <= 0 || getRect().getHeight() <= 0)
        {
            // Reached when the template gave no usable size. The rectangle is in window pixels: at
            // a scale of 1.5 it becomes 840 by 180.
            ViewRect r(0, 0, static_cast<int32>(kProblemViewWidth * getContentScaleFactor()),
                       static_cast<int32>(kProblemViewHeight * getContentScaleFactor()));
            setRect(r);
        }
        const std::vector<std::string>& problems = description->problems();
        view = makeProblemView(unscaledSize(),
                               problems.empty() ? std::string("(no reason given)") : problems.back());
    }
    const CPoint size = unscaledSize();
    // The frame's own rectangle is unscaled; the factor set next does the enlarging, so scaling
    // the size here as well would apply it twice.
    frame = new CFrame(CRect(0, 0, size.x, size.y), this);
    frame->setScaleFactor(getContentScaleFactor());
    frame->registerViewAddedRemovedObserver(this);
    frame->registerMouseObserver(this);
    frame->registerKeyboardHook(this);
    frame->addView(view);
    if (parent && !frame->open(parent, type, config))
    {
        // close() undoes the partial setup, listeners included, and leaves frame null so that
        // open() can be tried again.
        close();
        return false;
    }
    return true;
}

// Can be called repeatedly: a second call finds no listeners and no frame.
void VST3Editor::close()
{
    // Listeners go first, so views removed during the teardown find no listener in detachControl
    // and nothing is done for them.
    releaseListeners();
    if (!frame)
        return;
    CFrame* closing = frame;
    // Cleared before the frame closes, so that a call arriving during the teardown, such as
    // findParameter, sees the editor as closed.
    frame = nullptr;
    closing->close();
    closing->registerViewAddedRemovedObserver(nullptr);
    closing->forget();
}

void VST3Editor::releaseListeners()
{
    textEditsOpen.clear();
    for (auto& [tag, listener] : listeners)
        listener->release();
    listeners.clear();
}

void VST3Editor::doIdleStuff()
{
    // Changes queued in the update handler wait until this call sends them to their dependents.
    UpdateHandler::instance()->triggerDeferedUpdates();
}

tresult PLUGIN_API VST3Editor::canResize()
{
    return minSize == maxSize ? kResultFalse : kResultTrue;
}

tresult PLUGIN_API VST3Editor::checkSizeConstraint(ViewRect* rect)
{
    if (!rect)
        return kInvalidArgument;
    const double scale = getContentScaleFactor();
    // The limits are kept unscaled while the host's rectangle is in pixels. With a minimum width
    // of 400 and a scale of 1.25 the limit is 500, so a proposed width of 450 becomes 500.
    // std::clamp requires that the minimum not exceed the maximum.
    auto pixels = [scale](CCoord c) { return static_cast<int32>(std::lround(c * scale)); };
    const int32 width = std::clamp(rect->getWidth(), pixels(minSize.x), pixels(maxSize.x));
    const int32 height = std::clamp(rect->getHeight(), pixels(minSize.y), pixels(maxSize.y));
    // The left and top edges stay where the host put them; the size is corrected at the right and
    // bottom.
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    return kResultTrue;
}

tresult PLUGIN_API VST3Editor::findParameter(int32 xPos, int32 yPos, ParamID& resultTag)
{
    if (!frame)
        return kResultFalse;
    // The host counts window pixels; the views count unscaled ones.
    const CPoint where(xPos / getContentScaleFactor(), yPos / getContentScaleFactor());
    // The topmost control at the point decides: an opaque control that is not bound
    // hides what lies below it.
    CView* view = frame->getViewAt(where, true);
    auto* control = dynamic_cast<CControl*>(view);
    // Tag -1 means no parameter, and a control with another listener is not bound by this editor
    // even if its tag matches a parameter.
    if (!control || control->getTag() == -1 || control->getListener() != this)
        return kResultFalse;
    ParameterChangeListener* listener = listenerFor(control->getTag());
    if (!listener || !listener->getParameter())
        return kResultFalse;
    resultTag = listener->getParameterID();
    return kResultTrue;
}

ParameterChangeListener* VST3Editor::listenerFor(int32_t tag) const
{
    // find() rather than operator[], which would add a null entry that releaseListeners would then
    // dereference.
    const auto it = listeners.find(tag);
    return it == listeners.end() ? nullptr : it->second;
}

// The first control with a tag creates the listener, and later ones join it. A listener is made
// even if the controller has no parameter for the tag, which is why the edit callbacks test
// getParameter().
void VST3Editor::attachControl(CControl* control)
{
    const int32_t tag = control->getTag();
    if (tag == -1 || control->getListener() != this)
        return;
    ParameterChangeListener* listener = listenerFor(tag);
    if (!listener)
    {
        listener = new ParameterChangeListener(
            getController(), getController()->getParameterObject(static_cast<ParamID>(tag)), tag);
        listeners[tag] = listener;
    }
    listener->addControl(control);
}

// The listener stays in the map after its controls leave, ready for another control with the same
// tag, until releaseListeners.
void VST3Editor::detachControl(CControl* control)
{
    if (ParameterChangeListener* listener = listenerFor(control->getTag()))
        listener->removeControl(control);
}

CView* VST3Editor::verifyView(CView* view, const UIAttributes&, const IUIDescription*)
{
    if (auto* control = dynamic_cast<CControl*>(view))
        attachControl(control);
    return view;
}

void VST3Editor::valueChanged(CControl* control)
{
    ParameterChangeListener* listener = listenerFor(control->getTag());
    if (!listener || !listener->getParameter())
        return;
    const ParamID id = listener->getParameterID();
    // For a text field this is just a starting value, replaced by the parsed one below.
    ParamValue value = control->getValueNormalized();
    if (auto* edit = dynamic_cast<CTextEdit*>(control))
    {
        // Typed text goes through the parameter's own parser; text it refuses brings
        // the parameter's current text back and sends nothing.
        String128 text{};
        VST3::StringConvert::convert(edit->getText(), text, 128);
        const tresult parsed = getController()->getParamValueByString(id, text, value);
        if (parsed != kResultOk && parsed != kResultTrue)
        {
            // Calls the listener directly, as if the parameter had changed, because a refused text
            // changes nothing that would trigger an update.
            listener->update(nullptr, IDependent::kChanged);
            edit->updateText();
            return;
        }
        // insert() succeeds for the first accepted text of an editing session, so beginEdit is
        // sent once however many values follow. controlEndEdit sends the matching endEdit.
        if (control->isEditing() && textEditsOpen.insert(control).second)
            getController()->beginEdit(id);
        getController()->setParamNormalized(id, value);
        getController()->performEdit(id, value);
        return;
    }
    // The controller takes the value before the host is told of it.
    getController()->setParamNormalized(id, value);
    getController()->performEdit(id, value);
}

void VST3Editor::controlBeginEdit(CControl* control)
{
    if (dynamic_cast<CTextEdit*>(control))
        return; // opened by valueChanged once the text parsed
    if (ParameterChangeListener* listener = listenerFor(control->getTag()))
        if (listener->getParameter())
            getController()->beginEdit(listener->getParameterID());
}

void VST3Editor::controlEndEdit(CControl* control)
{
    ParameterChangeListener* listener = listenerFor(control->getTag());
    if (!listener || !listener->getParameter())
        return;
    if (auto* edit = dynamic_cast<CTextEdit*>(control))
    {
        // True if valueChanged sent a beginEdit for this field. A session in which all text was
        // refused thus ends without an endEdit that has no beginning.
        const bool opened = textEditsOpen.erase(control) > 0;
        if (opened)
            getController()->endEdit(listener->getParameterID());
        // The field shows the parameter's own rendering of what was typed ("50" → "50.0").
        edit->updateText();
        return;
    }
    getController()->endEdit(listener->getParameterID());
}

void VST3Editor::controlTagWillChange(CControl* control)
{
    // The control still carries its old tag here, so the lookup finds the listener it is leaving;
    // after the change it would find the wrong one.
    if (control->getListener() == this)
        detachControl(control);
}

void VST3Editor::controlTagDidChange(CControl* control)
{
    // Re-bound at once: the control shows its new parameter before the next redraw.
    attachControl(control);
    control->invalid();
}

void VST3Editor::onViewRemoved(CFrame*, CView* view)
{
    // Removed views that are not controls were never bound and need nothing.
    if (auto* control = dynamic_cast<CControl*>(view))
        detachControl(control);
}

} // namespace VSTGUI
