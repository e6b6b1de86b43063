#include "parametervalues.h"

#include "parametertable.h"

#include <cmath>
#include <cstring>

namespace zt {

namespace {

constexpr double kPi = 3.141592653589793;

bool isOn(double v)
{
    return v >= 0.5;
}

// Halves go upward: 72v - 36 = -4.5 gives -4.
std::int16_t mainPitch(double v)
{
    return static_cast<std::int16_t>(std::floor(72.0 * v - 36.0 + 0.5));
}

std::uint16_t milliseconds(double v)
{
    return static_cast<std::uint16_t>(static_cast<std::int64_t>(v * 10000.0 + 0.5));
}

std::int32_t waveType(double v)
{
    return static_cast<std::int32_t>(v * 4.0);
}

double subPitch(double v)
{
    return v * 2.0 * 36.0 - 36.0;
}

double radians(double v)
{
    return v * 2.0 * kPi;
}

void applyLayerValue(LayerParameters& layer, ParamId k, double v)
{
    SubOscillatorParameters& sub1 = layer.subOscillators[0];
    SubOscillatorParameters& sub2 = layer.subOscillators[1];
    EnvelopeParameters& env = layer.envelope;
    switch (k)
    {
    case kVolume: layer.volume = v; break;
    case kPan: layer.pan = v; break;
    case kPitch: layer.pitch = mainPitch(v); break;
    case kPhase: layer.phase = v; break;
    case kSub1Volume: sub1.volume = v; break;
    case kSub1Phase: sub1.phase = radians(v); break;
    case kSub1Pitch: sub1.pitch = subPitch(v); break;
    case kSub2Volume: sub2.volume = v; break;
    case kSub2Phase: sub2.phase = radians(v); break;
    case kSub2Pitch: sub2.pitch = subPitch(v); break;
    case kAmType: layer.am.type = waveType(v); break;
    case kAmFrequency: layer.am.frequency = v * 800.0; break;
    case kAmRange: layer.am.lowerBound = 1.0 - v; break;
    case kFmType: layer.fm.type = waveType(v); break;
    case kFmRelative: layer.fm.relative = isOn(v); break;
    case kFmFrequency: layer.fm.frequency = v * 800.0; break;
    case kFmRange: layer.fm.range = v * 36.0; break;
    case kEnvelopeOn: env.enabled = isOn(v); break;
    case kDelay: env.delay = milliseconds(v); break;
    case kInitialVolume: env.initialVolume = v; break;
    case kAttack: env.attack = milliseconds(v); break;
    case kDecay: env.decay = milliseconds(v); break;
    case kDecayVolume: env.decayVolume = v; break;
    case kSustain: env.sustain = milliseconds(v); break;
    case kRelease: env.release = milliseconds(v); break;
    default: break;
    }
}

// (plain - min) / (max - min) over the registered range of id.
double plainToNormalized(ParamId id, double plain)
{
    const ParameterDescriptor* d = findParameter(id);
    return (plain - d->min) / (d->max - d->min);
}

double layerNormalized(const LayerParameters& layer, ParamId id, ParamId k)
{
    const SubOscillatorParameters& sub1 = layer.subOscillators[0];
    const SubOscillatorParameters& sub2 = layer.subOscillators[1];
    const EnvelopeParameters& env = layer.envelope;
    switch (k)
    {
    case kVolume: return layer.volume;
    case kPan: return layer.pan;
    case kPitch: return plainToNormalized(id, layer.pitch);
    case kPhase: return layer.phase;
    case kSub1Volume: return sub1.volume;
    case kSub1Phase: return sub1.phase / (2.0 * kPi);
    case kSub1Pitch: return plainToNormalized(id, sub1.pitch);
    case kSub2Volume: return sub2.volume;
    case kSub2Phase: return sub2.phase / (2.0 * kPi);
    case kSub2Pitch: return plainToNormalized(id, sub2.pitch);
    case kAmType: return plainToNormalized(id, layer.am.type);
    case kAmFrequency: return plainToNormalized(id, layer.am.frequency);
    case kAmRange: return 1.0 - layer.am.lowerBound;
    case kFmType: return plainToNormalized(id, layer.fm.type);
    case kFmRelative: return plainToNormalized(id, layer.fm.relative ? 1.0 : 0.0);
    case kFmFrequency: return plainToNormalized(id, layer.fm.frequency);
    case kFmRange: return plainToNormalized(id, layer.fm.range);
    case kEnvelopeOn: return plainToNormalized(id, env.enabled ? 1.0 : 0.0);
    case kDelay: return plainToNormalized(id, env.delay);
    case kInitialVolume: return env.initialVolume;
    case kAttack: return plainToNormalized(id, env.attack);
    case kDecay: return plainToNormalized(id, env.decay);
    case kDecayVolume: return env.decayVolume;
    case kSustain: return plainToNormalized(id, env.sustain);
    case kRelease: return plainToNormalized(id, env.release);
    default: return 0.0;
    }
}

} // namespace

SynthParameters makeDefaultSynthParameters()
{
    SynthParameters p;
    std::memset(&p, 0, sizeof p);
    p.masterVolume = 1.0;
    p.presence = 0.5;
    for (LayerParameters& layer : p.layers)
    {
        layer.volume = 1.0;
        layer.pan = 0.5;
        layer.am.lowerBound = 1.0;
        layer.am.upperBound = 1.0;
        layer.envelope.decayVolume = 1.0;
        layer.envelope.sustain = 10000;
    }
    p.layers[0].enabled = true;
    return p;
}

bool applyParameterValue(SynthParameters& parameters, ParamId id, double v)
{
    switch (id)
    {
    case spiMasterVolume: parameters.masterVolume = v; return true;
    case spiMasterPresence: parameters.presence = v; return true;
    case spiSynthEnabled1:
    case spiSynthEnabled2:
    case spiSynthEnabled3:
    case spiSynthEnabled4: parameters.layers[id - spiSynthEnabled1].enabled = isOn(v); return true;
    default: break;
    }
    int layer = 0;
    ParamId k = 0;
    if (!splitLayerParamId(id, layer, k))
        return false;
    applyLayerValue(parameters.layers[layer], k, v);
    return true;
}

bool normalizedParameterValue(const SynthParameters& parameters, ParamId id, double& v)
{
    switch (id)
    {
    case spiMasterVolume: v = parameters.masterVolume; return true;
    case spiMasterPresence: v = parameters.presence; return true;
    case spiSynthEnabled1:
    case spiSynthEnabled2:
    case spiSynthEnabled3:
    case spiSynthEnabled4:
        v = parameters.layers[id - spiSynthEnabled1].enabled ? 1.0 : 0.0;
        return true;
    default: break;
    }
    int layer = 0;
    ParamId k = 0;
    if (!splitLayerParamId(id, layer, k))
        return false;
    v = layerNormalized(parameters.layers[layer], id, k);
    return true;
}

void clampToParameterRanges(SynthParameters& parameters)
{
    // The normalized value is the one measure of "in range" that covers every unit
    // (fractions, semitones, Hz, radians, ms, wave types); only values outside [0, 1]
    // are written back, through the same conversion a host's value takes.
    for (const ParameterDescriptor& parameter : parameterTable())
    {
        double v = 0.0;
        if (!normalizedParameterValue(parameters, parameter.id, v))
            continue;
        if (v < 0.0)
            applyParameterValue(parameters, parameter.id, 0.0);
        else if (v > 1.0)
            applyParameterValue(parameters, parameter.id, 1.0);
    }
}

} // namespace zt
