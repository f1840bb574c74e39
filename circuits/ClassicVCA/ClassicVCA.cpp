/*
 * Compresses stereo audio in place, applying one gain to both channels. A filtered key, taken from
 * the input or the side chain, gives a running mean square; its level above the threshold becomes
 * a smoothed reduction in dB and then a linear gain. The gained signal runs through the wet filter
 * and a DC blocker and is mixed with a dry copy delayed by the reported latency. Preparing works
 * out every coefficient that depends on the rate and then clears the signal state, while
 * processing loads that state into locals, works in short stretches and writes it back at the end
 * of the block.
 */
#include "ClassicVCA.h"

#include "ClassicVcaRatio.h"
#include "processor/dsp/DoublePair.h"
#include "processor/dsp/DspMath.h"
#include "processor/dsp/FastExpLog.h"
#include "processor/dsp/OnePolePair.h"
#include "processor/dsp/PairGuards.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// At 48 kHz this spans 1680 samples, a pole of about 0.9994, so it dominates the timing of the
// compression.
constexpr double rmsTime = 0.035;     // s, RMS averaging
// Under one sample at 48 kHz: the pole is about 0.353, so a target stepping from 0 to 10 dB gives
// 6.47 dB, then 8.75 dB.
constexpr double grTime = 0.00002;    // s, reduction smoothing
constexpr double minimumGain = 0.001; // -60 dB floor of the VCA
constexpr double detectorHighPassHz = 20.0;
constexpr double lowPassLimitHz = 19000.0; // the detector low-pass acts below this
constexpr double maxScHighPassHz = 2000.0;
constexpr double oversamplerCutoff = 0.145;
constexpr double dcCornerFactor = 31.4; // DC blocker coefficient is 1 - 31.4/rate
constexpr int stageChunk = 32;          // samples per stage-by-stage stretch
// The wet filter is handed a whole stretch in one call, so a stretch must not exceed its largest
// block.
static_assert (stageChunk <= ClassicVcaWetFilter::maxBlock);

constexpr double maxFloat = 3.4028234663852886e38;

// The two channels' emphasis chains (designed alike) side by side, as EmphasisChain::process.
struct EmphasisPair
{
    OnePolePair stages[EmphasisChain::numStages];
    DoublePair gains[EmphasisChain::numStages];
    DoublePair outputScale;

    // The initialiser names five stages one by one, so a change of EmphasisChain::numStages has to
    // be matched here.
    EmphasisPair (const EmphasisChain& left, const EmphasisChain& right) noexcept
        : stages { { left.stages[0], right.stages[0] },
                   { left.stages[1], right.stages[1] },
                   { left.stages[2], right.stages[2] },
                   { left.stages[3], right.stages[3] },
                   { left.stages[4], right.stages[4] } }
        , outputScale (DoublePair::lanes (left.outputScale, right.outputScale))
    {
        for (int k = 0; k < EmphasisChain::numStages; ++k)
            gains[k] = DoublePair::lanes (left.gains[(size_t) k], right.gains[(size_t) k]);
    }

    // The stages run in series: each filters the sum left by the one before and adds its weighted
    // result, and the output scale comes last.
    DoublePair process (DoublePair x) noexcept
    {
        DoublePair y = x;
        for (int k = 0; k < EmphasisChain::numStages - 1; ++k)
            y = y + gains[k] * stages[k].process (y);
        constexpr int last = EmphasisChain::numStages - 1;
        return (y + gains[last] * stages[last].process (y)) * outputScale;
    }

    // Only the filters go back, because processing leaves the gains and the output scale
    // unchanged.
    void store (EmphasisChain& left, EmphasisChain& right) const noexcept
    {
        for (int k = 0; k < EmphasisChain::numStages; ++k)
            stages[k].store (left.stages[(size_t) k], right.stages[(size_t) k]);
    }
};
} // namespace

