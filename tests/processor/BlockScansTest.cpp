// The block scans of the audio path against plain loops, bit for bit, the dry history's block
// writes against sample-by-sample ones and the ring delay against a block write and read.
#include "processor/dsp/BlockLevels.h"
#include "processor/DryInputHistory.h"
#include "processor/dsp/DoubleQuad.h"
#include "processor/dsp/RingCopy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
// Finite samples of both signs, with negative zeros and equal magnitudes of opposite sign.
std::vector<float> signal (int n, unsigned seed)
{
    // The seed steps through unsigned multiplication and addition, which wrap by definition, so
    // one seed gives the same samples on each run and platform. The tests rely on this to mix n or
    // a position into the seed and get repeatable data that differs between channels.
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves a 24-bit integer, which a float holds exactly. Dividing
        // by 2^24 and subtracting 0.5 is exact too, so samples lie in [-0.5, 0.5) on a grid of
        // 2^-24.
        const float x = (float) (seed >> 8) / 16777216.0f - 0.5f;
        // The negative zero is chosen first, so at i = 31, where both conditions hold, the sample
        // is -0.0. At i = 1 the sample is the negated first one; at i = 11 it negates the -0.0 of
        // i = 10, which puts a positive zero beside a negative one.
        v[(size_t) i] = i % 7 == 3 ? -0.0f : (i % 5 == 1 && i > 0 ? -v[(size_t) i - 1] : x);
    }
    return v;
}

bool sameBits (float a, float b)
{
    // Comparing bytes tells -0.0 from 0.0, which == takes as equal, and lets a NaN match a NaN of
    // the same bits, which == never does. A scan that loses the sign of a zero therefore fails.
    return std::memcmp (&a, &b, sizeof a) == 0;
}
} // namespace

TEST (BlockLevels, ScansEqualPlainLoops)
{
    // Every tail length after the four-wide part, and a sub-block and a host block.
    for (int n : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 23, 24, 37, 512 })
    {
        // Both seeds depend on n, so each length gets data of its own, and the two channels differ
        // within a length.
        const auto left = signal (n, 1u + (unsigned) n), right = signal (n, 77u + (unsigned) n);

        // The peaks start at 0 and top at 0.125, the same floor that is handed to largest below.
        // For n = 0 the loop adds nothing, so these starting values are themselves the expected
        // results.
        float peakLeft = 0.0f, peakBoth = 0.0f, top = 0.125f;
        double sum = 0.0;
        std::vector<float> pairs ((size_t) n), expectedPairs ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            peakLeft = std::max (peakLeft, std::abs (left[(size_t) i]));
            expectedPairs[(size_t) i] = std::max (std::abs (left[(size_t) i]), std::abs (right[(size_t) i]));
            peakBoth = std::max (peakBoth, expectedPairs[(size_t) i]);
            top = std::max (top, expectedPairs[(size_t) i]);
            const double l = (double) left[(size_t) i], r = (double) right[(size_t) i];
            // The terms are added in double, one sample after another. Up to 37 samples the sum
            // needs fewer than 53 bits and is exact in any order; at 512 it can need more, so
            // there the exact comparison below also depends on the order of the additions.
            sum += (l * l + r * r) * 0.5;
        }
        auto cleanLeft = left, cleanRight = right; // finite already: cleaning leaves them as they are
        // Only the pair magnitudes are used from this call. It works on copies because it cleans
        // in place, and the scans below must read the untouched signals.
        blocklevels::cleanStereo (cleanLeft.data(), cleanRight.data(), pairs.data(), n);

        EXPECT_TRUE (sameBits (blocklevels::peakMagnitude (left.data(), n), peakLeft)) << n;
        EXPECT_TRUE (sameBits (blocklevels::peakMagnitude (left.data(), right.data(), n), peakBoth)) << n;
        const auto channels = blocklevels::channelPeaks (left.data(), right.data(), n);
        EXPECT_TRUE (sameBits (channels.left, peakLeft)) << n;
        // The right channel has no plain-loop peak here. Its reference is the one-channel scan,
        // which was checked against the loop with the left channel just above.
        EXPECT_TRUE (sameBits (channels.right, blocklevels::peakMagnitude (right.data(), n))) << n;
        // The scan is fed the loop's own pairs, not those cleanStereo wrote, so a fault in one
        // does not show up as a failure of the other.
        EXPECT_TRUE (sameBits (blocklevels::largest (expectedPairs.data(), n, 0.125f), top)) << n;
        const auto levels = blocklevels::stereoLevels (left.data(), right.data(), n);
        EXPECT_EQ (levels.sumOfMeanSquares, sum) << n;
        EXPECT_EQ (levels.peak, (double) peakBoth) << n;
        // ASSERT ends the test at the first differing sample, so one fault in a block of 512 does
        // not print hundreds of messages.
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE (sameBits (pairs[(size_t) i], expectedPairs[(size_t) i])) << n << " sample " << i;
    }
}

