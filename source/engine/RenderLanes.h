// The hot state of every sounding layer laid out as one array per field, so that a run
// of frames is computed across all layers of all voices at once by vector code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zt {

// Sines and powers of whole arrays, as one build of the engine evaluates them for the
// oscillators and modulators (libm in the exact build, the vector library otherwise), and
// which arithmetic that build's objects use per sample.
struct LaneMath
{
    void (*sines)(const double* x, double* y, std::size_t n);
    void (*powers)(const double* x, const double* y, double* z, std::size_t n);
    // One power: a compensation at a frequency just set, as Oscilator::compensation
    // takes it.
    double (*power)(double x, double y);
    // The default build's arithmetic (see Oscilator): reciprocals instead of divisions
    // where a value only reaches the output, the same bits without dividing where it
    // carries on, and the compensations under FM as the plain frequency's times a power
    // of the FM factor (powers then takes the factor and the signed exponent). False: the
    // exact build's divisions, powers taking the frequency and the exponent.
    bool divisionFree;
};

// What the lane kernel reads and writes. The engine's objects fill it before a run of
// frames (Oscilator::loadAudioLane and friends) and take their state back after it; in
// between the kernel is the only writer. Every field is a 64-bit lane: numbers are
// doubles, flags and indices 64-bit integers.
//
// Lanes come in three lists, each in voice, then layer order:
// - layers: one per sounding layer; the envelope, the modulation and the mix;
// - modulators: the AM and FM modulator of each layer;
// - oscillators: one per audible audio oscillator, in planes: layer l's first oscillator
//   (the main one) in lane l of plane 0, its next audible one in lane l of plane 1, the
//   next in plane 2, so that a layer's values line up with its oscillators' in every
//   plane without a gather. Planes are layerCount lanes apart once packPlanes() ran; a
//   lane of a layer with fewer oscillators than planes is an inert hole (silent, left
//   unused).
//
// Filling: voices append their layers, then packPlanes(); the engine's objects place
// their oscillators at unpackedOscillatorLane() and read them back at oscillatorLane().
struct RenderLanes
{
    static constexpr unsigned kVoices = 16;
    static constexpr unsigned kLayers = 64;
    static constexpr unsigned kModulators = 2 * kLayers;
    static constexpr unsigned kOscillators = 3 * kLayers;

    // The instrument.
    double sampleRate = 0.0;
    double clipLevel = 0.0; // the sample type's full scale, exactly
    double masterVolume = 0.0;
    double limiterGain = 1.0;
    double limiterStep = 0.0;
    double inverseRate = 0.0; // 1 / sampleRate, as the oscillators hold it
    bool anyExponent = false; // some oscillator has a loudness compensation

    // Voices with at least one sounding layer; their layers are [layerEnd of the voice
    // before, layerEnd).
    unsigned voiceCount = 0;
    unsigned voiceLayerEnd[kVoices];
    std::uint8_t voiceIndex[kVoices];
    double voiceGain[kVoices]; // velocity / summed layer volumes
    bool voiceSilent[kVoices]; // summed volumes too small, or no gain: mixes to 0

    // Layers.
    unsigned layerCount = 0;
    std::uint8_t layerIndex[kLayers];                       // within its voice
    alignas(64) std::int64_t layerOscillatorCount[kLayers]; // 1 to 3
    alignas(64) double volume[kLayers];                     // the layer's amplitude
    alignas(64) double frequency[kLayers];
    alignas(64) double pan[kLayers];
    alignas(64) std::int64_t held[kLayers];
    alignas(64) std::int64_t amOn[kLayers];
    alignas(64) std::int64_t fmOn[kLayers];
    alignas(64) std::int64_t envOn[kLayers];
    // The envelope.
    alignas(64) double counter[kLayers];
    alignas(64) double level[kLayers];
    alignas(64) std::int64_t gate[kLayers];
    alignas(64) double threshold[kLayers];
    alignas(64) double delayEnd[kLayers];
    alignas(64) double attackEnd[kLayers];
    alignas(64) double decayEnd[kLayers];
    alignas(64) double initialVolume[kLayers];
    alignas(64) double attackStep[kLayers];
    alignas(64) double decayStep[kLayers];
    alignas(64) double sustainFactor[kLayers];
    alignas(64) double releaseFactor[kLayers];

