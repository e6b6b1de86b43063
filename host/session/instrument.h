// A bundle's instrument as a DAW holds it: the first audio module class, the edit
// controller that class names, the two connected, and the calls a DAW makes around
// processing (state, presets, set-up, activation). Main thread only.
#pragma once

#include "core/bundle.h"
#include "core/component.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zthost {

class Instrument
{
public:
    // Creates and initializes processor and controller; throws Error saying which step
    // failed (no audio module class, no IAudioProcessor, a refused initialize, ...).
    explicit Instrument(const Bundle& bundle);
    ~Instrument();
    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;

    const VST3::Hosting::ClassInfo& processorClass() const { return processorInfo; }
    Steinberg::Vst::IComponent& component() const { return *processorComponent.get(); }
    Steinberg::Vst::IAudioProcessor& audioProcessor() const { return *audio; }
    // nullptr when the processor names no controller the factory offers.
    Steinberg::Vst::IEditController* controller() const;
    // nullptr when the controller maps no MIDI controllers.
    Steinberg::Vst::IMidiMapping* midiMapping() const { return mapping.get(); }

    // The component state: into the processor and, from the same bytes, the controller.
    void loadState(const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> saveState() const;
    // A .vstpreset file's bytes for this processor class.
    void loadPreset(const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> savePreset() const;

    // Stereo output, set-up, buses on, activation (the instrument measures itself
    // here), processing on. Renders run offline; a live host says kRealtime. Throws
    // Error for a refused call.
    void start(double sampleRate, Steinberg::int32 maxBlock, Steinberg::int32 sampleSize,
               Steinberg::int32 processMode = Steinberg::Vst::kOffline);
    // Processing off and deactivation; nothing when not started.
    void stop();

private:
    VST3::Hosting::ClassInfo processorInfo;
    Component<Steinberg::Vst::IComponent> processorComponent;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> audio;
    std::optional<Component<Steinberg::Vst::IEditController>> editController;
    Steinberg::IPtr<Steinberg::Vst::IMidiMapping> mapping;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> processorConnection;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> controllerConnection;
    bool started = false;
};

} // namespace zthost