ClassicVCA::ClassicVCA()
{
    needle.setShape (classicvca::needleShape);
    prepare (sampleRate, 0);
}

void ClassicVCA::prepare (double newSampleRate, int)
{
    sampleRate = usableSampleRate (newSampleRate, 8000.0);

    rmsCoef = std::exp (-1.0 / (sampleRate * rmsTime));
    grCoef = std::exp (-1.0 / (sampleRate * grTime));

    // Both channels get the same design, which is why the left oversampler alone can serve for the
    // wet filter and the latency.
    for (auto* os : { &oversamplerL, &oversamplerR })
    {
        os->setCutoff (oversamplerCutoff);
        os->prepare (sampleRate);
    }
    wetFilter.design (oversamplerL);

    // At 48 kHz the pole is 1 - 31.4/48000, about 0.99935; the floor of 0 keeps it from going
    // negative at very low rates.
    dcCoef = std::max (0.0, 1.0 - dcCornerFactor / sampleRate);
    emphasisL.reset();
    emphasisR.reset();
    updateSideChain();
    needle.sampleRate = sampleRate;
    reset();
}

// Clears the signal history and the meter but keeps settings and coefficients, so it can be called
// without preparing again.
void ClassicVCA::reset()
{
    dryRing.fill (0.0);
    dryPosition = 0;

    meanSquare = 0.0;
    gainReduction = 0.0;
    needle.reset();
    meterValue = 0.0;
    oversamplerL.reset();
    oversamplerR.reset();
    wetFilter.reset();
    dcL.reset();
    dcR.reset();
    highPassL.reset();
    highPassR.reset();
    lowPassL.reset();
    lowPassR.reset();
    emphasisL.reset();
    emphasisR.reset();
}

void ClassicVCA::updateSideChain() noexcept
{
    // The high-pass setting drives the emphasis instead of moving a cutoff: 200 Hz gives 0.5 ·
    // log10(10) = 0.5 and the 2000 Hz maximum gives 1. At 25 Hz and below the amount is 0.
    emphasisAmount = scHighPassHz > 25.0 ? 0.5 * std::log10 (scHighPassHz / 20.0) : 0.0;

    for (auto* chain : { &emphasisL, &emphasisR })
        designEmphasisChain (*chain, classicvca::emphasisBandsHz, classicvca::emphasisStageDb,
                             classicvca::emphasisLastStageExtraDb, classicvca::emphasisOutputDb,
                             emphasisAmount, sampleRate);

    // The detector's own high-pass stays at 20 Hz whatever the user's high-pass setting is.
    for (auto* hp : { &highPassL, &highPassR })
    {
        hp->setCutoff (detectorHighPassHz, sampleRate);
        hp->highPass = true;
    }

    // The setting is stored unclamped, so it is limited here before it reaches the filter design.
    const double lowPassHz = std::clamp (scLowPassHz, 1.0, lowPassLimitHz);
    for (auto* lp : { &lowPassL, &lowPassR })
    {
        lp->setCutoff (lowPassHz, sampleRate);
        lp->highPass = false;
    }
}

