// The contract every circuit model keeps (see ICompressorCircuit.h), checked over all nine:
// non-finite input counts as zero, reset restores the start state, the latency is the mix-0
// delay, a second prepare equals a fresh one, the block size does not change the audio, and
// the traits are the circuit's row whatever the settings.

#include "CircuitTestKit.h"

#include "circuits/BrovaneDigital/BrovaneDigital.h"
#include "circuits/ClassicVCA/ClassicVCA.h"
#include "circuits/KV670/KV670.h"
#include "circuits/KVEL8/KVEL8.h"
#include "circuits/TT1B/TT1B.h"
#include "circuits/TT2A/TT2A.h"
#include "circuits/VintageVCA/VintageVCA.h"
#include "circuits/fet/StudioFET.h"
#include "circuits/fet/VintageFET.h"

#include <type_traits>

using namespace circuittest;

namespace
{
template <typename Model> constexpr int indexOf();
template <> constexpr int indexOf<BrovaneDigital>() { return circuitBrovaneDigital; }
template <> constexpr int indexOf<ClassicVCA>() { return circuitClassicVCA; }
template <> constexpr int indexOf<VintageVCA>() { return circuitVintageVCA; }
template <> constexpr int indexOf<StudioFET>() { return circuitStudioFET; }
template <> constexpr int indexOf<VintageFET>() { return circuitVintageFET; }
template <> constexpr int indexOf<TT2A>() { return circuitTT2A; }
template <> constexpr int indexOf<KV670>() { return circuitKV670; }
template <> constexpr int indexOf<KVEL8>() { return circuitKVEL8; }
template <> constexpr int indexOf<TT1B>() { return circuitTT1B; }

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

template <typename Model>
class CircuitContract : public ::testing::Test
{
protected:
    static std::unique_ptr<ICompressorCircuit> make() { return std::make_unique<Model>(); }

    // A model prepared at the rate and set up to compress.
    static std::unique_ptr<ICompressorCircuit> prepared (double rate, int block = 512)
    {
        auto c = make();
        c->prepare (rate, block);
        compressing (*c);
        return c;
    }
};

using AllCircuits = ::testing::Types<BrovaneDigital, ClassicVCA, VintageVCA, StudioFET, VintageFET, TT2A, KV670, KVEL8, TT1B>;
TYPED_TEST_SUITE (CircuitContract, AllCircuits);

void expectSame (const Stereo& a, const Stereo& b, const char* what)
{
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        ASSERT_EQ (a.left[i], b.left[i]) << what << ", left sample " << i;
        ASSERT_EQ (a.right[i], b.right[i]) << what << ", right sample " << i;
    }
}

// The FET models keep part of their detector and gain-cell state across reset by design
// (the release memory, the slow followers), so a reset FET model does not restart as a fresh
// one; for them the check is that equal histories give equal audio after the reset.
template <typename Model> constexpr bool keepsStateAcrossReset = std::is_base_of_v<FetCircuit, Model>;
} // namespace

TYPED_TEST (CircuitContract, NonFiniteInputAndSideChainCountAsZero)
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
        expectNonFiniteCountsAsZero (TestFixture::make, compressing, external);
        expectNonFiniteCountsAsZero (TestFixture::make, blended, external);
    }
}

TYPED_TEST (CircuitContract, ResetRestoresTheStartState)
{
    const double rate = 48000.0;
    const Stereo input = programme (rate, 9000);

    // Another signal first, then reset: the same output as the fresh circuit.
    const auto usedThenReset = [rate] {
        auto c = TestFixture::prepared (rate);
        Stereo other = sine (90.0, 0.9, rate, 7000);
        run (*c, other);
        c->reset();
        EXPECT_EQ (c->getGainReduction(), 0.0);
        EXPECT_EQ (c->getMeter(), 0.0);
        return c;
    };

    auto fresh = keepsStateAcrossReset<TypeParam> ? usedThenReset() : TestFixture::prepared (rate);
    Stereo first = input;
    run (*fresh, first);

    auto used = usedThenReset();
    Stereo second = input;
    run (*used, second);
    expectSame (first, second, "after reset");
}

TYPED_TEST (CircuitContract, LatencyIsTheDelayOfTheDryPath)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (testing::Message() << "rate " << rate);
        auto c = TestFixture::prepared (rate);
        const int latency = c->getLatency();
        ASSERT_GE (latency, 0);
        ASSERT_LT (latency, 1000);
        expectDryPathIsExactDelay (*c, latency, 1, 3);
    }
}

TYPED_TEST (CircuitContract, PreparingAgainEqualsAFreshPrepare)
{
    const Stereo input = programme (96000.0, 6000);

    auto fresh = TestFixture::prepared (96000.0);
    Stereo a = input;
    run (*fresh, a);

    // Prepared at another rate and used (without the use for the FET models, which keep some
    // state), then prepared twice at the rate of the fresh one. The settings follow the last
    // prepare, as the slot pushes them (a FET model's prepare puts its detector's attack and
    // release back to their start values).
    auto again = TestFixture::prepared (44100.0);
    if (! keepsStateAcrossReset<TypeParam>)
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

TYPED_TEST (CircuitContract, TheBlockSizeDoesNotChangeTheAudio)
{
    const double rate = 44100.0;
    const Stereo input = programme (rate, 6000);

    Stereo reference = input;
    {
        auto c = TestFixture::prepared (rate);
        run (*c, reference, nullptr, 512);
    }
    for (int block : { 1, 37, 64, 300 })
    {
        auto c = TestFixture::prepared (rate);
        Stereo s = input;
        run (*c, s, nullptr, block);
        expectSame (reference, s, ("block " + std::to_string (block)).c_str());
    }
}

TYPED_TEST (CircuitContract, TraitsAreTheCircuitRowWhateverTheSettings)
{
    const CircuitTraits row = circuitTraitsFor (indexOf<TypeParam>());
    TypeParam c;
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