TEST (BlockLevels, ZeroNonFiniteKeepsEveryFiniteValue)
{
    // Nine values make two groups of four and a tail of one. Non-finite values stand at indices 1
    // and 3 in the first group, 5 in the second and 8 in the tail, so both the wide part and the
    // tail have something to replace.
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> v { 1.0f, -inf, -0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max(),
                           inf, std::numeric_limits<float>::denorm_min(), -2.5f, inf };
    // A replaced sample must be +0.0 even where it was -inf, while the -0.0 at index 2 keeps its
    // sign. The largest float and the smallest subnormal stay, so neither a magnitude limit nor
    // flushing subnormals to zero would pass.
    const std::vector<float> expected { 1.0f, 0.0f, -0.0f, 0.0f, std::numeric_limits<float>::max(),
                                        0.0f, std::numeric_limits<float>::denorm_min(), -2.5f, 0.0f };
    blocklevels::zeroNonFinite (v.data(), (int) v.size());
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_TRUE (sameBits (v[i], expected[i])) << i;
}

TEST (BlockLevels, CleanStereoEqualsItsSeparatePasses)
{
    // Non-finite samples in either channel at every tail length, and a host block.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (int n : { 0, 1, 3, 4, 5, 7, 8, 11, 24, 512 })
    {
        // The multiples of 3 alternate between the channels: left[0] becomes NaN, right[3] -inf,
        // left[6] -inf, right[9] -inf and left[12] NaN. The opposite channel at the same index
        // keeps its finite sample, which cleaning must not touch.
        auto left = signal (n, 3u + (unsigned) n), right = signal (n, 91u + (unsigned) n);
        for (int i = 0; i < n; i += 3)
            (i % 2 == 0 ? left : right)[(size_t) i] = i % 4 == 0 ? nan : -inf;
        // This puts a non-finite value in the last sample, whatever the tail length. With n = 1
        // the left sample is already NaN and the right one stays finite; with n = 0 there is no
        // last entry to write.
        if (n > 1)
            right[(size_t) n - 1] = inf;

        // The copies are taken after the bad samples are planted and before cleanStereo overwrites
        // its inputs. The pairs are then formed from cleaned values, because std::max with a NaN
        // gives a result that depends on the order of its arguments.
        auto expectedLeft = left, expectedRight = right;
        blocklevels::zeroNonFinite (expectedLeft.data(), n);
        blocklevels::zeroNonFinite (expectedRight.data(), n);
        std::vector<float> pairs ((size_t) n), expectedPairs ((size_t) n);
        for (int i = 0; i < n; ++i)
            expectedPairs[(size_t) i] = std::max (std::abs (expectedLeft[(size_t) i]), std::abs (expectedRight[(size_t) i]));

        // One call has to match three separate results: the samples zeroed in place, the larger
        // magnitude of each pair, and the peak of each channel after cleaning, so that no infinity
        // remains in a peak.
        const auto peaks = blocklevels::cleanStereo (left.data(), right.data(), pairs.data(), n);
        EXPECT_TRUE (sameBits (peaks.left, blocklevels::peakMagnitude (expectedLeft.data(), n))) << n;
        EXPECT_TRUE (sameBits (peaks.right, blocklevels::peakMagnitude (expectedRight.data(), n))) << n;
        for (int i = 0; i < n; ++i)
        {
            ASSERT_TRUE (sameBits (left[(size_t) i], expectedLeft[(size_t) i])) << n << " sample " << i;
            ASSERT_TRUE (sameBits (right[(size_t) i], expectedRight[(size_t) i])) << n << " sample " << i;
            ASSERT_TRUE (sameBits (pairs[(size_t) i], expectedPairs[(size_t) i])) << n << " sample " << i;
        }
    }
}

