// Reference renders: every circuit, several settings, signals and sample rates, with the
// circuit-switch, slot-bypass and host-bypass fades and a parallel chain, rendered through the
// whole processor and compared bit for bit with stored references (a hash of every output
// sample plus a few samples, so a mismatch shows how far off it is).
//
// Regenerate the references after an intended change of the audio:
//     KV5R_WRITE_REFERENCES=1 build/tests/processor/test_reference_renders
// which rewrites tests/processor/references/renders.txt in the source tree.

#include "ProcessorTestSupport.h"
#include "support/StoredLines.h"

#include "processor/ParameterIds.h"
#include "processor/dsp/CircuitRegistry.h"
#include "support/BuiltPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

using namespace testsupport;

namespace
{
// Probe positions and event positions are plain sample indexes, so they stay put when the rate
// changes: the same 12000 samples last 250 ms at 48 kHz but 125 ms at 96 kHz. Shortening the
// render means moving them too.
constexpr int renderLength = 12000;
// Events compare a block's start with ==, so each position they name must be a multiple of this
// size. Position 2500 is the start of a block, while 2550 would be stepped over and its event
// would not fire.
constexpr int blockSize = 100; // not a power of two, so blocks and sub-blocks fall unevenly
// Each position must be below renderLength, since render() indexes the output with it unchecked;
// 11999 is the last valid sample.
constexpr std::array<int, 4> probePositions { 1000, 4000, 7500, 11999 };

// Describes one render without running it. The list entries fill the fields by position, so the
// order of the members matters.
struct Render
{
    std::string name;
    double rate;
    // Runs before prepareToPlay, so these values are the starting state and not a change made
    // during playback.
    std::function<void (TarnelCompressorProcessor&)> settings;
    // Called before each block with the block's start sample.
    std::function<void (TarnelCompressorProcessor&, int)> events;
    int signal; // 0 sine burst, 1 stereo noise, 2 two tones with a level step
};

struct Result
{
    int latency = 0;
    uint64_t hash = 0;
    // Left and right alternate: position k sits at 2k and 2k + 1, so the values for sample 4000
    // are entries 2 and 3.
    std::array<float, probePositions.size() * 2> probes {};
};

// Fills both channels from scratch with a signal that depends only on kind and rate, so each run
// feeds the processor the same input.
void makeSignal (int kind, double rate, std::vector<float>& left, std::vector<float>& right)
{
    left.assign ((size_t) renderLength, 0.0f);
    right.assign ((size_t) renderLength, 0.0f);
    // The fixed seed makes the noise repeatable. Changing the seed, or the order of the draws
    // below (left before right), changes the input of the noise renders and so their hashes.
    juce::Random random (kind + 17);
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;

    for (int i = 0; i < renderLength; ++i)
    {
        const double t = i / rate;
        double l = 0.0, r = 0.0;
        if (kind == 0)
        {
            // The peak goes from 0.06 to 0.6 at sample 2000 and back at 8000, a 20 dB step each
            // way, so a render sees both an attack and a release.
            const double envelope = (i >= 2000 && i < 8000) ? 1.0 : 0.1;
            l = r = 0.6 * envelope * std::sin (twoPi * 440.0 * t);
        }
        else if (kind == 1)
        {
            l = 0.35 * (2.0 * random.nextDouble() - 1.0);
            r = 0.35 * (2.0 * random.nextDouble() - 1.0);
        }
        else
        {
            // The step is upward only, from 0.05 to 0.7 at sample 6000, about 23 dB. The channels
            // carry different tones, so linked and unlinked stereo modes can give different
            // results.
            const double level = i < 6000 ? 0.05 : 0.7;
            l = level * (std::sin (twoPi * 110.0 * t) * 0.7 + std::sin (twoPi * 3100.0 * t) * 0.3);
            r = level * (std::sin (twoPi * 165.0 * t) * 0.7 + std::sin (twoPi * 2300.0 * t) * 0.3);
        }
        left[(size_t) i] = (float) l;
        right[(size_t) i] = (float) r;
    }
}

// Builds a new processor for each render, so no envelope, filter or fade state carries over and
// the result does not depend on the order of the list.
Result render (const Render& spec)
{
    TarnelCompressorProcessor p;
    spec.settings (p);
    p.prepareToPlay (spec.rate, blockSize);

    std::vector<float> left, right;
    makeSignal (spec.signal, spec.rate, left, right);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, blockSize);
    Result result;
    // Read once after preparation, so a latency change caused by a later event does not show in
    // this number.
    result.latency = p.getLatencySamples();
    uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash] (float x) {
        uint32_t bits = 0;
        // Hashes the bit pattern, not the value: 0.0f and -0.0f compare equal as floats but give
        // different hashes.
        std::memcpy (&bits, &x, sizeof bits);
        for (int b = 0; b < 4; ++b)
        {
            // Shifting takes the lowest byte first whatever the machine's byte order. For 1.0f,
            // 0x3f800000, the bytes go in as 00, 00, 80, 3f.
            hash ^= (bits >> (8 * b)) & 0xffu;
            hash *= 1099511628211ull;
        }
    };

    for (int pos = 0; pos < renderLength; pos += blockSize)
    {
        // Entries without events pass nullptr, which leaves the std::function empty, and calling
        // an empty one throws.
        if (spec.events)
            spec.events (p, pos);
        const int n = std::min (blockSize, renderLength - pos);
        // Old contents are neither kept nor cleared, which is fine because both channels are
        // overwritten over all n samples before processing.
        buffer.setSize (2, n, false, false, true);
        buffer.copyFrom (0, 0, left.data() + pos, n);
        buffer.copyFrom (1, 0, right.data() + pos, n);
        p.processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
        {
            // Left goes before right for each sample. The hash depends on order, so hashing one
            // whole channel after the other would invalidate the stored references.
            mix (buffer.getSample (0, i));
            mix (buffer.getSample (1, i));
        }
        // The output replaces the input in place. This block's input has already been consumed,
        // and the probes below need the processed samples.
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, left.begin() + pos);
        std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + n, right.begin() + pos);
    }

    result.hash = hash;
    for (size_t k = 0; k < probePositions.size(); ++k)
    {
        result.probes[2 * k] = left[(size_t) probePositions[k]];
        result.probes[2 * k + 1] = right[(size_t) probePositions[k]];
    }
    return result;
}

