// Meter references: what the editor and the bridge read while audio runs (peaks and their
// maxima, the activity, the gain-reduction rails and markers, the level history, every active
// slot's one-second statistics and the focused circuit's readings), hashed after every block of
// several renders and compared bit for bit with stored references, so a change to the audio
// path's bookkeeping cannot move a reading unnoticed.
//
// Regenerate the references after an intended change of the meters:
//     KV5R_WRITE_REFERENCES=1 build/tests/processor/test_meter_references
// which rewrites tests/processor/references/meters.txt in the source tree.

#include "ProcessorTestSupport.h"
#include "support/StoredLines.h"

#include "processor/ParameterIds.h"
#include "processor/dsp/ICompressorCircuit.h"
#include "processor/slot/CompressorSlot.h"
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
constexpr int renderLength = 9000;

struct MeterRender
{
    std::string name;
    double rate;
    int block;
    std::function<void (TarnelCompressorProcessor&)> settings;
    // Called before each block with the block's start sample.
    std::function<void (TarnelCompressorProcessor&, int)> events;
};

struct Hash
{
    uint64_t value = 1469598103934665603ull;

    void bytes (const void* data, size_t size)
    {
        const auto* b = static_cast<const unsigned char*> (data);
        for (size_t i = 0; i < size; ++i)
        {
            value ^= b[i];
            value *= 1099511628211ull;
        }
    }
    void add (float x) { bytes (&x, sizeof x); }
    void add (double x) { bytes (&x, sizeof x); }
    void add (int x) { bytes (&x, sizeof x); }
};

// Everything a reader sees after one block: the published fields, the history records written
// since the last call, the active slots' statistics and the focused circuit's readings.
void hashReadings (TarnelCompressorProcessor& p, Hash& h, int& historyRead)
{
    for (const auto* field : { &p.inputPeak[0], &p.inputPeak[1], &p.outputPeak[0], &p.outputPeak[1], &p.inputPeakMax,
                               &p.outputPeakMax, &p.gainReductionMax, &p.meterReadingMax, &p.railA, &p.railB,
                               &p.railMarkerA, &p.railMarkerB, &p.activity })
        h.add (field->load());

    const int written = p.historyWriteIndex.load();
    h.add (written);
    for (; historyRead != written; historyRead = (historyRead + 1) % (int) p.levelHistory.size())
    {
        const auto r = p.levelHistory[(size_t) historyRead].load();
        h.add (r.inputPeak);
        h.add (r.outputPeak);
        h.add (r.gainReduction);
    }

    for (int s = 0; s < p.getChainSize(); ++s)
    {
        h.add (p.getSlot (s).getMeanSquare1s());
        h.add (p.getSlot (s).getPeak1s());
    }

    const auto& focused = p.getSlot (p.focusedSlot.load()).getCurrent();
    h.add (focused.getGainReduction());
    h.add (focused.getGainReductionB());
    h.add (focused.getGainReductionC());
    h.add (focused.getMeter());
}

std::string render (const MeterRender& spec)
{
    TarnelCompressorProcessor p;
    spec.settings (p);
    p.prepareToPlay (spec.rate, spec.block);

    // A quiet stretch, a loud burst of noise, then a decaying tone: the meters rise, hold and fall.
    std::vector<float> left ((size_t) renderLength), right ((size_t) renderLength);
    juce::Random random (29);
    for (int i = 0; i < renderLength; ++i)
    {
        const double t = i / spec.rate;
        const double level = i < 1500 ? 0.02 : i < 4500 ? 0.6
                                                        : 0.5 * std::exp (-(i - 4500) / 1500.0);
        const double tone = std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * t);
        left[(size_t) i] = (float) (level * (i < 4500 ? 2.0 * random.nextDouble() - 1.0 : tone));
        right[(size_t) i] = (float) (level * (i < 4500 ? 2.0 * random.nextDouble() - 1.0 : 0.8 * tone));
    }

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, spec.block);
    Hash h;
    int historyRead = p.historyWriteIndex.load();
    for (int pos = 0; pos < renderLength; pos += spec.block)
    {
        if (spec.events)
            spec.events (p, pos);
        const int n = std::min (spec.block, renderLength - pos);
        buffer.setSize (2, n, false, false, true);
        buffer.copyFrom (0, 0, left.data() + pos, n);
        buffer.copyFrom (1, 0, right.data() + pos, n);
        p.processBlock (buffer, midi);
        hashReadings (p, h, historyRead);
    }

    std::ostringstream out;
    out << spec.name << ' ' << std::hex << h.value << std::dec;
    out.precision (9);
    out << ' ' << p.outputPeakMax.load() << ' ' << p.gainReductionMax.load() << ' ' << p.railA.load() << ' '
        << p.getSlot (0).getMeanSquare1s();
    return out.str();
}

juce::String slotId (const char* base, int slot) { return slotParameterId (base, slot); }