TEST (BlockLevels, StoredTermsGiveTheLevelsOfEveryStretch)
{
    // The block cleaned as cleanStereo cleans it; then the levels of any stretch of it, read from
    // the stored terms and pair magnitudes, equal a scan of the cleaned samples.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (int n : { 0, 1, 3, 4, 5, 7, 8, 11, 24, 512 })
    {
        // Every fifth sample is replaced, in alternating channels: left[0] is NaN, right[5] inf,
        // left[10] inf and right[15] NaN.
        auto left = signal (n, 7u + (unsigned) n), right = signal (n, 43u + (unsigned) n);
        for (int i = 0; i < n; i += 5)
            (i % 2 == 0 ? left : right)[(size_t) i] = i % 3 == 0 ? nan : inf;
        auto expectedLeft = left, expectedRight = right;
        std::vector<float> pairs ((size_t) n), expectedPairs ((size_t) n);
        std::vector<double> terms ((size_t) n);
        // cleanStereo, tested on its own above, is the reference for the samples, pairs and peaks.
        // The stored terms are checked further down, through the levels read from them.
        const auto expectedPeaks = blocklevels::cleanStereo (expectedLeft.data(), expectedRight.data(), expectedPairs.data(), n);

        const auto peaks = blocklevels::cleanStereoWithTerms (left.data(), right.data(), pairs.data(), terms.data(), n);
        EXPECT_TRUE (sameBits (peaks.left, expectedPeaks.left)) << n;
        EXPECT_TRUE (sameBits (peaks.right, expectedPeaks.right)) << n;
        for (int i = 0; i < n; ++i)
        {
            ASSERT_TRUE (sameBits (left[(size_t) i], expectedLeft[(size_t) i])) << n << " sample " << i;
            ASSERT_TRUE (sameBits (right[(size_t) i], expectedRight[(size_t) i])) << n << " sample " << i;
            ASSERT_TRUE (sameBits (pairs[(size_t) i], expectedPairs[(size_t) i])) << n << " sample " << i;
        }

        // The step is at least 1, since n / 7 is 0 for n below 7 and the loop would not advance.
        // For n = 512 the step is 73 and the starts run 0, 73, ... 511, so stretches begin at
        // positions that are not multiples of four.
        for (int start = 0; start < n; start += std::max (1, n / 7))
            for (int length : { 1, 2, 5, 8, 13, 24 })
            {
                // The stretch is cut at the block's end: from start 511 of 512, a length of 24
                // becomes 1. As start is below n, m is at least 1.
                const int m = std::min (length, n - start);
                // By now cleanStereoWithTerms has cleaned left and right in place, so this scan
                // reads the same samples the terms were made from. It must stay after that call,
                // or non-finite samples would enter the expected sum.
                const auto expected = blocklevels::stereoLevels (left.data() + start, right.data() + start, m);
                const auto levels = blocklevels::levelsFromTerms (terms.data() + start, pairs.data() + start, m);
                ASSERT_EQ (levels.sumOfMeanSquares, expected.sumOfMeanSquares) << n << " from " << start << " for " << m;
                ASSERT_EQ (levels.peak, expected.peak) << n << " from " << start << " for " << m;
            }
    }
}

