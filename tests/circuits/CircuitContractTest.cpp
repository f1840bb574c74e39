// The contract every circuit model keeps (see ICompressorCircuit.h), checked over every circuit
// of the registry, each built by the factory: non-finite input counts as zero, reset restores
// the start state, the latency is the mix-0 delay, a second prepare equals a fresh one, the
// block size does not change the audio, and the traits are the circuit's row whatever the
// settings.

#include "CircuitTestKit.h"

#include "circuits/CircuitFactory.h"
#include "circuits/fet/FetCircuit.h"

#include <string>

using namespace circuittest;

namespace
{
// Settings under which every model compresses a loud tone.
void compressing (ICompressorCircuit& c)
{
    c.setInputGain (6.0);
    c.setThreshold (-30.0);
    c.setRatio (8.0);
    c.setAttack (1.0);
    c.setRelease (80.0);
    c.setMakeup (3.0);
    c.setMix (1.0);
}

// A tone that grows from quiet to loud, then a burst of noise, so detectors move both ways.
Stereo programme (double rate, size_t n)
{
    Stereo s = sine (330.0, 0.7, rate, n);
    uint32_t seed = 12345u;
    for (size_t i = 0; i < n; ++i)
    {
        const float envelope = i < n / 3 ? 0.05f : 1.0f;
        seed = seed * 1664525u + 1013904223u;
        const float noise = i > 2 * n / 3 ? 0.3f * ((float) (seed >> 8) / 8388608.0f - 1.0f) : 0.0f;
        s.left[i] = envelope * s.left[i] + noise;
        s.right[i] = envelope * 0.8f * s.right[i] - noise;
    }
    return s;
}

class CircuitContract : public ::testing::TestWithParam<CircuitInfo>
{
protected:
    static std::unique_ptr<ICompressorCircuit> make() { return createCircuit (GetParam().index); }

    // A model prepared at the rate and set up to compress.
    static std::unique_ptr<ICompressorCircuit> prepared (double rate, int block = 512)
    {
        auto c = make();
        c->prepare (rate, block);
        compressing (*c);
        return c;
    }

    // The FET models keep part of their detector and gain-cell state across reset by design
    // (the release memory, the slow followers), so a reset FET model does not restart as a
    // fresh one; for them the check is that equal histories give equal audio after the reset.
    static bool keepsStateAcrossReset() { return isFetCircuit (GetParam().index); }
};

void expectSame (const Stereo& a, const Stereo& b, const char* what)
{
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        ASSERT_EQ (a.left[i], b.left[i]) << what << ", left sample " << i;
        ASSERT_EQ (a.right[i], b.right[i]) << what << ", right sample " << i;
    }
}
} // namespace

// Test names and messages print a row as its class (found by argument lookup, so not in the
// anonymous namespace).
static void PrintTo (const CircuitInfo& row, std::ostream* out)
{
    *out << row.className;
}

INSTANTIATE_TEST_SUITE_P (Registry, CircuitContract, ::testing::ValuesIn (circuitRegistry),
                          [] (const ::testing::TestParamInfo<CircuitInfo>& row) { return std::string (row.param.className); });

TEST (CircuitFactory, BuildsTheClassOfEachRowWithItsTraits)
{
    for (const auto& row : circuitRegistry)
    {
        SCOPED_TRACE (row.className);
        const auto circuit = createCircuit (row.index);
        ASSERT_NE (circuit, nullptr);
        // The mangled name of a class in the global namespace holds its name.
        EXPECT_NE (std::string (typeid (*circuit).name()).find (row.className), std::string::npos) << typeid (*circuit).name();
        EXPECT_EQ (circuit->getTraits(), row.traits);
        // The FET predicate names exactly the models built on the FET circuit core.
        EXPECT_EQ (dynamic_cast<const FetCircuit*> (circuit.get()) != nullptr, isFetCircuit (row.index));
    }
    // An index outside the registry is clamped, as everywhere else.
    EXPECT_EQ (createCircuit (-1)->getTraits(), circuitRegistry.front().traits);
    EXPECT_EQ (createCircuit (numCircuits)->getTraits(), circuitRegistry.back().traits);
}