juce::String slotId (const char* base, int slot) { return slotParameterId (base, slot); }

void setCircuit (TarnelCompressorProcessor& p, int slot, int circuit) { setParam (p, slotId ("circuitType", slot), (float) circuit); }

// Even the quiet passages of the tonal signals peak above the threshold: 0.06 is about -24 dBFS
// and 0.05 about -26 dBFS, against -36.
void compressing (TarnelCompressorProcessor& p, int slot)
{
    setParam (p, slotId ("threshold", slot), -36.0f);
    setParam (p, slotId ("ratio", slot), 8.0f);
    setParam (p, slotId ("attack", slot), 2.0f);
    setParam (p, slotId ("release", slot), 60.0f);
    setParam (p, slotId ("makeupGain", slot), 6.0f);
    setParam (p, slotId ("inputGain", slot), 6.0f);
    setParam (p, slotId ("knee", slot), 0.6f);
}

void coloured (TarnelCompressorProcessor& p, int slot)
{
    compressing (p, slot);
    setParam (p, slotId ("distortion", slot), 0.7f);
    setParam (p, slotId ("mix", slot), 0.6f);
    setParam (p, slotId ("scHPF", slot), 150.0f);
    setParam (p, slotId ("scLPF", slot), 6000.0f);
    setParam (p, slotId ("stereoMode", slot), 2.0f);
    setParam (p, slotId ("timeConstant", slot), 3.0f);
    setParam (p, slotId ("autoGain", slot), 1.0f);
    setParam (p, slotId ("autoRelease", slot), 1.0f);
    setParam (p, slotId ("el8Audio", slot), 1.0f);
    setParam (p, slotId ("outputGain", slot), -3.0f);
    setParam (p, slotId ("thresholdB", slot), -20.0f);
    setParam (p, slotId ("arSelect", slot), 1.0f);
}