    // Modulators (the shapes of Oscilator, whose periods do not change within a run):
    // layer l's AM modulator in lane l, its FM modulator in lane kLayers + l, so that
    // their values line up with the layers. Lanes of modulators that are off are
    // computed and left unused.
    alignas(64) std::int64_t modActive[kModulators];
    alignas(64) double modPosition[kModulators];
    alignas(64) double modExactPeriod[kModulators]; // 0 while silent
    alignas(64) double modExactHalfPeriod[kModulators];
    alignas(64) double modRamp[kModulators];        // ramp length in samples
    alignas(64) std::int64_t modRamps[kModulators]; // the cycle affords ramps
    alignas(64) double modShape[kModulators];       // Waveform
    alignas(64) double modScale[kModulators];
    alignas(64) double modOffset[kModulators];
    // The reciprocals of the AM shapes' denominators (LaneMath::divisionFree only).
    alignas(64) double modInversePeriod[kModulators];
    alignas(64) double modInverseHalfPeriod[kModulators];
    alignas(64) double modInverseRamp[kModulators];
    alignas(64) double modInverseRest[kModulators]; // 1 / (period - ramp)
    unsigned sineModulatorCount = 0;
    std::uint8_t sineModulators[kModulators]; // the active modulators shaped as sines

    // Audio oscillators: oscillatorCount = planeCount x layerCount lanes, holes included.
    unsigned planeCount = 0;
    unsigned oscillatorCount = 0;
    alignas(64) std::int64_t oscLayer[kOscillators];
    alignas(64) std::int64_t oscChanged[kOscillators];   // the layer has AM or an envelope
    alignas(64) std::int64_t oscModulated[kOscillators]; // the layer has FM
    alignas(64) double pitchRatio[kOscillators];         // 1 for the main oscillator
    alignas(64) double volumeRatio[kOscillators];        // 1 for the main oscillator
    alignas(64) double position[kOscillators];
    alignas(64) double exactPeriod[kOscillators]; // 0 while silent
    alignas(64) double exactHalfPeriod[kOscillators];
    // LaneMath::divisionFree only: about 1 / exactPeriod, 0 while silent
    // (Oscilator::inversePeriod).
    alignas(64) double inversePeriod[kOscillators];
    alignas(64) double oscFrequency[kOscillators];
    alignas(64) double amplitude[kOscillators];
    alignas(64) double effectiveAmplitude[kOscillators];
    alignas(64) double maxLevel[kOscillators];
    alignas(64) double levelExponent[kOscillators];
    alignas(64) double exponentOf440[kOscillators];
    alignas(64) double compensationFrequency[kOscillators];
    alignas(64) double compensationValue[kOscillators];
    // LaneMath::divisionFree only: the compensation at the frequency before FM
    // (Oscilator::plainCompensation), which FM's factor's compensation multiplies.
    alignas(64) double plainCompensation[kOscillators];
    alignas(64) double oscScale[kOscillators];
    alignas(64) double oscOffset[kOscillators];

