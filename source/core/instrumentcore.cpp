#include "core/instrumentcore.h"

#include "core/parametervalues.h"
#include "engine/ZTsynthVoice.h"

#include <algorithm>
#include <cmath>

namespace zt {

namespace {

constexpr double kVoiceScale = 1.0 / 16.0;

// (peak / 2)^0.2 as pow(peak, 0.2) / pow(2, 0.2), the divisor computed once at load.
const double kLevelDivisor = std::pow(2.0, 0.2);

double levelValue(double peak)
{
    return std::pow(peak, 0.2) / kLevelDivisor;
}

} // namespace

SynthVoiceBase* createEngineFront(SampleType type, unsigned sampleRate, VoiceLimit voiceLimit)
{
    if (type == SampleType::Float64)
        return new ZTsynthVoice<double>(sampleRate, voiceLimit);
    return new ZTsynthVoice<float>(sampleRate, voiceLimit);
}

InstrumentCore::InstrumentCore()
    : parameters(makeDefaultSynthParameters()), loadedRecords(NumberedRecord{parameters, 0}),
      publishedRecords(NumberedRecord{parameters, 0}), loaded(parameters)
{
}

InstrumentCore::~InstrumentCore()
{
    delete engineFront;
}

void InstrumentCore::start(SynthVoiceBase* engine)
{
    // No block runs here, so the record is ours: a load not yet taken goes in before the
    // engine hears of it.
    if (loadedRecords.fetch())
    {
        takeLoadedRecord();
        publishRecord();
    }
    engineFront = engine;
    engineFront->updateParameters(parameters);
}

void InstrumentCore::stop()
{
    delete engineFront;
    engineFront = nullptr;
}

void InstrumentCore::load(const SynthParameters& record)
{
    loaded = record;
    ++loadCount;
    loadedRecords.writeSlot() = NumberedRecord{record, loadCount};
    loadedRecords.publish();
}

const SynthParameters& InstrumentCore::newestRecord()
{
    publishedRecords.fetch();
    const NumberedRecord& processed = publishedRecords.readSlot();
    // Until a block has taken the newest load, that load is the truth (hosts save right
    // after loading, without processing in between).
    return processed.loadNumber == loadCount ? processed.record : loaded;
}

void InstrumentCore::takeLoadedRecord()
{
    const NumberedRecord& taken = loadedRecords.readSlot();
    parameters = taken.record;
    parametersLoadNumber = taken.loadNumber;
}

void InstrumentCore::publishRecord()
{
    publishedRecords.writeSlot() = NumberedRecord{parameters, parametersLoadNumber};
    publishedRecords.publish();
}

void InstrumentCore::beginBlock(bool valuesFollow)
{
    changed = valuesFollow;
    firstPiece = true;
    if (loadedRecords.fetch())
    {
        takeLoadedRecord();
        changed = true;
    }
}

void InstrumentCore::setParameter(ParamId id, double normalized)
{
    // A NaN or infinite value (no normalized value at all) would reach the output as NaN;
    // a finite value outside [0, 1] is a host's mistake that must not drive the engine
    // beyond full scale.
    if (!std::isfinite(normalized))
        return;
    applyParameterValue(parameters, id, std::clamp(normalized, 0.0, 1.0));
    changed = true;
}

void InstrumentCore::endParameters()
{
    if (!changed)
        return;
    changed = false;
    publishRecord();
    if (engineFront)
        engineFront->updateParameters(parameters);
}

InstrumentCore::Outputs InstrumentCore::outputs() const
{
    return {engineFront->getActiveVoices() * kVoiceScale, engineFront->getMaxVoices() * kVoiceScale,
            levelValue(leftPeak), levelValue(rightPeak)};
}

} // namespace zt
