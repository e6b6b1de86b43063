#include "vst3/ZTsynthEditor.h"

#include "core/parameterids.h"

namespace zt {

using namespace VSTGUI;
using Steinberg::int32;

namespace {

constexpr int32 kSelectorFirst = esSynthA;
constexpr int32 kSelectorLast = esSynthD;
constexpr int32 kEnableFirst = spiSynthEnabled1;
constexpr int32 kEnableLast = spiSynthEnabled4;
constexpr int32 kPanelFirst = spiSynthVolume;
constexpr int32 kPanelLast = spiSynthVolume + kLayerParamCount - 1;
// Panel keys are remembered for the whole layer-A range the layout may use.
constexpr int32 kPanelKeyLast = 199;
constexpr std::size_t kPanelGrowthStep = 32;

bool isSelector(int32 tag)
{
    return tag >= kSelectorFirst && tag <= kSelectorLast;
}

} // namespace

ZTsynthEditor::ZTsynthEditor(Steinberg::Vst::EditController* controller)
    : VST3Editor(controller, "Editor", "ztSynth.uidesc")
{
    forgetControls();
}

ZTsynthEditor::~ZTsynthEditor()
{
    // The lists own no controls; the view tree goes with VST3Editor.
    forgetControls();
}

void ZTsynthEditor::forgetControls()
{
    for (auto& entry : panelControls)
        entry.value.clear();
    panelControls = ruk::ArrayMap<int32, ControlList>();
    for (int i = 0; i < 4; ++i)
    {
        selectorControls[i] = nullptr;
        enableControls[i] = nullptr;
    }
    selectedTag = kSelectorFirst;
}

CView* ZTsynthEditor::verifyView(CView* view, const UIAttributes& attributes,
                                 const IUIDescription* description)
{
    auto* control = dynamic_cast<CControl*>(view);
    if (control && control->getTag() != -1 && control->getListener() == this)
    {
        const int32 tag = control->getTag();
        if (tag >= kEnableFirst && tag <= kEnableLast)
            enableControls[tag - kEnableFirst] = control;
        else if (isSelector(tag))
        {
            selectorControls[tag - kSelectorFirst] = control;
            if (tag == kSelectorFirst)
                control->setValueNormalized(1.f); // the panel starts on layer A
        }
        else if (tag >= kPanelFirst && tag <= kPanelKeyLast)
        {
            ControlList& list = panelControls.findOrInsert(tag);
            list.setGrowthStep(kPanelGrowthStep);
            list[list.createElements(1)] = control;
        }
    }
    return VST3Editor::verifyView(view, attributes, description);
}

void ZTsynthEditor::valueChanged(CControl* control)
{
    const int32 tag = control->getTag();
    if (!isSelector(tag))
    {
        VST3Editor::valueChanged(control);
        return;
    }
    CControl* previous = selectorControls[selectedTag - kSelectorFirst];
    float shown = 1.f;
    if (tag != selectedTag)
    {
        selectSynth(tag);
        shown = 0.f;
    }
    // A click on the lit selector toggled it off: light it again. A click on another
    // one lit that one: put the former out.
    if (previous)
    {
        previous->setValueNormalized(shown);
        previous->invalid();
    }
    // Editing a layer that does not sound would be confusing: switch it on, as an edit
    // the host records like any other.
    CControl* enable = enableControls[tag - kSelectorFirst];
    if (enable && enable->getValueNormalized() <= 0.5f)
    {
        enable->setValueNormalized(1.f);
        enable->invalid();
        VST3Editor::valueChanged(enable);
    }
}

void ZTsynthEditor::selectSynth(int32 tag)
{
    selectedTag = tag;
    if (!isSelector(tag))
        return;
    const int32 base = (tag - kSelectorFirst + 1) * static_cast<int32>(kLayerIdStride);
    for (int32 key = kPanelFirst; key <= kPanelLast; ++key)
        for (CControl* control : panelControls.findOrInsert(key))
            control->setTag(base + key - kPanelFirst);
}

bool ZTsynthEditor::open(void* parent, const PlatformType& type, IPlatformFrameConfig* config)
{
    if (getFrame())
        return true;
    forgetControls();
    if (VST3Editor::open(parent, type, config))
        return true;
    forgetControls(); // the half-built tree is gone
    return false;
}

Steinberg::tresult PLUGIN_API ZTsynthEditor::removed()
{
    const Steinberg::tresult result = VST3Editor::removed();
    forgetControls();
    return result;
}

} // namespace zt