    // The kernel renders a run a chunk of frames at a time, each step for every frame of
    // the chunk before the next step, so that the sines and powers of many frames go
    // through the vector math in one call and a step nothing needs is skipped for the
    // whole chunk. A step hands the next one a row per frame: a layer row holds one value
    // per layer lane, an oscillator row one per oscillator lane. A chunk is as many frames
    // as fit kChunkValues oscillator lanes, at most kMaxChunkFrames. The kernel's own.
    static constexpr unsigned kChunkValues = 2048;
    static constexpr unsigned kMaxChunkFrames = 256;
    // Each row list is a little longer than its contents, so that no two start a
    // multiple of 4 KiB apart: loads from one list and stores to another at the same
    // offset, as the vector sine makes them, would otherwise share the low address bits
    // the processor compares to see whether a load waits for a store ("4K aliasing").
    static constexpr unsigned kRowPadding = 16;
    struct Rows
    {
        alignas(64) double envelope[kChunkValues + kRowPadding]; // the envelope's level
        // AM of layer l at [l], FM at [layers + l] of a row twice the layers wide.
        alignas(64) double modulation[2 * kChunkValues + kRowPadding];
        alignas(64) double modulatorArgument[2 * kChunkValues + kRowPadding];
        alignas(64) double modulatorSine[2 * kChunkValues + kRowPadding];
        // The active sine-shaped modulators' places in a modulation row, and what their
        // values are multiplied by to give the sine's argument.
        alignas(64) unsigned modulatorSineLane[2 * kLayers + kRowPadding];
        alignas(64) double modulatorSineFactor[2 * kLayers + kRowPadding];
        alignas(64) double amplitude[kChunkValues + kRowPadding];     // the layer's, modulated
        alignas(64) double frequency[kChunkValues + kRowPadding];     // the layer's, modulated
        alignas(64) double inverseFactor[kChunkValues + kRowPadding]; // 1 / the FM factor
        alignas(64) double factorBase[kChunkValues + kRowPadding];    // the FM factor as 1 + |v|
        alignas(64) std::int64_t
            factorDown[kChunkValues + kRowPadding];                   // v < 0: the factor divides
        alignas(64) double powerExponent[kChunkValues + kRowPadding]; // of the layer's compensation
        alignas(64) double power[kChunkValues + kRowPadding];    // the layer's compensation power
        alignas(64) double argument[kChunkValues + kRowPadding]; // the oscillators' sine arguments
        alignas(64) double sine[kChunkValues + kRowPadding];
        alignas(64) double effective[kChunkValues + kRowPadding]; // the oscillators' levels
        alignas(64) double period[kChunkValues + kRowPadding];    // the oscillators' exact periods
    };
    Rows rows;

    // Lane bookkeeping for the engine's objects: each sounding layer in voice order.
    void clear()
    {
        voiceCount = 0;
        layerCount = 0;
        sineModulatorCount = 0;
        planeCount = 0;
        oscillatorCount = 0;
        anyExponent = false;
    }

    // Where the objects put oscillator k (0: main) of layer lane l while filling, before
    // the number of layers is known. Audio thread.
    static unsigned unpackedOscillatorLane(unsigned k, unsigned l) { return k * kLayers + l; }

    // Where it is after packPlanes(). Audio thread.
    unsigned oscillatorLane(unsigned k, unsigned l) const { return k * layerCount + l; }

    // Moves the planes together, layerCount lanes apart, and makes the holes inert.
    // Audio thread, once all layers are in.
    void packPlanes();
};

// Renders up to `frames` stereo frames from the lanes, as MidiSynthesizer::renderFrame
// would, to the bit. Stops early, before the frame in which a layer would no longer
// sound (the lanes must then be rebuilt), and returns the frames written; at least one
// when every layer sounds at the start. T: float or double. Audio thread; no
// allocation, no lock. The instruction set is chosen when the module loads.
template <typename T>
unsigned renderLanes(RenderLanes& lanes, T* left, T* right, unsigned frames, const LaneMath& math);

// The instruction set renderLanes runs with: "avx512", "avx2" or "sse2". Any thread.
const char* renderLanesTarget();

// Whether the lane kernel outruns frame-by-frame rendering here: its AVX2 and AVX-512
// copies do (by 1.4 to 1.8 times); the x86-64 baseline copy, which the compiler cannot
// vectorise as far, does not. Any thread.
bool renderLanesPays();

// Makes renderLanes run with the named instruction set, if the processor has it (false
// otherwise, and nothing changes); for tests and benchmarks that compare the copies.
// Main thread, while no engine renders.
bool selectRenderLanesTarget(const char* name);

} // namespace zt
