#pragma once

// Signals and checks shared by the circuit model tests: block-wise processing, tones, levels,
// the latency and alignment checks and the non-finite input check that every model must pass.

#include "processor/dsp/ICompressorCircuit.h"
#include "processor/dsp/DspMath.h"
#include "support/EncodingTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace circuittest
{
using brovane::pi;

struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (size_t n = 0, float value = 0.0f)
        : left (n, value)
        , right (n, value) {}
    size_t size() const { return left.size(); }
};

// Runs the whole signal through the circuit in blocks of blockSize samples.
inline void run (ICompressorCircuit& c, Stereo& s, const Stereo* side = nullptr, int blockSize = 64)
{
    const int n = (int) s.size();
    for (int start = 0; start < n; start += blockSize)
    {
        const int len = std::min (blockSize, n - start);
        c.process (s.left.data() + start, s.right.data() + start,
                   side != nullptr ? side->left.data() + start : nullptr,
                   side != nullptr ? side->right.data() + start : nullptr, len);
    }
}

inline Stereo sine (double hz, double amplitude, double sampleRate, size_t n)
{
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
        s.left[i] = s.right[i] = (float) (amplitude * std::sin (2.0 * pi * hz * (double) i / sampleRate));
    return s;
}

inline double rms (const std::vector<float>& v, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) v[i] * (double) v[i];
    return std::sqrt (sum / (double) (to - from));
}

inline double peak (const std::vector<float>& v, size_t from, size_t to)
{
    double m = 0.0;
    for (size_t i = from; i < to; ++i)
        m = std::max (m, std::abs ((double) v[i]));
    return m;
}

inline size_t argMaxAbs (const std::vector<float>& v)
{
    size_t best = 0;
    for (size_t i = 1; i < v.size(); ++i)
        if (std::abs (v[i]) > std::abs (v[best]))
            best = i;
    return best;
}

inline double toDb (double x) { return 20.0 * std::log10 (x); }

// Prepares c (made fresh by make) at the rate and checks that an impulse below the threshold
// leaves exactly `latency` samples late: unchanged on the dry path (mix 0), with its peak there
// on the wet path (mix 1), and that a half mix shows no comb-filter notch up to 15 kHz.
inline void expectAlignedAtLatency (const std::function<void (ICompressorCircuit&)>& configure,
                                    const std::function<std::unique_ptr<ICompressorCircuit>()>& make,
                                    double sampleRate, int latency)
{
    SCOPED_TRACE (testing::Message() << "rate " << sampleRate);
    const size_t n = 2048;
    const size_t at = 100;
    const float amplitude = 0.25f;

    auto impulseAtMix = [&] (double mix) {
        auto c = make();
        c->prepare (sampleRate, 512);
        configure (*c);
        c->setMix (mix);
        EXPECT_EQ (c->getLatency(), latency);
        Stereo s (n);
        s.left[at] = s.right[at] = amplitude;
        run (*c, s);
        return s;
    };

    const Stereo dry = impulseAtMix (0.0);
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ (dry.left[i], i == at + (size_t) latency ? amplitude : 0.0f) << "dry sample " << i;

    const Stereo wet = impulseAtMix (1.0);
    EXPECT_EQ (argMaxAbs (wet.left), at + (size_t) latency);
    EXPECT_EQ (argMaxAbs (wet.right), at + (size_t) latency);
    EXPECT_GT (std::abs (wet.left[at + (size_t) latency]), 0.5f * amplitude);

    // Misaligned dry and wet paths would cancel somewhere in the band at a half mix.
    for (double hz : { 500.0, 2000.0, 5000.0, 9000.0, 12000.0, 15000.0 })
    {
        auto levelAtMix = [&] (double mix) {
            auto c = make();
            c->prepare (sampleRate, 512);
            configure (*c);
            c->setMix (mix);
            Stereo s = sine (hz, 0.05, sampleRate, 8192);
            run (*c, s);
            return rms (s.left, 4096, 8192);
        };
        const double dryLevel = levelAtMix (0.0);
        const double wetLevel = levelAtMix (1.0);
        const double halfLevel = levelAtMix (0.5);
        EXPECT_GT (halfLevel, 0.9 * std::min (dryLevel, wetLevel)) << hz << " Hz";
        EXPECT_LT (halfLevel, 1.1 * std::max (dryLevel, wetLevel)) << hz << " Hz";
    }
}

