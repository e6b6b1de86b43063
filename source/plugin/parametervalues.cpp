#include "parametervalues.h"

#include <cmath>
#include <cstring>

namespace zt {

namespace {

constexpr double kPi = 3.141592653589793;

bool isOn(double v) { return v >= 0.5; }

// Halves go upward: 72v - 36 = -4.5 gives -4.
std::int16_t mainPitch(double v)
{
    return static_cast<std::int16_t>(std::floor(72.0 * v - 36.0 + 0.5));
}

std::uint16_t milliseconds(double v)
{
    return static_cast<std::uint16_t>(static_cast<std::int64_t>(v * 10000.0 + 0.5));
}

std::int32_t waveType(double v) { return static_cast<std::int32_t>(v * 4.0); }

double subPitch(double v) { return v * 2.0 * 36.0 - 36.0; }

double radians(double v) { return v * 2.0 * kPi; }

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

} // namespace zt