TEST (BlockLevels, EightSampleCleaningEqualsTheFourSampleOne)
{
    // AVX2's form against SSE2's, bit for bit: every length around the steps of eight and four,
    // with and without terms, over non-finite samples, negative zeros, the smallest subnormal and
    // the largest finite values (whose terms overflow to infinity in both).
#if defined(KV5R_SIMD)
    if (! encodingAvailable (SimdEncoding::avx2))
        GTEST_SKIP() << "no AVX2";
#else
    // GTEST_SKIP returns from the test, so in a build without KV5R_SIMD the code below has to
    // compile but does not run.
    GTEST_SKIP() << "no AVX2 form in this build";
#endif
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float extremes[] = { std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::max(), -0.0f, nan, -inf, inf };
    for (bool withTerms : { false, true })
        for (int n = 0; n <= 41; ++n)
        {
            // The seven extremes go to even indices, alternating between the channels. As seven is
            // odd, each value changes channel from one cycle to the next: the subnormal lands in
            // left[0], then right[14], then left[28]. The odd indices keep ordinary samples
            // between them.
            auto left = signal (n, 11u + (unsigned) n), right = signal (n, 57u + (unsigned) n);
            for (int i = 0; i < n; i += 2)
                (i % 4 == 0 ? left : right)[(size_t) i] = extremes[(size_t) (i / 2) % std::size (extremes)];
            // Each form cleans its buffers in place, so each needs its own copy of the same input.
            auto wideLeft = left, wideRight = right;
            std::vector<float> pairs ((size_t) n), widePairs ((size_t) n);
            std::vector<double> terms ((size_t) n), wideTerms ((size_t) n);

            // The first argument selects the form: false for the steps of four, true for the steps
            // of eight. A null terms pointer asks for cleaning without terms.
            const auto peaks = blocklevels::cleanStereoWithTermsIn (false, left.data(), right.data(), pairs.data(),
                                                                    withTerms ? terms.data() : nullptr, n);
            const auto widePeaks = blocklevels::cleanStereoWithTermsIn (true, wideLeft.data(), wideRight.data(), widePairs.data(),
                                                                        withTerms ? wideTerms.data() : nullptr, n);
            EXPECT_TRUE (sameBits (peaks.left, widePeaks.left)) << n;
            EXPECT_TRUE (sameBits (peaks.right, widePeaks.right)) << n;
            for (int i = 0; i < n; ++i)
            {
                ASSERT_TRUE (sameBits (left[(size_t) i], wideLeft[(size_t) i])) << n << " sample " << i;
                ASSERT_TRUE (sameBits (right[(size_t) i], wideRight[(size_t) i])) << n << " sample " << i;
                ASSERT_TRUE (sameBits (pairs[(size_t) i], widePairs[(size_t) i])) << n << " sample " << i;
                // The bytes are compared, as for the floats, so that the sign of a zero counts.
                // Without terms both vectors still hold the zeros they were created with, and the
                // check passes on those.
                ASSERT_EQ (std::memcmp (&terms[(size_t) i], &wideTerms[(size_t) i], sizeof (double)), 0) << n << " sample " << i;
            }
        }
}