void ClassicVCA::process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples)
{
    if (left == nullptr || right == nullptr || numSamples <= 0)
        return;

    // The dry path: the guarded inputs on a ring, read back the latency later. The ring holds
    // a stretch more than the latency, so a stretch's inputs all go in before any is read.
    const int latency = std::min (getLatency(), dryRingSize - stageChunk);
    // Both side channels are needed; with either one null the input keys itself.
    const bool useSideChain = scExternal && sideLeft != nullptr && sideRight != nullptr;
    const bool useLowPass = scLowPassHz < lowPassLimitHz;
    // The two chains are designed from the same values, so the left one's flag speaks for both.
    const bool useEmphasis = emphasisL.active;
    const double s = slope();

    // Both channels side by side: each lane does what that channel's own filter would.
    OnePolePair highPass (highPassL, highPassR), lowPass (lowPassL, lowPassR);
    EmphasisPair emphasis (emphasisL, emphasisR);
    DoublePair dcIn = DoublePair::lanes (dcL.in, dcR.in), dcOut = DoublePair::lanes (dcL.out, dcR.out);
    const DoublePair gainIn (inputGain), dcPole (dcCoef), makeupPair (makeup), mixPair (mix);
    double ms = meanSquare, reduction = gainReduction; // kept in registers, stored at the end
    const double rmsPole = rmsCoef, rmsWeight = 1.0 - rmsCoef, grPole = grCoef, grWeight = 1.0 - grCoef;

    // Each stretch runs in stages: the detector, the decibels of its mean squares two at a
    // time, the reduction, its gains two at a time, then the audio path.
    for (int start = 0; start < numSamples; start += stageChunk)
    {
        const int count = std::min (stageChunk, numSamples - start);
        float* const outL = left + start;
        float* const outR = right + start;
        // This buffer is reused in turn for mean squares, dB above the threshold and linear gains.
        // The spare place lets the loops that take two samples at a time run over an odd count.
        alignas (16) double levels[stageChunk + 1];
        alignas (16) double reductions[stageChunk + 1];
        alignas (16) double scaled[2 * stageChunk]; // the input times its gain, then the wet path
        alignas (16) double keys[2 * stageChunk];
        // Adding the ring size keeps the index from going negative before the mask wraps it.
        const int dryRead = dryPosition - latency + dryRingSize;

        for (int n = 0; n < count; ++n)
        {
            // The dry copy is stored before the input gain, so neither that gain nor the makeup
            // changes the dry signal. A sample that is not finite becomes 0 here, before it can
            // lodge in the filters or the mean square.
            const DoublePair raw = laneFiniteOrZero (DoublePair::lanes ((double) outL[n], (double) outR[n]));
            raw.store (dryRing.data() + 2 * ((dryPosition + n) & dryMask));
            const DoublePair x = raw * gainIn;
            const DoublePair d = useSideChain
                                     ? laneFiniteOrZero (DoublePair::lanes ((double) sideLeft[start + n], (double) sideRight[start + n]))
                                     : x;
            x.store (scaled + 2 * n);

            DoublePair g = highPass.process (d);
            if (useLowPass)
                g = lowPass.process (g);
            // Kept for listening, after the high-pass and low-pass but before the emphasis.
            g.store (keys + 2 * n);

            const DoublePair e = useEmphasis ? emphasis.process (g) : g;
            // The larger of the two squares drives the shared detector, so the stereo image does
            // not shift under compression.
            const double louder = largerLane (e * e);
            ms = rmsWeight * louder + rmsPole * ms;
            // The floor keeps silence out of the logarithm; the running mean square itself is not
            // floored.
            levels[n] = std::max (1e-30, ms);
        }
        // With an odd count the last pair reads this place, so it needs a value the logarithm can
        // take.
        levels[count] = 1.0;

        // Halved because the levels are squares: a mean square of 0.01 is -40 dB as a gain but -20
        // dB as a level. The threshold is then taken off.
        for (int n = 0; n < count; n += 2)
            (DoublePair (0.5) * fastGainToDb (DoublePair::load (levels + n)) - DoublePair (threshold)).store (levels + n);

        for (int n = 0; n < count; ++n)
        {
            const double over = levels[n];
            const double target = over > 0.0 ? s * over : 0.0;
            reduction = std::max (0.0, grWeight * target + grPole * reduction);
            reductions[n] = -reduction;
        }
        reductions[count] = 0.0;

        for (int n = 0; n < count; n += 2)
            fastDbToGain (DoublePair::load (reductions + n)).store (levels + n);

        // The wet path's inputs of the whole stretch, then its filter over them at once.
        for (int n = 0; n < count; ++n)
        {
            // With no reduction the gain is exactly 1, not whatever the fast conversion gives for
            // 0 dB.
            const double gain = reductions[n] < 0.0 ? std::clamp (levels[n], minimumGain, 1.0) : 1.0;
            (DoublePair (gain) * DoublePair::load (scaled + 2 * n)).store (scaled + 2 * n);
        }
        wetFilter.process (scaled, scaled, count);

        for (int n = 0; n < count; ++n)
        {
            const DoublePair y = DoublePair::load (scaled + 2 * n);
            // The DC blocker: the difference from the previous input plus the pole times the
            // previous output, so a constant offset decays to 0.
            const DoublePair z = y - dcIn + dcPole * dcOut;
            dcIn = y;
            dcOut = z;

            DoublePair o;
            if (scListen)
            {
                // Listening replaces only the output; the detector, the wet filter and the DC
                // blocker keep running, so their state stays current.
                o = DoublePair::load (keys + 2 * n);
            }
            else
            {
                const DoublePair dry = DoublePair::load (dryRing.data() + 2 * ((dryRead + n) & dryMask));
                // A mix of 0 gives the delayed input alone, and 1 gives the wet signal with its
                // makeup.
                o = dry + (makeupPair * z - dry) * mixPair;
            }
            // As toOutputSample: not finite gives 0, beyond the float range its end.
            laneClamp (laneFiniteOrZero (o), -maxFloat, maxFloat).storeFloats (outL[n], outR[n]);
        }
        dryPosition = (dryPosition + count) & dryMask;
    }

    meanSquare = ms;
    gainReduction = reduction;
    highPass.store (highPassL, highPassR);
    lowPass.store (lowPassL, lowPassR);
    emphasis.store (emphasisL, emphasisR);
    dcL.in = dcIn.low();
    dcR.in = dcIn.high();
    dcL.out = dcOut.low();
    dcR.out = dcOut.high();

    // The needle moves once per block, towards the reduction at the block's last sample, given as
    // negative dB.
    meterValue = needle.process (-gainReduction, numSamples);
}

