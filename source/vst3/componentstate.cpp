#include "vst3/componentstate.h"

#include "core/parametervalues.h"

#include "base/source/fstreamer.h"

#include <cmath>

namespace zt {

using namespace Steinberg;

namespace {

// The stream holds neither a count nor a checksum: the field order below is the format.
// Doubles go out as IEEE binary64 and one-byte values (switches, wave types) as their
// low 8 bits.

class StateWriter
{
public:
    explicit StateWriter(IBStream* stream) : streamer(stream, kLittleEndian) {}

    bool byte(std::uint8_t v) { return streamer.writeInt8u(v); }
    bool flag(bool on) { return byte(on ? 1 : 0); }
    bool type(std::int32_t t) { return byte(static_cast<std::uint8_t>(t)); }
    bool real(double v) { return streamer.writeDouble(v); }
    bool signed16(std::int16_t v) { return streamer.writeInt16(v); }
    bool unsigned16(std::uint16_t v) { return streamer.writeInt16u(v); }
    bool signed64(int64 v) { return streamer.writeInt64(v); }

private:
    IBStreamer streamer;
};

class StateReader
{
public:
    explicit StateReader(IBStream* stream) : streamer(stream, kLittleEndian) {}

    bool flag(bool& on)
    {
        std::uint8_t b = 0;
        if (!streamer.readInt8u(b))
            return false;
        on = b != 0;
        return true;
    }
    // A signed byte widened, so 0xFF reads as -1.
    bool type(std::int32_t& t)
    {
        int8 b = 0;
        if (!streamer.readInt8(b))
            return false;
        t = b;
        return true;
    }
    // A NaN or an infinity would reach the output as NaN: such a stream is refused.
    bool real(double& v) { return streamer.readDouble(v) && std::isfinite(v); }
    bool signed16(std::int16_t& v) { return streamer.readInt16(v); }
    bool unsigned16(std::uint16_t& v) { return streamer.readInt16u(v); }
    bool signed64(int64& v) { return streamer.readInt64(v); }

private:
    IBStreamer streamer;
};

// One walk over the fields serves both directions, so writer and reader cannot drift
// apart. Io is a StateWriter (with const records) or a StateReader.
template <typename Io, typename Layer>
bool transferLayer(Io& io, Layer& layer)
{
    auto& sub1 = layer.subOscillators[0];
    auto& sub2 = layer.subOscillators[1];
    auto& am = layer.am;
    auto& fm = layer.fm;
    auto& env = layer.envelope;
    // The FM values go type, relative, frequency, range, unlike the record's order.
    return io.flag(layer.enabled) && io.real(layer.volume) && io.real(layer.pan) &&
           io.signed16(layer.pitch) && io.real(layer.phase) && io.real(sub1.phase) &&
           io.real(sub1.volume) && io.real(sub1.pitch) && io.real(sub2.phase) &&
           io.real(sub2.volume) && io.real(sub2.pitch) && io.type(am.type) &&
           io.real(am.frequency) && io.real(am.lowerBound) && io.type(fm.type) &&
           io.flag(fm.relative) && io.real(fm.frequency) && io.real(fm.range) &&
           io.flag(env.enabled) && io.unsigned16(env.delay) && io.real(env.initialVolume) &&
           io.unsigned16(env.attack) && io.unsigned16(env.decay) && io.real(env.decayVolume) &&
           io.unsigned16(env.sustain) && io.unsigned16(env.release);
}

template <typename Io, typename Record>
bool transferRecord(Io& io, Record& record, int64& version)
{
    if (!io.signed64(version) || !io.real(record.masterVolume) || !io.real(record.presence))
        return false;
    for (auto& layer : record.layers)
        if (!transferLayer(io, layer))
            return false;
    return true;
}

} // namespace

bool writeComponentState(IBStream* stream, const SynthParameters& record)
{
    if (!stream)
        return false;
    StateWriter writer(stream);
    int64 version = 0;
    return transferRecord(writer, record, version);
}

bool readComponentState(IBStream* stream, SynthParameters& record)
{
    if (!stream)
        return false;
    StateReader reader(stream);
    SynthParameters loaded = record;
    int64 version = 0; // any value reads as this same format
    if (!transferRecord(reader, loaded, version))
        return false;
    // Stored values outside their ranges (older or foreign writers, damaged files) would
    // drive the engine far beyond full scale; they load as the nearest value in range.
    clampToParameterRanges(loaded);
    record = loaded;
    return true;
}

} // namespace zt