void compressing (TarnelCompressorProcessor& p, int slot, int circuit)
{
    setParam (p, slotId ("circuitType", slot), (float) circuit);
    setParam (p, slotId ("threshold", slot), -30.0f);
    setParam (p, slotId ("ratio", slot), 6.0f);
    setParam (p, slotId ("attack", slot), 3.0f);
    setParam (p, slotId ("release", slot), 80.0f);
}

std::vector<MeterRender> allRenders()
{
    std::vector<MeterRender> list;
    for (int c = 0; c < numCircuits; ++c)
        for (const int block : { 1, 100, 512 })
            list.push_back ({ "c" + std::to_string (c) + "-block" + std::to_string (block), 48000.0, block,
                              [c] (auto& p) { compressing (p, 0, c); }, nullptr });

    // KV-D1's automatic release behind fast attacks and short releases: its readings follow the
    // release time it keeps between samples, which the output hides below a float's precision.
    const std::array<std::array<float, 2>, 3> attackRelease { { { 0.05f, 5.0f }, { 0.5f, 20.0f }, { 0.05f, 300.0f } } };
    for (size_t t = 0; t < attackRelease.size(); ++t)
        list.push_back ({ "c0-auto-release-" + std::to_string (t), 48000.0, 100, [times = attackRelease[t]] (auto& p) {
                             compressing (p, 0, 0);
                             setParam (p, "autoRelease", 1.0f);
                             setParam (p, "attack", times[0]);
                             setParam (p, "release", times[1]);
                         },
                          nullptr });

    // Three slots in series at 96 kHz, the focus moving along them, the middle one bypassed for a
    // while and the threshold gliding; then a host bypass and back.
    list.push_back ({ "chain-focus-bypass", 96000.0, 64,
                      [] (auto& p) {
                          setParam (p, "chainSize", 3.0f);
                          for (int s = 0; s < 3; ++s)
                              compressing (p, s, (3 * s + 2) % numCircuits);
                          setParam (p, slotId ("autoGain", 2), 1.0f);
                          setParam (p, slotId ("distortion", 1), 0.5f);
                      },
                      [] (auto& p, int pos) {
                          if (pos == 1024) p.setFocusedSlot (1);
                          if (pos == 2048) setParam (p, slotId ("slotBypass", 1), 1.0f);
                          if (pos == 3072) setParam (p, slotId ("threshold", 2), -10.0f);
                          if (pos == 4096) p.setFocusedSlot (2);
                          if (pos == 5120) setParam (p, "bypass", 1.0f);
                          if (pos == 6144) setParam (p, "bypass", 0.0f);
                          if (pos == 7168) setParam (p, slotId ("slotBypass", 1), 0.0f);
                      } });

    // A slot that enters the chain in the same block as its output gain and threshold start to
    // glide, and leaves and enters again while they still move.
    list.push_back ({ "chain-entry-glide", 48000.0, 100,
                      [] (auto& p) {
                          compressing (p, 0, 1);
                          compressing (p, 1, 0);
                      },
                      [] (auto& p, int pos) {
                          if (pos == 3000)
                          {
                              setParam (p, "chainSize", 2.0f);
                              setParam (p, slotId ("outputGain", 1), -12.0f);
                              setParam (p, slotId ("threshold", 1), -45.0f);
                          }
                          if (pos == 3100) setParam (p, "chainSize", 1.0f);
                          if (pos == 3200) setParam (p, "chainSize", 2.0f);
                          if (pos == 3200) setParam (p, slotId ("outputGain", 1), 6.0f);
                      } });

    // A parallel section: one serial slot, two lanes, the focus on a lane's slot.
    list.push_back ({ "chain-parallel", 44100.0, 37,
                      [] (auto& p) {
                          setParam (p, "chainSize", 3.0f);
                          for (int s = 0; s < 3; ++s)
                              compressing (p, s, (2 * s + 1) % numCircuits);
                          setParam (p, slotId ("slotLane", 1), 1.0f);
                          setParam (p, slotId ("slotLane", 2), 2.0f);
                          p.setFocusedSlot (2);
                      },
                      [] (auto& p, int pos) {
                          if (pos == 3700) setParam (p, "chainSize", 2.0f);
                          if (pos == 6660) setParam (p, "chainSize", 3.0f);
                      } });
    return list;
}

juce::File referenceFile()
{
    return juce::File (builtpaths::meterReferenceFile);
}

} // namespace

TEST (MeterReferences, EveryReadingMatchesItsStoredReference)
{
    checkStoredLines (
        allRenders(), referenceFile().getFullPathName().toStdString(),
        "# name hash of every block's readings, then the last output peak maximum, gain-reduction maximum, rail A and "
        "slot 0's mean square; written by KV5R_WRITE_REFERENCES=1 test_meter_references",
        [] (const MeterRender& spec) { return render (spec); }, [] (const MeterRender& spec) { return spec.name; });
}