TEST (BlockLevels, BoundedStereoLevelsEqualsCleaningThenMeasuring)
{
    // Samples beyond the bound, at it, and not finite, in either channel at every tail length.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // The generated samples reach magnitudes up to 0.5, so a bound of 0.25 also rejects many
    // ordinary ones, besides the values planted below.
    const float bound = 0.25f;
    for (int n : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 24, 37, 512 })
    {
        auto left = signal (n, 5u + (unsigned) n), right = signal (n, 61u + (unsigned) n);
        // left[0] and right[9] become NaN, right[3] and left[6] exactly -bound, and left[12] -inf.
        // The value at the bound has to survive, the others become 0.
        for (int i = 0; i < n; i += 3)
            (i % 2 == 0 ? left : right)[(size_t) i] = i % 9 == 0 ? nan : (i % 4 == 0 ? -inf : -bound);
        if (n > 1)
            right[(size_t) n - 1] = inf;

        auto expectedLeft = left, expectedRight = right;
        double sum = 0.0, peak = 0.0;
        for (int i = 0; i < n; ++i)
        {
            float& l = expectedLeft[(size_t) i];
            float& r = expectedRight[(size_t) i];
            // The comparison is written so that a NaN fails it and becomes 0. Testing for abs (l)
            // > bound instead would let the NaN through. A sample of exactly 0.25 or -0.25 is
            // kept, and so is the sign of -0.0.
            l = std::abs (l) <= bound ? l : 0.0f;
            r = std::abs (r) <= bound ? r : 0.0f;
            sum += ((double) l * (double) l + (double) r * (double) r) * 0.5;
            peak = std::max (peak, (double) std::max (std::abs (l), std::abs (r)));
        }

        // The call both measures and cleans, so the levels are checked first and then the samples
        // it left in the buffers.
        const auto levels = blocklevels::boundedStereoLevels (left.data(), right.data(), n, bound);
        EXPECT_EQ (levels.sumOfMeanSquares, sum) << n;
        EXPECT_EQ (levels.peak, peak) << n;
        for (int i = 0; i < n; ++i)
        {
            ASSERT_TRUE (sameBits (left[(size_t) i], expectedLeft[(size_t) i])) << n << " sample " << i;
            ASSERT_TRUE (sameBits (right[(size_t) i], expectedRight[(size_t) i])) << n << " sample " << i;
        }
    }
}

TEST (BlockLevels, CleaningWithABoundEqualsAPlainLoopInEveryEncoding)
{
    // Samples beyond the bound, at it, just inside it and not finite, at every length around the
    // steps of eight and four, with and without terms; AVX2's form where the processor has it.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float bound = 0.25f;
    // Entries 0, 1 and 3 are within the bound and must be kept. std::nextafter gives the first
    // float above 0.25, so a comparison off by the smallest step fails; it and the remaining
    // entries become 0.
    const float extremes[] = { bound, -bound, std::nextafter (bound, 1.0f), -0.2499f, 1.0e30f, nan, -inf, inf };
    // The form selected by false runs in every build. The one selected by true is added only where
    // AVX2 is available, so here a processor without it shortens the test instead of skipping it.
    std::vector<bool> encodings { false };
#if defined(KV5R_SIMD)
    if (encodingAvailable (SimdEncoding::avx2))
        encodings.push_back (true);
#endif
    for (bool wide : encodings)
        for (bool withTerms : { false, true })
            for (int n = 0; n <= 41; ++n)
            {
                auto left = signal (n, 3u + (unsigned) n), right = signal (n, 41u + (unsigned) n);
                for (int i = 0; i < n; i += 2)
                    (i % 4 == 0 ? left : right)[(size_t) i] = extremes[(size_t) (i / 2) % std::size (extremes)];
                auto expectedLeft = left, expectedRight = right;
                std::vector<float> pairs ((size_t) n);
                std::vector<double> terms ((size_t) n);
                float peakLeft = 0.0f, peakRight = 0.0f;
                for (int i = 0; i < n; ++i)
                {
                    float& l = expectedLeft[(size_t) i];
                    float& r = expectedRight[(size_t) i];
                    l = std::abs (l) <= bound ? l : 0.0f;
                    r = std::abs (r) <= bound ? r : 0.0f;
                    peakLeft = std::max (peakLeft, std::abs (l));
                    peakRight = std::max (peakRight, std::abs (r));
                }

                // The bound is the last argument; the calls in the test before this one leave it
                // out. The peaks must come from the samples after the bound is applied, so 1.0e30
                // must not show in them.
                const auto peaks = blocklevels::cleanStereoWithTermsIn (wide, left.data(), right.data(), pairs.data(),
                                                                        withTerms ? terms.data() : nullptr, n, bound);
                EXPECT_TRUE (sameBits (peaks.left, peakLeft)) << wide << " " << n;
                EXPECT_TRUE (sameBits (peaks.right, peakRight)) << wide << " " << n;
                for (int i = 0; i < n; ++i)
                {
                    const float l = expectedLeft[(size_t) i], r = expectedRight[(size_t) i];
                    ASSERT_TRUE (sameBits (left[(size_t) i], l)) << wide << " " << n << " sample " << i;
                    ASSERT_TRUE (sameBits (right[(size_t) i], r)) << wide << " " << n << " sample " << i;
                    ASSERT_TRUE (sameBits (pairs[(size_t) i], std::max (std::abs (l), std::abs (r)))) << wide << " " << n << " sample " << i;
                    // Without terms the call got a null pointer and the vector still holds its
                    // initial zeros, so there is nothing to compare.
                    if (withTerms)
                    {
                        ASSERT_EQ (terms[(size_t) i], ((double) l * (double) l + (double) r * (double) r) * 0.5) << wide << " " << n;
                    }
                }
            }
}