TEST_P (CircuitContract, NonFiniteInputAndSideChainCountAsZero)
{
    // Fully wet, and a blend with the side-chain filter and automatic release in use.
    const auto blended = [] (ICompressorCircuit& c) {
        compressing (c);
        c.setThreshold (-40.0);
        c.setAutoRelease (true);
        c.setScHighPass (300.0);
        c.setMix (0.7);
    };
    for (bool external : { false, true })
    {
        expectNonFiniteCountsAsZero (make, compressing, external);
        expectNonFiniteCountsAsZero (make, blended, external);
    }
}

TEST_P (CircuitContract, ResetRestoresTheStartState)
{
    const double rate = 48000.0;
    const Stereo input = programme (rate, 9000);

    // Another signal first, then reset: the same output as the fresh circuit.
    const auto usedThenReset = [rate] {
        auto c = prepared (rate);
        Stereo other = sine (90.0, 0.9, rate, 7000);
        run (*c, other);
        c->reset();
        EXPECT_EQ (c->getGainReduction(), 0.0);
        EXPECT_EQ (c->getMeter(), 0.0);
        return c;
    };

    auto fresh = keepsStateAcrossReset() ? usedThenReset() : prepared (rate);
    Stereo first = input;
    run (*fresh, first);

    auto used = usedThenReset();
    Stereo second = input;
    run (*used, second);
    expectSame (first, second, "after reset");
}

TEST_P (CircuitContract, LatencyIsTheDelayOfTheDryPath)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (testing::Message() << "rate " << rate);
        auto c = prepared (rate);
        const int latency = c->getLatency();
        ASSERT_GE (latency, 0);
        ASSERT_LT (latency, 1000);
        expectDryPathIsExactDelay (*c, latency, 1, 3);
    }
}

TEST_P (CircuitContract, PreparingAgainEqualsAFreshPrepare)
{
    const Stereo input = programme (96000.0, 6000);

    auto fresh = prepared (96000.0);
    Stereo a = input;
    run (*fresh, a);

    // Prepared at another rate and used (without the use for the FET models, which keep some
    // state), then prepared twice at the rate of the fresh one. The settings follow the last
    // prepare, as the slot pushes them (a FET model's prepare puts its detector's attack and
    // release back to their start values).
    auto again = prepared (44100.0);
    if (! keepsStateAcrossReset())
    {
        Stereo warmUp = programme (44100.0, 3000);
        run (*again, warmUp);
    }
    again->prepare (96000.0, 512);
    again->prepare (96000.0, 512);
    compressing (*again);
    EXPECT_EQ (again->getLatency(), fresh->getLatency());
    Stereo b = input;
    run (*again, b);
    expectSame (a, b, "prepared twice");
}

TEST_P (CircuitContract, TheBlockSizeDoesNotChangeTheAudio)
{
    const double rate = 44100.0;
    const Stereo input = programme (rate, 6000);

    Stereo reference = input;
    {
        auto c = prepared (rate);
        run (*c, reference, nullptr, 512);
    }
    for (int block : { 1, 37, 64, 300 })
    {
        auto c = prepared (rate);
        Stereo s = input;
        run (*c, s, nullptr, block);
        expectSame (reference, s, ("block " + std::to_string (block)).c_str());
    }
}

TEST_P (CircuitContract, TraitsAreTheCircuitRowWhateverTheSettings)
{
    const CircuitTraits row = circuitTraitsFor (GetParam().index);
    const auto circuit = make();
    auto& c = *circuit;
    EXPECT_EQ (c.getTraits(), row);
    c.prepare (96000.0, 256);
    compressing (c);
    c.setAllButtonsIn (true);
    c.setOptoMode (true);
    c.setStereoMode (3);
    c.setTimeConstant (6);
    c.setModeValue (2.0);
    c.setScHighPass (500.0);
    Stereo s = programme (96000.0, 2000);
    run (c, s);
    EXPECT_EQ (c.getTraits(), row);
}
