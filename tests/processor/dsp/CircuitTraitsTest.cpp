/*
 * Checks the capability record of each circuit and the behaviour that circuits inherit from their
 * interface. An expected table, indexed by circuit number, is compared flag by flag with what
 * circuitTraitsFor returns, after flagsOf has turned the named members into an array. Further
 * tests pin the record's byte layout, the answer for indices outside the table and, through a
 * minimal subclass, the inherited defaults and setters.
 */
#include "processor/dsp/CircuitRegistry.h"
#include "processor/dsp/ICompressorCircuit.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

namespace
{
// One row per circuit: the flags that are true, by field order, and the high-pass top.
struct TraitsRow
{
    std::array<int, 16> flags;
    double scHighPassMax;
};

//                  Ra At Re Kn AR Op AB PR TC SM AM AS LP IC DC LPF
const std::array<TraitsRow, 9> expectedRows { {
    { { 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 }, 2000.0 }, // KV-D1
    { { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, 2000.0 }, // KV-160
    { { 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, 500.0 },  // KV-4K
    { { 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0 }, 2000.0 }, // KV-76
    { { 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0 }, 2000.0 }, // KV-76B
    { { 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0 }, 2000.0 }, // KV-2A
    { { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0 }, 500.0 },  // KV-670
    { { 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0 }, 2000.0 }, // KV-DST
    { { 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0 }, 2000.0 }, // KV-1B
} };

std::array<bool, 16> flagsOf (const CircuitTraits& t)
{
    // The order must match the table's columns, since flags are compared by position: flag 5 in a
    // failure message is hasOptoMode.
    return { t.hasRatio, t.hasAttack, t.hasRelease, t.hasKnee, t.hasAutoRelease, t.hasOptoMode,
             t.hasAllButtonsIn, t.peakReductionCaption, t.hasTimeConstant, t.hasStereoMode,
             t.hasAudioMode, t.hasArSelect, t.hasLinkedPair, t.inputCaption, t.hasDcTrims,
             t.hasScLowPass };
}
} // namespace

TEST (CircuitTraits, EveryRowMatchesItsCircuit)
{
    // The bound is numCircuits while the rows are read unchecked, so a new circuit needs its own
    // row, placed at its index.
    for (int index = 0; index < numCircuits; ++index)
    {
        // Adds the circuit's index to a failure, whose own message gives at most the flag number.
        SCOPED_TRACE (index);
        const auto traits = circuitTraitsFor (index);
        const auto flags = flagsOf (traits);

        for (std::size_t f = 0; f < flags.size(); ++f)
            EXPECT_EQ (flags[f], expectedRows[(std::size_t) index].flags[f] != 0) << "flag " << f;

        EXPECT_EQ (traits.scHighPassMax, expectedRows[(std::size_t) index].scHighPassMax);
    }
}

TEST (CircuitTraits, RecordLayoutIsSixteenFlagsThenADouble)
{
    // With one-byte flags the double follows at 16 without padding; a seventeenth flag would push
    // it to 24 under 8-byte alignment.
    EXPECT_EQ (offsetof (CircuitTraits, hasScLowPass), 15u);
    EXPECT_EQ (offsetof (CircuitTraits, scHighPassMax), 16u);
}

TEST (CircuitTraits, OutOfRangeIndexHasNoFlags)
{
    // Covers one below the first index, one past the ninth row, and a value far outside.
    for (int index : { -1, 9, 1000 })
        for (bool flag : flagsOf (circuitTraitsFor (index)))
            EXPECT_FALSE (flag);
}

namespace
{
// The least model: it inherits every operation that has a base behaviour.
struct BareCircuit final : ICompressorCircuit
{
    void prepare (double rate, int) override { sampleRate = rate; }
    void reset() override {}
    void process (float*, float*, const float*, const float*, int) override {}
    void setMix (double) override {}
    void setScHighPass (double) override {}
    void setScLowPass (double) override {}
    void setScListen (bool) override {}
    void setScExternal (bool) override {}
    double staticCurve (double in) const override { return in; }
    double getMeter() const override { return 0.0; }
    double getGainReduction() const override { return reduction; }
    CircuitTraits getTraits() const override { return circuitTraitsFor (0); }
    int getLatency() const override { return 0; }

    double thresholdDb() const { return threshold; }
    double makeupGain() const { return makeup; }
    // Non-zero, so the B and C readings below can only match by forwarding to getGainReduction.
    double reduction = -3.5;
};
} // namespace

TEST (CircuitInterface, BaseBehaviour)
{
    BareCircuit c;
    // Read before any prepare call, so this is the initial rate.
    EXPECT_EQ (c.getSampleRate(), 44100.0);
    EXPECT_EQ (c.getInputGain(), 1.0);
    EXPECT_EQ (c.thresholdDb(), -30.0);
    EXPECT_EQ (c.makeupGain(), 1.0);

    // The two rails of a single-path model read its gain reduction.
    EXPECT_EQ (c.getGainReductionB(), -3.5);
    EXPECT_EQ (c.getGainReductionC(), -3.5);

    c.setInputGain (20.0);
    c.setThreshold (-12.0);
    c.setMakeup (-6.0);
    // Gains are set in dB and kept linear: 10^(20/20) = 10, and -6 dB gives 10^(-6/20) = 0.501187.
    // The threshold stays in dB.
    EXPECT_NEAR (c.getInputGain(), 10.0, 1e-12);
    EXPECT_EQ (c.thresholdDb(), -12.0);
    EXPECT_NEAR (c.makeupGain(), 0.501187, 1e-6);

    // A non-finite setting never replaces a finite one.
    c.setInputGain (std::nan (""));
    c.setThreshold (INFINITY);
    c.setMakeup (-INFINITY);
    // The kept values differ from the initial ones, so falling back to a default would fail here
    // too.
    EXPECT_NEAR (c.getInputGain(), 10.0, 1e-12);
    EXPECT_EQ (c.thresholdDb(), -12.0);
    EXPECT_NEAR (c.makeupGain(), 0.501187, 1e-6);
}