TEST (DryInputHistory, BlockWritesWrapAsSingleWrites)
{
    // Blocks that end exactly at the ring's end, cross it, and one longer than the ring.
    DryInputHistory blocks, singles;
    blocks.prepare();
    singles.prepare();
    int written = 0;
    // 8000 + 192 ends at 8192, the ring's end. The next 100 start over at entry 0, 8100 more cross
    // the end by 8 samples, and 9000 exceed the whole ring.
    for (int n : { 8000, 192, 100, 8100, 9000, 37 })
    {
        const auto left = signal (n, (unsigned) written), right = signal (n, (unsigned) written + 5u);
        // The reference history gets the same samples one at a time, so no write of its own ever
        // has to be split at the ring's end.
        blocks.write (left.data(), right.data(), n);
        for (int i = 0; i < n; ++i)
            singles.write (left.data() + i, right.data() + i, 1);
        written += n;
        // The reads look at the last 64 samples written, moved back by the delay. The farthest is
        // 4096 + 64 = 4160 samples back, within what the first block of 8000 already filled. After
        // the block of 37 the window also spans the join with the block before it.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 64; ++i)
                for (int delay : { 0, 5, 4096 })
                    ASSERT_TRUE (sameBits (blocks.delayed (channel, 64, i, delay), singles.delayed (channel, 64, i, delay)))
                        << "after " << written << " channel " << channel << " sample " << i << " delay " << delay;
    }
}

