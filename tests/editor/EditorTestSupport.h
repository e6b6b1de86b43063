// What the editor tests share: a controller initialized as a host does it with a
// component handler that records edits, and look-ups in an editor's view tree.
#pragma once

#include "vst3/controller.h"
#include "vst3/ZTsynthEditor.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/platform/linux/x11platform.h"

#include "base/source/fobject.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One call on the component handler, kept as a plain value so a test can compare a whole sequence
// of edits with ==.
struct RecordedEdit
{
    enum Kind
    {
        Begin,
        Perform,
        End
    } kind;
    Steinberg::Vst::ParamID id;
    double value;
    bool operator==(const RecordedEdit& o) const
    {
        // The values are compared exactly, with no tolerance, so an expected value must be the
        // same double the editor passed.
        return kind == o.kind && id == o.id && value == o.value;
    }
};

inline std::ostream& operator<<(std::ostream& out, const RecordedEdit& e)
{
    // Indexed by kind, so the strings must stay in the order of the enum. {Perform, 4, 1} prints
    // as "perform(4, 1)".
    const char* names[] = {"begin", "perform", "end"};
    return out << names[e.kind] << "(" << e.id << ", " << e.value << ")";
}

class EditRecorder : public Steinberg::FObject, public Steinberg::Vst::IComponentHandler
{
public:
    std::vector<RecordedEdit> edits;

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) SMTG_OVERRIDE
    {
        // A begin has no value of its own; 0 is stored here and in endEdit, so expected entries
        // must hold 0 as well.
        edits.push_back({RecordedEdit::Begin, id, 0});
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue v) SMTG_OVERRIDE
    {
        edits.push_back({RecordedEdit::Perform, id, v});
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) SMTG_OVERRIDE
    {
        edits.push_back({RecordedEdit::End, id, 0});
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) SMTG_OVERRIDE
    {
        return Steinberg::kResultOk;
    }

    OBJ_METHODS(EditRecorder, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Vst::IComponentHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};

// Both objects are reference counted and start with the one reference that new gives them.
// TearDown gives that reference back with release instead of deleting them.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VSTGUI::X11::setResourcePath(ZT_RESOURCES_DIR);
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_EQ(controller->initialize(&host), Steinberg::kResultOk);
        controller->setComponentHandler(recorder);
    }
    void TearDown() override
    {
        // The handler is taken away before terminate, so the controller has let go of the recorder
        // by the time the fixture releases it.
        controller->setComponentHandler(nullptr);
        controller->terminate();
        controller->release();
        recorder->release();
    }

    Steinberg::Vst::HostApplication host;
    zt::Controller* controller = new zt::Controller;
    EditRecorder* recorder = new EditRecorder;
};

// Every control below the container, in document order.
inline std::vector<VSTGUI::CControl*> allControls(const VSTGUI::CViewContainer& root)
{
    std::vector<VSTGUI::CControl*> controls;
    root.forEachChild([&](VSTGUI::CView* v) {
        if (auto* c = dynamic_cast<VSTGUI::CControl*>(v))
            controls.push_back(c);
    });
    return controls;
}

// The controls that carry the tag now, in document order.
inline std::vector<VSTGUI::CControl*> controlsWithTag(const VSTGUI::CViewContainer& root, int tag)
{
    // Several controls may carry one tag, so the result is a list, empty when there is no match.
    std::vector<VSTGUI::CControl*> found;
    for (VSTGUI::CControl* c : allControls(root))
        if (c->getTag() == tag)
            found.push_back(c);
    return found;
}

// Skips controls that carry the tag but are of another type. The result is null when none fits,
// and the view tree keeps ownership of it.
template <typename T>
T* firstWithTag(const VSTGUI::CViewContainer& root, int tag)
{
    for (VSTGUI::CControl* c : controlsWithTag(root, tag))
        if (auto* t = dynamic_cast<T*>(c))
            return t;
    return nullptr;
}

// The controller's text for a parameter's current value.
inline std::string parameterText(Steinberg::Vst::EditController& controller,
                                 Steinberg::Vst::ParamID id)
{
    // Zeroed first, so the loop below ends at once and yields an empty string if the controller
    // writes nothing.
    Steinberg::Vst::String128 text{};
    controller.getParamStringByValue(id, controller.getParamNormalized(id), text);
    std::string out;
    for (const Steinberg::Vst::TChar* p = text; *p; ++p)
        out.push_back(static_cast<char>(*p)); // the parameter texts are ASCII
    return out;
}