// With mix 0 the circuit is an exact delay of `latency` samples on each channel on its own: two
// impulses at different places come out unchanged, each on its own channel, that much later.
inline void expectDryPathIsExactDelay (ICompressorCircuit& c, int latency, size_t leftAt, size_t rightAt)
{
    c.setMix (0.0);
    const size_t n = 64 + (size_t) std::max (latency, 0);
    std::vector<float> l (n, 0.0f), r (n, 0.0f);
    l[leftAt] = 0.5f;
    r[rightAt] = -0.25f;
    c.process (l.data(), r.data(), nullptr, nullptr, (int) n);
    for (size_t i = 0; i < n; ++i)
    {
        EXPECT_EQ (l[i], i == leftAt + (size_t) latency ? 0.5f : 0.0f) << "left at " << i;
        EXPECT_EQ (r[i], i == rightAt + (size_t) latency ? -0.25f : 0.0f) << "right at " << i;
    }
}

// Non-finite input and side-chain samples count as 0: a signal spiked with NaN and infinities
// gives finite output, identical to the same signal with zeros in their place, in this block
// and every later one.
inline void expectNonFiniteCountsAsZero (const std::function<std::unique_ptr<ICompressorCircuit>()>& make,
                                         const std::function<void (ICompressorCircuit&)>& configure,
                                         bool externalSideChain)
{
    SCOPED_TRACE (externalSideChain ? "external side chain" : "internal side chain");
    const double rate = 48000.0;
    const size_t n = 9600;
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };

    Stereo clean = sine (440.0, 0.8, rate, n);
    Stereo spiked = clean;
    Stereo sideClean = sine (1000.0, 0.9, rate, n);
    Stereo sideSpiked = sideClean;
    for (size_t i = 500, k = 0; i < 700; i += 7, ++k)
    {
        const float v = bad[k % 3];
        if (externalSideChain)
        {
            (k % 2 == 0 ? sideSpiked.left : sideSpiked.right)[i] = v;
            (k % 2 == 0 ? sideClean.left : sideClean.right)[i] = 0.0f;
        }
        else
        {
            (k % 2 == 0 ? spiked.left : spiked.right)[i] = v;
            (k % 2 == 0 ? clean.left : clean.right)[i] = 0.0f;
        }
    }

    auto a = make();
    auto b = make();
    for (auto* c : { a.get(), b.get() })
    {
        c->prepare (rate, 256);
        configure (*c);
        c->setScExternal (externalSideChain);
    }
    run (*a, spiked, &sideSpiked, 256);
    run (*b, clean, &sideClean, 256);

    for (size_t i = 0; i < n; ++i)
    {
        ASSERT_TRUE (std::isfinite (spiked.left[i]) && std::isfinite (spiked.right[i])) << "sample " << i;
        ASSERT_EQ (spiked.left[i], clean.left[i]) << "sample " << i;
        ASSERT_EQ (spiked.right[i], clean.right[i]) << "sample " << i;
    }
    EXPECT_TRUE (std::isfinite (a->getGainReduction()));
    EXPECT_TRUE (std::isfinite (a->getMeter()));
    EXPECT_EQ (a->getGainReduction(), b->getGainReduction());
}
// Runs the signal through two circuits set up alike by configure, one held to the baseline
// encoding, the other to encoding (which the caller has checked this processor has), in calls of
// blockSize samples, and expects the same bits in every sample and the same readings. Circuit has
// limitEncoding and encodingInUse; widest is the widest encoding of its own code.
template <typename Circuit>
inline void expectEncodingsAgree (SimdEncoding encoding, SimdEncoding widest, const std::function<void (Circuit&)>& configure,
                                  const Stereo& in, const Stereo* side, int blockSize, const char* what)
{
    Circuit narrow, wide;
    narrow.limitEncoding (baselineEncoding);
    wide.limitEncoding (encoding);
    EXPECT_EQ (narrow.encodingInUse(), baselineEncoding);
    EXPECT_EQ (wide.encodingInUse(), encodingtest::expectedEncoding (encoding, widest));
    Stereo outputs[2] = { in, in };
    Circuit* circuits[2] = { &narrow, &wide };
    for (int k = 0; k < 2; ++k)
    {
        configure (*circuits[k]);
        run (*circuits[k], outputs[k], side, blockSize);
    }
    for (size_t i = 0; i < in.size(); ++i)
    {
        ASSERT_EQ (outputs[0].left[i], outputs[1].left[i]) << what << ", sample " << i;
        ASSERT_EQ (outputs[0].right[i], outputs[1].right[i]) << what << ", sample " << i;
    }
    EXPECT_EQ (narrow.getGainReduction(), wide.getGainReduction()) << what;
    EXPECT_EQ (narrow.getGainReductionB(), wide.getGainReductionB()) << what;
    EXPECT_EQ (narrow.getGainReductionC(), wide.getGainReductionC()) << what;
    EXPECT_EQ (narrow.getMeter(), wide.getMeter()) << what;
}

} // namespace circuittest