TEST (DryInputHistory, WritesKeepNothingTheSlotsTakeAsSilence)
{
    // Samples that are not finite or beyond the slots' input bound go in as 0, the others as
    // they are, in blocks that wrap and one longer than the ring; a cleaned block goes in as it is.
    const float inf = std::numeric_limits<float>::infinity();
    const float unusable[] = { std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1.0e30f, -1000.5f };
    DryInputHistory history;
    history.prepare();
    for (int n : { 100, 8150, 9000 })
    {
        auto left = signal (n, (unsigned) n), right = signal (n, (unsigned) n + 3u);
        auto expectedLeft = left, expectedRight = right;
        // The bad samples sit at left[1] and right[0], then left[8] and right[7], and so on, so
        // they never share an index and the finite sample in the other channel must stay. Steps of
        // 7 through a list of 5 bring up each unusable value in turn.
        for (int i = 1; i < n; i += 7)
        {
            left[(size_t) i] = unusable[(size_t) i % std::size (unusable)];
            right[(size_t) i - 1] = unusable[(size_t) (i + 2) % std::size (unusable)];
            expectedLeft[(size_t) i] = 0.0f;
            expectedRight[(size_t) i - 1] = 0.0f;
        }
        // The loop above starts at 1 and so leaves left[0] free for this. 1000 must be stored as
        // it is, while -1000.5 in the list becomes 0.
        left[0] = expectedLeft[0] = 1000.0f; // the bound itself is audio
        history.write (left.data(), right.data(), n);
        // A block longer than the ring leaves only its last DryInputHistory::size samples to read,
        // so the check starts there. A shorter block is checked from its first sample.
        for (int i = std::max (0, n - DryInputHistory::size); i < n; ++i)
        {
            ASSERT_TRUE (sameBits (history.delayed (0, n, i, 0), expectedLeft[(size_t) i])) << n << " sample " << i;
            ASSERT_TRUE (sameBits (history.delayed (1, n, i, 0), expectedRight[(size_t) i])) << n << " sample " << i;
        }
    }

    // These samples are finite and within ±0.5, as writeCleaned expects its input to be cleaned
    // already. They include negative zeros, whose sign must survive.
    const auto cleaned = signal (64, 9u);
    history.writeCleaned (cleaned.data(), cleaned.data(), 64);
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE (sameBits (history.delayed (1, 64, i, 0), cleaned[(size_t) i])) << i;
}

TEST (RingCopy, DelayInPlaceEqualsABlockWriteThenARead)
{
    // Delays shorter than a group of four, than the block and longer, at every tail length, with
    // both stretches reaching the ring's ends.
    constexpr int size = 64;
    // With at = d the delayed stretch starts at entry 0; with at = size - n the written stretch
    // ends at the last entry.
    for (int d : { 1, 2, 3, 4, 5, 17, 40 })
        for (int n : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 23, 24 })
            for (int at : { d, size - n })
            {
                // delayInPlace is not given the ring's size and so cannot wrap: the stretch read,
                // from at - d, and the stretch written, up to at + n, must both lie inside the
                // ring. The tightest case is d = 40 with n = 24, where the write ends exactly at
                // 64.
                if (at < d || at + n > size || n > size - d)
                    continue;
                auto ring = signal (size, (unsigned) (d * 31 + n)), expectedRing = ring;
                auto data = signal (n, (unsigned) (at + 7)), expected = data;
                // Writing the whole block before reading defines the result when the delay is
                // shorter than the block. With d = 1 and n = 4, the output is the old entry before
                // at, followed by the first three input samples.
                ringcopy::write (expectedRing.data(), size, at, expected.data(), n);
                ringcopy::read (expectedRing.data(), size, (at - d + size) % size, expected.data(), n);

                ringcopy::delayInPlace (ring.data(), at, d, data.data(), n);
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (sameBits (data[(size_t) i], expected[(size_t) i])) << d << " " << n << " " << at << " sample " << i;
                // The whole ring is compared, not just the n entries written, so a group that
                // stores past the end of the block is caught.
                for (int i = 0; i < size; ++i)
                    ASSERT_TRUE (sameBits (ring[(size_t) i], expectedRing[(size_t) i])) << d << " " << n << " " << at << " entry " << i;
            }
}

