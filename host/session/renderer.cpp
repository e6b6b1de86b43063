#include "session/renderer.h"

#include "core/errors.h"
#include "core/text.h"
#include "session/midievents.h"
#include "session/processblock.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zthost {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The output parameters a DAW shows for this instrument: voices sounding and the limit.
constexpr ParamID kActiveVoicesId = 6;
constexpr ParamID kMaxVoicesId = 7;

// Everything one block needs, sized once before the loop so that the loop itself
// allocates nothing, as a DAW's audio thread would not.
struct BlockData : ProcessBlock
{
    ProcessContext context{};
    std::vector<float> interleaved;

    BlockData(Instrument& instrument, const RenderSettings& settings, std::size_t eventCount,
              int32 parameterCount)
        : ProcessBlock(static_cast<int32>(std::max<std::size_t>(eventCount, 1)), parameterCount),
          interleaved(2 * static_cast<std::size_t>(settings.blockSize))
    {
        prepare(instrument, settings.blockSize, settings.sampleSize, kOffline);
        if (!hasStereoOutput())
            throw Error("the instrument has no stereo output bus");
        data.processContext = &context;
        context.state =
            ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid;
        context.sampleRate = settings.sampleRate;
        context.tempo = 120.0;
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;
    }

    double sample(int channel, int32 frame)
    {
        return data.symbolicSampleSize == kSample64
                   ? data.outputChannel64(0, channel)[frame]
                   : double(data.outputChannel32(0, channel)[frame]);
    }
};

// A controller message as the instrument maps it (IMidiMapping), or false.
bool mappedController(IMidiMapping* mapping, const MidiMessage& m, ParamID& id, double& value)
{
    CtrlNumber number = 0;
    return mapping && controllerValue(m, number, value) &&
           mapping->getMidiControllerAssignment(0, m.channel(), number, id) == kResultTrue;
}

} // namespace

RenderReport render(Instrument& instrument, const MidiSequence& sequence,
                    const std::vector<ParameterSetting>& initialSettings,
                    const RenderSettings& settings, WavFile& output,
                    const std::function<void(double)>& progress)
{
    IEditController* controller = instrument.controller();
    const int32 parameterCount =
        std::max<int32>(controller ? controller->getParameterCount() : 0, 0) +
        static_cast<int32>(initialSettings.size()) + 16;
    BlockData block(instrument, settings, sequence.messages.size(), parameterCount);

    const double rate = settings.sampleRate;
    const auto totalFrames = static_cast<std::int64_t>(
        std::ceil((sequence.lengthSeconds + settings.tailSeconds) * rate));
    RenderReport report;
    std::size_t next = 0; // next message to send
    auto frameOf = [rate](const MidiMessage& m) {
        return static_cast<std::int64_t>(std::floor(std::max(m.seconds, 0.0) * rate));
    };

    for (std::int64_t start = 0; start < totalFrames; start += settings.blockSize)
    {
        const auto frames =
            static_cast<int32>(std::min<std::int64_t>(settings.blockSize, totalFrames - start));
        block.clear();
        block.data.numSamples = frames;
        block.data.outputs[0].silenceFlags = 0;
        block.context.projectTimeSamples = start;
        block.context.projectTimeMusic = start / rate * 2.0; // quarter notes at 120 bpm

        if (start == 0)
            for (const ParameterSetting& s : initialSettings)
            {
                addChange(*block.inputChanges, s.id, 0, s.value);
                if (controller)
                    controller->setParamNormalized(s.id, s.value);
            }
        for (; next < sequence.messages.size() && frameOf(sequence.messages[next]) < start + frames;
             ++next)
        {
            const MidiMessage& m = sequence.messages[next];
            const auto offset = static_cast<int32>(std::max<std::int64_t>(frameOf(m) - start, 0));
            ParamID id = 0;
            double value = 0.0;
            if (m.kind() == 0x90 || m.kind() == 0x80)
            {
                Event e = noteEvent(m, offset);
                if (block.events->addEvent(e) == kResultOk && e.type == Event::kNoteOnEvent)
                    ++report.notesPlayed;
            }
            else if (mappedController(instrument.midiMapping(), m, id, value))
            {
                addChange(*block.inputChanges, id, offset, value);
                if (controller)
                    controller->setParamNormalized(id, value);
                ++report.parameterChanges;
            }
        }

        const auto before = std::chrono::steady_clock::now();
        const tresult result = instrument.audioProcessor().process(block.data);
        report.processSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
        if (result != kResultOk)
            throw Error("process failed at " + formatNumber(start / rate) +
                        " s: " + resultName(result));

        // What the instrument reports goes to its controller, as a DAW's editor would see it.
        for (int32 i = 0; i < block.outputChanges->getParameterCount(); ++i)
        {
            IParamValueQueue* queue = block.outputChanges->getParameterData(i);
            int32 offset = 0;
            double value = 0.0;
            if (!queue || queue->getPointCount() < 1 ||
                queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultTrue)
                continue;
            const auto voices = static_cast<unsigned>(std::lround(value * 16));
            if (queue->getParameterId() == kMaxVoicesId)
                report.voiceLimit = voices;
            else if (queue->getParameterId() == kActiveVoicesId)
                report.mostVoices = std::max(report.mostVoices, voices);
            if (controller)
                controller->setParamNormalized(queue->getParameterId(), value);
        }

        for (int32 j = 0; j < frames; ++j)
        {
            const double left = block.sample(0, j);
            const double right = block.sample(1, j);
            if (!std::isfinite(left) || !std::isfinite(right))
                ++report.nonFiniteSamples;
            report.peakLeft = std::max(report.peakLeft, std::fabs(left));
            report.peakRight = std::max(report.peakRight, std::fabs(right));
            block.interleaved[2 * static_cast<std::size_t>(j)] = static_cast<float>(left);
            block.interleaved[2 * static_cast<std::size_t>(j) + 1] = static_cast<float>(right);
        }
        output.write(block.interleaved.data(), frames);
        report.frames += frames;
        if (progress)
            progress(static_cast<double>(report.frames) / static_cast<double>(totalFrames));
    }
    report.seconds = static_cast<double>(report.frames) / rate;
    return report;
}

} // namespace zthost