// The share of the overshoot that is removed: 0 at ratio 1, 0.75 at ratio 4. From 1000 up the
// ratio counts as infinite, and the output holds at the threshold.
double ClassicVCA::slope() const noexcept
{
    return ratio >= 1000.0 ? 1.0 : 1.0 - 1.0 / ratio;
}

void ClassicVCA::setMix (double wetShare)
{
    if (std::isfinite (wetShare))
        mix = std::clamp (wetShare, 0.0, 1.0);
}

void ClassicVCA::setRatio (double knobValue)
{
    // The knob value is compared, not the ratio, so a repeated setting skips the conversion.
    if (! std::isfinite (knobValue) || knobValue == ratioKnob)
        return;
    ratioKnob = knobValue;
    ratio = std::max (ratioFromKnob (knobValue), 1.0);
}

void ClassicVCA::setScHighPass (double hz)
{
    if (! std::isfinite (hz))
        return;
    // Clamped before the comparison, so moving between two values above the maximum does not
    // redesign the filters.
    hz = std::clamp (hz, 0.0, maxScHighPassHz);
    if (hz == scHighPassHz)
        return;
    scHighPassHz = hz;
    updateSideChain();
}

void ClassicVCA::setScLowPass (double hz)
{
    if (! std::isfinite (hz) || hz == scLowPassHz)
        return;
    scLowPassHz = hz;
    updateSideChain();
}

// A hard knee with the detector's slope: at ratio 4 and a threshold of -30 dB, an input of -10 dB
// is 20 dB over, loses 15 dB and comes out at -25 dB.
double ClassicVCA::staticCurve (double inputDb) const
{
    if (inputDb <= threshold)
        return inputDb;
    return inputDb - slope() * (inputDb - threshold);
}

double ClassicVCA::getGainReduction() const { return -gainReduction; }
CircuitTraits ClassicVCA::getTraits() const { return circuitTraitsFor (circuitClassicVCA); }
int ClassicVCA::getLatency() const { return oversamplerL.getLatency(); }