TEST (RingCopy, TwoDelaysInOnePassEqualOneSampleAtATime)
{
    // Two rings of different sizes: the delays from 1 (inside a group of four or eight) to the
    // largest allowed, blocks from 0 to longer than the smaller ring, at positions that put each
    // wrap of the four positions in the middle of a block, in SSE2's form and (where the processor
    // has it) AVX2's. Not finite samples go into the second ring as 0.
    constexpr int sizeA = 64, sizeB = 32;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
#if defined(KV5R_SIMD)
    const bool wideTestable = encodingAvailable (SimdEncoding::avx2);
#else
    const bool wideTestable = false;
#endif
    for (bool wide : { false, true })
        for (int dA : { 1, 3, 4, 5, 7, 8, 29, sizeA - 8, sizeA - 4 })
            for (int dB : { 1, 2, 7, 9, sizeB - 8, sizeB - 4 })
                for (int n : { 0, 1, 3, 4, 7, 8, 13, 17, 40, 100 })
                    for (int atA : { 0, 5, sizeA - 6 })
                        for (int atB : { 0, 3, sizeB - 2 })
                        {
                            // A group of eight written at w fills w to w + 7, and a delay d reads
                            // from w + size - d. That clears the group only if d is at most size -
                            // 8: with a ring of 32 and d = 28 the read would start at w + 4, on
                            // entries already replaced. The form with groups of four may go up to
                            // size - 4.
                            if (wide && (! wideTestable || dA > sizeA - 8 || dB > sizeB - 8))
                                continue;
                            auto a = signal (sizeA, (unsigned) (dA * 13 + atA)), b = signal (sizeB, (unsigned) (dB * 7 + atB));
                            auto data = signal (n, (unsigned) (n + 5));
                            // NaN goes in at 2 and 20, inf at 11 and 29, so blocks of 3 samples or
                            // more carry a non-finite one.
                            for (int i = 2; i < n; i += 9)
                                data[(size_t) i] = i % 2 ? inf : nan;
                            auto expectedA = a, expectedB = b, expected = data;
                            // The reference writes and then reads ring a, then does the same with
                            // ring b, for each sample. With dA = 3 and dB = 2, input 0 enters b at
                            // step 3 and leaves at step 5. The order matters: a delay of 1 must
                            // find the sample of the step before.
                            for (int i = 0; i < n; ++i)
                            {
                                const int wa = (atA + i) % sizeA, wb = (atB + i) % sizeB;
                                // Ring a keeps the sample as it came, NaN included. The
                                // replacement by 0 happens between the rings, so b and the output
                                // stay finite.
                                expectedA[(size_t) wa] = expected[(size_t) i];
                                const float y = expectedA[(size_t) ((wa - dA + sizeA) % sizeA)];
                                expectedB[(size_t) wb] = std::isfinite (y) ? y : 0.0f;
                                expected[(size_t) i] = expectedB[(size_t) ((wb - dB + sizeB) % sizeB)];
                            }

#if defined(KV5R_SIMD)
                            // Without KV5R_SIMD the condition and the AVX2 call drop out and the
                            // plain call stands alone; wide runs were already skipped above, as
                            // wideTestable is false there.
                            if (wide)
                                ringcopy::delayTwiceInPlaceAvx2<true> (a.data(), sizeA, atA, dA, b.data(), sizeB, atB, dB, data.data(), n);
                            else
#endif
                                ringcopy::delayTwiceInPlace<true> (a.data(), sizeA, atA, dA, b.data(), sizeB, atB, dB, data.data(), n);
                            // The assertions stream this only when they fail, so the message is
                            // not built for each passing sample of these nested loops.
                            const auto where = [&] {
                                return testing::Message() << (wide ? "wide " : "") << dA << " " << dB << " " << n << " " << atA << " " << atB;
                            };
                            for (int i = 0; i < n; ++i)
                                ASSERT_TRUE (sameBits (data[(size_t) i], expected[(size_t) i])) << where() << " sample " << i;
                            // Both rings are compared in full after the output, since a wrong
                            // entry might not be read within this block and would surface only in
                            // a later one.
                            for (int i = 0; i < sizeA; ++i)
                                ASSERT_TRUE (sameBits (a[(size_t) i], expectedA[(size_t) i])) << where() << " entry a " << i;
                            for (int i = 0; i < sizeB; ++i)
                                ASSERT_TRUE (sameBits (b[(size_t) i], expectedB[(size_t) i])) << where() << " entry b " << i;
                        }
}