// Gives 14 renders per circuit (three settings at three rates, then five with switches or events),
// six for automatic release and one chain. Names are the first field of a space-separated line, so
// they must be unique and free of spaces.
std::vector<Render> allRenders()
{
    std::vector<Render> list;
    const std::array<double, 3> rates { 44100.0, 48000.0, 96000.0 };

    for (int c = 0; c < numCircuits; ++c)
    {
        const std::string circuit = "c" + std::to_string (c);
        for (size_t r = 0; r < rates.size(); ++r)
        {
            const double rate = rates[r];
            const std::string at = "@" + std::to_string ((int) rate);
            list.push_back ({ circuit + "-default-sine" + at, rate, [c] (auto& p) { setCircuit (p, 0, c); }, nullptr, 0 });
            list.push_back ({ circuit + "-compress-noise" + at, rate, [c] (auto& p) { setCircuit (p, 0, c); compressing (p, 0); }, nullptr, 1 });
            list.push_back ({ circuit + "-coloured-tones" + at, rate, [c] (auto& p) { setCircuit (p, 0, c); coloured (p, 0); }, nullptr, 2 });
        }

        // The remaining switches: all buttons in at the top ratio, opto mode, the B controls,
        // unlinked M/S, then side-chain listen for a while.
        list.push_back ({ circuit + "-switches", 48000.0,
                          [c] (auto& p) {
                              setCircuit (p, 0, c);
                              compressing (p, 0);
                              // Must follow compressing(), which sets the ratio to 8.
                              setParam (p, "ratio", 40.0f);
                              setParam (p, "allButtonsIn", 1.0f);
                              setParam (p, "optoMode", 1.0f);
                              setParam (p, "ctrlLink", 0.0f);
                              setParam (p, "stereoMode", 3.0f);
                              setParam (p, "thresholdB", -45.0f);
                              setParam (p, "timeConstantB", 4.0f);
                              setParam (p, "makeupGainB", 3.0f);
                              setParam (p, "dcThreshold", 0.4f);
                              setParam (p, "dcThresholdB", 0.7f);
                              setParam (p, "el8Audio", 2.0f);
                              setParam (p, "outComp", 1.0f);
                          },
                          [] (auto& p, int pos) {
                              // Events run before their block is processed, so listening covers
                              // samples 5000 to 7999.
                              if (pos == 5000) setParam (p, "scListen", 1.0f);
                              if (pos == 8000) setParam (p, "scListen", 0.0f);
                              if (pos == 9000) setParam (p, "scOff", 1.0f);
                          },
                          1 });

        // Fades at 48 kHz: a circuit switch, a slot bypass and back, a host bypass and back,
        // a threshold move the smoothing glides over and a level-compensated switch.
        list.push_back ({ circuit + "-switch", 48000.0, [c] (auto& p) { setCircuit (p, 0, c); compressing (p, 0); },
                          [c] (auto& p, int pos) { if (pos == 3000) setCircuit (p, 0, (c + 4) % numCircuits); }, 0 });
        // Probe 4000 falls inside the bypass, 7500 lies 500 samples (about 10 ms) after the
        // return, and 1000 and 11999 are well clear of both changes.
        list.push_back ({ circuit + "-slot-bypass", 48000.0, [c] (auto& p) { setCircuit (p, 0, c); compressing (p, 0); },
                          [] (auto& p, int pos) {
                              if (pos == 2000) setParam (p, "slotBypass", 1.0f);
                              if (pos == 7000) setParam (p, "slotBypass", 0.0f);
                          },
                          1 });
        // The level step at 6000 happens while bypassed, so the processor comes back at 7000 to a
        // much louder signal than it left.
        list.push_back ({ circuit + "-host-bypass", 48000.0, [c] (auto& p) { setCircuit (p, 0, c); compressing (p, 0); },
                          [] (auto& p, int pos) {
                              if (pos == 2500) setParam (p, "bypass", 1.0f);
                              if (pos == 7000) setParam (p, "bypass", 0.0f);
                          },
                          2 });
        list.push_back ({ circuit + "-glide-and-compensated-switch", 44100.0, [c] (auto& p) { setCircuit (p, 0, c); coloured (p, 0); },
                          [c] (auto& p, int pos) {
                              // Still in the quiet part, 500 samples before the burst starts,
                              // whereas the compensated switch at 6000 lands in the loud part.
                              if (pos == 1500) setParam (p, "threshold", -12.0f);
                              if (pos == 1500) setParam (p, "ratio", 2.0f);
                              if (pos == 6000) p.setCircuitWithCompensation (0, (c + 2) % numCircuits);
                          },
                          0 });
    }

    // KV-D1's automatic release behind fast attacks and short releases, where its envelope flips
    // between attack and release most often.
    const std::array<std::array<float, 2>, 3> attackRelease { { { 0.05f, 5.0f }, { 0.5f, 20.0f }, { 0.05f, 300.0f } } };
    for (size_t t = 0; t < attackRelease.size(); ++t)
        for (int signal = 1; signal <= 2; ++signal)
            list.push_back ({ "c0-auto-release-" + std::to_string (t) + "-signal" + std::to_string (signal), 48000.0,
                              [times = attackRelease[t]] (auto& p) {
                                  setCircuit (p, 0, 0);
                                  compressing (p, 0);
                                  setParam (p, "autoRelease", 1.0f);
                                  // These two replace the 2 and 60 that compressing() has just
                                  // set, so they have to come after it.
                                  setParam (p, "attack", times[0]);
                                  setParam (p, "release", times[1]);
                              },
                              nullptr, signal });

    // A chain of four slots: one serial, then a parallel section of three on two lanes, one of
    // them bypassed part of the way.
    list.push_back ({ "chain-parallel", 48000.0,
                      [] (auto& p) {
                          setParam (p, "chainSize", 4.0f);
                          for (int s = 0; s < 4; ++s)
                          {
                              // Gives slots 0 to 3 the circuits 1, 3, 5 and 7, so neighbouring
                              // slots differ; the modulo keeps the index valid if there are fewer
                              // circuits.
                              setCircuit (p, s, (2 * s + 1) % numCircuits);
                              compressing (p, s);
                          }
                          // Slots 1 and 2 follow each other on lane 1 and slot 3 is alone on lane
                          // 2, while slot 0 keeps its default lane.
                          setParam (p, slotId ("slotLane", 1), 1.0f);
                          setParam (p, slotId ("slotLane", 2), 1.0f);
                          setParam (p, slotId ("slotLane", 3), 2.0f);
                          setParam (p, "sectionDrive1", 3.0f);
                          setParam (p, "sectionSend1_2", 0.7f);
                      },
                      [] (auto& p, int pos) {
                          // Not switched back, so from here to the end slot 1 is the only active
                          // slot on lane 1.
                          if (pos == 4000) setParam (p, slotId ("slotBypass", 2), 1.0f);
                          if (pos == 8000) setParam (p, "sectionRet1_1", 0.3f);
                      },
                      1 });
    return list;
}

juce::File referenceFile()
{
    return juce::File (builtpaths::referenceFile);
}

// Writes one reference line. Any change to field order, number base or precision makes the stored
// lines differ even when the audio is the same.
std::string formatResult (const std::string& name, const Result& r)
{
    std::ostringstream out;
    out << name << ' ' << r.latency << ' ' << std::hex << r.hash << std::dec;
    // Nine significant digits are enough to tell any two 32-bit floats apart, so a probe reads
    // back exactly.
    out.precision (9);
    for (float x : r.probes)
        out << ' ' << x;
    return out.str();
}

} // namespace

// The list only describes the renders; each is rendered when checkStoredLines calls the formatting
// function for it. The second function supplies just the name, without rendering.
TEST (ReferenceRenders, EveryRenderMatchesItsStoredReference)
{
    std::ostringstream header;
    header << "# name latency hash probes (left, right at samples";
    for (int pos : probePositions)
        header << ' ' << pos;
    header << "); written by KV5R_WRITE_REFERENCES=1 test_reference_renders";

    checkStoredLines (
        allRenders(), referenceFile().getFullPathName().toStdString(), header.str(),
        [] (const Render& spec) { return formatResult (spec.name, render (spec)); }, [] (const Render& spec) { return spec.name; });
}
