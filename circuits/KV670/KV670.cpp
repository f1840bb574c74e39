#include "KV670.h"

#include "KV670Tables.h"
#include "processor/dsp/DspMath.h"
#include "processor/dsp/FastExpLog.h"

#include <algorithm>
#include <cmath>

namespace
{
using brovane::pi;

// Non-finite samples count as 0.
using brovane::finiteOrZero;

// Treble pole: above 60 kHz a plain roll-off near 36 kHz; below it the pole that gives the
// magnitude of a one-pole (pole exp(-3π/4)) at π/4 at 12 kHz, so the top end sounds alike
// at 44.1 and 48 kHz.
double treblePole (double sampleRate) noexcept
{
    if (sampleRate >= 60000.0)
        return std::exp (-2.0 * pi * std::min (0.45 * sampleRate, 36000.0) / sampleRate);

    const double q = std::exp (-3.0 * pi / 4.0);
    const double g2 = (1.0 - q) * (1.0 - q) / (1.0 - 2.0 * q * std::cos (pi / 4.0) + q * q);
    const double w = 2.0 * pi * 12000.0 / sampleRate;
    const double u = 1.0 - g2;
    const double v = 1.0 - g2 * std::cos (w);
    const double o = std::sqrt (std::max (0.0, 4.0 * v * v - 4.0 * u * u));
    double p = (2.0 * v - o) / (2.0 * u);
    if (! (p > 0.0 && p < 1.0))
        p = (2.0 * v + o) / (2.0 * u);
    return std::min (std::max (p, 0.0), 0.999999);
}

double smoothingPole (double ms, double sampleRate) noexcept
{
    return std::exp (-1000.0 / (sampleRate * ms));
}

void setLowPass (OnePoleFilter& f, double hz, double sampleRate) noexcept
{
    f.setCutoff (hz, sampleRate);
    f.highPass = false;
}

void setHighPass (OnePoleFilter& f, double hz, double sampleRate) noexcept
{
    f.setCutoff (hz, sampleRate);
    f.highPass = true;
}

// Odd polynomial of the tube stage; unity slope of 0.66666669 at the origin.
double tubePolynomial (double v) noexcept
{
    const double v2 = v * v;
    return v * (0.66666669 + v2 * (0.09876344 + v2 * (0.02637503 + v2 * (0.00806981 + v2 * 0.00386426))));
}

bool isLinked (int stereoMode) noexcept
{
    return stereoMode == KV670::linkedLR || stereoMode == KV670::linkedMS;
}
} // namespace

KV670::KV670()
{
    oversampler.setCutoff (0.145);
    dryLeft.setDelay (Oversampler4x::shortLatency);
    dryRight.setDelay (Oversampler4x::shortLatency);
    updateCoefficients();
}

void KV670::prepare (double newSampleRate, int)
{
    sampleRate = usableSampleRate (newSampleRate);
    oversampler.setCutoff (0.145);
    oversampler.prepare (sampleRate);
    updateCoefficients();
    reset();
}

void KV670::updateCoefficients() noexcept
{
    const double sr = sampleRate;
    for (auto* ch : { &channelA, &channelB })
    {
        setHighPass (ch->scHighPass23, 23.0, sr);
        setLowPass (ch->presence1, 45.0, sr);
        setLowPass (ch->presence2, 45.0, sr);
        setLowPass (ch->low1, 9.9, sr);
        setLowPass (ch->low2, 9.9, sr);
        setLowPass (ch->low3, 9.9, sr);
        setHighPass (ch->lowHighPass, 5.0, sr);
        setLowPass (ch->lowShelf, 50.0, sr);
        ch->treble.a = treblePole (sr);
        ch->treble.highPass = false;
        setLowPass (ch->meanSquare, 70.0, sr);
    }
    updateSideChainHighPass();

    dcCoefficient = 1.0 - 31.4 / sr;
    lowHoldDecay = std::exp (-1000.0 / (200.0 * sr));
    holdC312 = smoothingPole (312.0, sr);
    holdC2140 = smoothingPole (2140.0, sr);
    holdC3410 = smoothingPole (3410.0, sr);
    holdC800 = smoothingPole (800.0, sr);
    holdC1300 = smoothingPole (1300.0, sr);
    holdC5500 = smoothingPole (5500.0, sr);
    holdC5000 = smoothingPole (5000.0, sr);
    holdC14000 = smoothingPole (14000.0, sr);

    needle.sampleRate = sr;
    needle.setShape (kv670tables::needleShape);
}

void KV670::updateSideChainHighPass() noexcept
{
    for (auto* ch : { &channelA, &channelB })
    {
        setHighPass (ch->scHighPass1, scHighPassHz, sampleRate);
        setHighPass (ch->scHighPass2, scHighPassHz, sampleRate);
    }
}

int KV670::dryDelay() const noexcept
{
    return std::clamp (oversampler.getLatency(), 0, ShortDelayLine::maxDelay);
}

void KV670::reset()
{
    for (auto* line : { &dryLeft, &dryRight })
    {
        line->clear();
        line->setDelay (dryDelay());
    }

    oversampler.reset();
    for (auto* ch : { &channelA, &channelB })
    {
        ch->dcState = ch->dcPrevious = 0.0;
        for (auto* f : { &ch->scHighPass1, &ch->scHighPass2, &ch->scHighPass23, &ch->presence1, &ch->presence2,
                         &ch->low1, &ch->low2, &ch->low3, &ch->lowHighPass, &ch->lowShelf, &ch->treble,
                         &ch->meanSquare })
            f->reset();
        ch->lowHold = 0.0;
        ch->envelope = KV670Envelope {};
        ch->hold1 = ch->hold2 = ch->hold3 = 0.0;
        ch->gain = 1.0;
    }

    needle.reset();
    grAverage = grA = grB = 0.0;
    meterValue = 0.0;
}

void KV670::setMix (double wetShare)
{
    if (std::isfinite (wetShare))
        mix = std::clamp (wetShare, 0.0, 1.0);
}

void KV670::setDcThreshold (double knobPosition)
{
    if (! std::isfinite (knobPosition))
        return;
    dcThreshold = std::clamp (knobPosition, 0.0, 1.0);
    trimA = kv670TrimAt (dcThreshold);
}

void KV670::setDcThresholdB (double knobPosition)
{
    if (! std::isfinite (knobPosition))
        return;
    dcThresholdB = std::clamp (knobPosition, 0.0, 1.0);
    trimB = kv670TrimAt (dcThresholdB);
}

void KV670::setModeValue (double value)
{
    if (std::isfinite (value))
        modeValue = std::clamp (value, 0.0, 3.0);
}

void KV670::setScHighPass (double hz)
{
    if (! std::isfinite (hz))
        return;
    const double v = std::min (500.0, hz);
    if (v == scHighPassHz)
        return;
    scHighPassHz = v;
    updateSideChainHighPass();
}

double KV670::staticCurve (double inputDb) const
{
    return inputDb + kv670StaticCurve (std::pow (10.0, inputDb / 20.0), threshold + trimA.offsetDb, trimA.kneeDb, trimA.scale);
}

void KV670::setTimeConstant (int oneToSix)
{
    timeConstant = std::clamp (oneToSix, 1, 6);
}
void KV670::setTimeConstantB (int oneToSix)
{
    timeConstantB = std::clamp (oneToSix, 1, 6);
}
void KV670::setStereoMode (int choiceIndex)
{
    stereoMode = std::clamp (choiceIndex, 0, 3);
}

void KV670::setThresholdB (double dB)
{
    if (std::isfinite (dB))
        thresholdB = dB;
}

void KV670::setMakeupB (double dB)
{
    if (std::isfinite (dB))
        makeupB = dbToGain (dB);
}

void KV670::setCtrlLink (bool on)
{
    ctrlLink = on;
}

CircuitTraits KV670::getTraits() const
{
    return circuitTraitsFor (circuitKV670);
}

int KV670::getLatency() const
{
    return oversampler.getLatency();
}

void KV670::shapeTube (const Channel& channel, double* s) const noexcept
{
    const double r = 1.0 - channel.gain;
    const double m = modeValue;
    if (m < 0.01)
        return;

    // Odd-order distortion grows with the reduction and the character amount; the even term
    // grows with the reduction up to r = 0.1. Small signals pass at unity gain.
    const double drive = 0.5 + 0.5 * m;
    const double rr = std::max (1e-6, r);
    const double k = 1.0 + 6.5 * rr * rr;
    const double even = 0.0075 * std::min (1.0, r / 0.1);
    const double inputScale = 0.47 * k * drive;
    const double outputScale = 1.0 / (0.3133333443 * k * drive);
    for (int i = 0; i < Oversampler4x::factor; ++i)
    {
        const double v = std::clamp (inputScale * s[i], -4.0, 4.0);
        const double y = (even * std::abs (v) * v * v + tubePolynomial (v)) * outputScale;
        s[i] = std::clamp (y, -8.0, 8.0);
    }
}

void KV670::tubeStages (double xA, double xB, double& yA, double& yB) noexcept
{
    double sA[Oversampler4x::factor], sB[Oversampler4x::factor];
    oversampler.upsample (channelA.gain * xA, channelB.gain * xB, sA, sB);
    shapeTube (channelA, sA);
    shapeTube (channelB, sB);
    oversampler.downsample (sA, sB, yA, yB);
    yA = std::clamp (yA, -10.0, 10.0);
    yB = std::clamp (yB, -10.0, 10.0);
}

double KV670::bloomAndTone (Channel& channel, double y, double characterWeight) noexcept
{
    const double m = modeValue;
    const bool coloured = m >= 0.01;
    const double r = std::max (0.0, 1.0 - channel.gain);

    double z = dcCoefficient * channel.dcState + (y - channel.dcPrevious);
    channel.dcState = z;
    channel.dcPrevious = y;

    if (coloured)
        z += 0.0033 * m * std::sqrt (r) * z * z / std::max (1e-4, channel.envelope.linear);

    // Presence: the filters run whatever the character amount, so switching it is seamless.
    const double p1 = channel.presence1.process (z);
    const double p2 = channel.presence2.process (p1);
    if (coloured)
        z += 0.4 * m * characterWeight * r * std::sqrt (r) * std::abs (p1) - 0.3 * m * characterWeight * std::min (1.0, 4.0 * r * r) * p2 * z;

    // Low-frequency bloom.
    const double l = channel.low3.process (channel.low2.process (channel.low1.process (z)));
    if (std::abs (l) > channel.lowHold)
        channel.lowHold = std::abs (l);
    else
        channel.lowHold *= lowHoldDecay;
    const double bloom = channel.lowHighPass.process (l * l / std::max (1e-5, channel.lowHold));
    if (coloured)
        z += 2.9 * m * bloom;

    z -= 0.2056717652757185 * channel.lowShelf.process (z); // -2 dB below about 50 Hz
    return channel.treble.process (z);
}

double KV670::holdReduction (Channel& ch, int n, double grDb) const noexcept
{
    if (n < 5)
        return grDb;

    const double x = -grDb;
    double h;
    if (n == 5)
    {
        // Holds about two thirds of a recent peak reduction and lets it go over seconds.
        ch.hold1 = holdC312 * (ch.hold1 - ch.hold2) + ch.hold2;
        ch.hold1 = std::max (ch.hold1, x);
        if (0.641 * ch.hold1 > ch.hold2)
            ch.hold2 = (1.0 - holdC2140) * 0.641 * ch.hold1 + holdC2140 * ch.hold2;
        else
            ch.hold2 = holdC3410 * ch.hold2;
        h = ch.hold1;
    }
    else
    {
        // A slow average split into a medium and a very slow part.
        ch.hold3 = (1.0 - holdC800) * x + holdC800 * ch.hold3;
        const double t1 = 0.55 * ch.hold3;
        if (t1 > ch.hold1)
            ch.hold1 = (1.0 - holdC1300) * t1 + holdC1300 * ch.hold1;
        else
            ch.hold1 = (1.0 - holdC5500) * t1 + holdC5500 * ch.hold1;
        const double t2 = 0.45 * ch.hold3;
        if (t2 > ch.hold2)
            ch.hold2 = (1.0 - holdC5000) * t2 + holdC5000 * ch.hold2;
        else
            ch.hold2 = (1.0 - holdC14000) * t2 + holdC14000 * ch.hold2;
        h = std::max (ch.hold1, ch.hold2);
    }
    return -std::max (h, x);
}

void KV670::process (float* left, float* right, const float* sideLeft, const float* sideRight, int numSamples)
{
    if (left == nullptr || right == nullptr || numSamples <= 0)
        return;

    dryLeft.setDelay (dryDelay());
    dryRight.setDelay (dryDelay());

    using kv670tables::timeConstants;
    const int nA = timeConstant;
    const int nB = ctrlLink ? timeConstant : timeConstantB;
    const bool linked = isLinked (stereoMode);
    const bool midSide = stereoMode >= dualMS;

    // Linked sides with different time constants share one blended attack and release.
    double attackOverride = 0.0, releaseOverride = 0.0;
    if (linked && nA != nB)
    {
        const auto& a = timeConstants[(size_t) nA - 1];
        const auto& b = timeConstants[(size_t) nB - 1];
        const double wSum = a.linkWeight + b.linkWeight;
        attackOverride = wSum / (a.linkWeight / a.attack + b.linkWeight / b.attack);
        releaseOverride = wSum / (a.linkWeight / a.linkReleaseMs + b.linkWeight / b.linkReleaseMs);
    }
    const KV670DetectorTiming timingA = kv670DetectorTiming (nA, sampleRate, attackOverride, releaseOverride);
    const KV670DetectorTiming timingB = kv670DetectorTiming (nB, sampleRate, attackOverride, releaseOverride);

    const double thresholdBInUse = ctrlLink ? threshold : thresholdB;
    const double makeupBInUse = ctrlLink ? makeup : makeupB;
    const KV670Trim sideB = ctrlLink ? trimA : trimB;
    const double levelScaleB = threshold == thresholdBInUse ? 1.0 : std::pow (10.0, (threshold - thresholdBInUse) / 20.0);
    const double thresholdA = threshold + trimA.offsetDb;
    const double thresholdSideB = threshold + sideB.offsetDb;
    const double characterA = timeConstants[(size_t) nA - 1].characterWeight;
    const double characterB = timeConstants[(size_t) nB - 1].characterWeight;
    const bool holdBlocksWeight = nA == 5 || nB == 5;
    const bool useExternal = scExternal && sideLeft != nullptr && sideRight != nullptr;
    const bool scHighPassActive = scHighPassHz > 25.0;
    // Lane 0 side A, lane 1 side B.
    const DoublePair thresholds (_mm_set_pd (thresholdSideB, thresholdA));
    const DoublePair knees (_mm_set_pd (sideB.kneeDb, trimA.kneeDb));
    const DoublePair scales (_mm_set_pd (sideB.scale, trimA.scale));

    for (int i = 0; i < numSamples; ++i)
    {
        const double rawL = finiteOrZero (left[i]);
        const double rawR = finiteOrZero (right[i]);
        const double dL = dryLeft.process (rawL);
        const double dR = dryRight.process (rawR);

        double xL = std::clamp (finiteOrZero (rawL * inputGain), -10.0, 10.0);
        double xR = std::clamp (finiteOrZero (rawR * inputGain), -10.0, 10.0);
        if (midSide)
        {
            const double mid = xL + xR;
            xR = xL - xR;
            xL = mid;
        }

        double tubeA = 0.0, tubeB = 0.0;
        tubeStages (xL, xR, tubeA, tubeB);
        const double oA = bloomAndTone (channelA, tubeA, characterA);
        const double oB = bloomAndTone (channelB, tubeB, characterB);

        double sA = useExternal ? finiteOrZero (sideLeft[i]) : xL;
        double sB = useExternal ? finiteOrZero (sideRight[i]) : xR;
        if (scHighPassActive)
        {
            sA = channelA.scHighPass2.process (channelA.scHighPass1.process (sA));
            sB = channelB.scHighPass2.process (channelB.scHighPass1.process (sB));
        }
        sA = channelA.scHighPass23.process (sA);
        sB = channelB.scHighPass23.process (sB);

        const double msA = std::max (0.0, channelA.meanSquare.process (sA * sA));
        const double msB = std::max (0.0, channelB.meanSquare.process (sB * sB));
        double levelA = std::min (1.084 * std::abs (sA), 2.2 * std::sqrt (msA));
        double levelB = std::min (1.084 * std::abs (sB), 2.2 * std::sqrt (msB)) * levelScaleB;

        double weight = 1.0;
        if (linked)
        {
            const double peak = std::max (levelA, levelB);
            if (! holdBlocksWeight && peak > 1e-9)
                weight = (levelA + levelB) / (2.0 * peak);
            levelA = levelB = peak;
        }

        kv670Detector (channelA.envelope, channelB.envelope, DoublePair (_mm_set_pd (levelB, levelA)), timingA,
                       timingB, thresholds, weight, knees, scales);

        double reductions[2];
        kv670StaticCurveDb (kv670CurveInput (channelA.envelope, channelB.envelope), thresholds, knees, scales)
            .store (reductions);
        const double reductionA = holdReduction (channelA, nA, reductions[0]);
        const double reductionB = holdReduction (channelB, nB, reductions[1]);

        double gains[2];
        fastDbToGain (DoublePair (_mm_set_pd (reductionB, reductionA))).store (gains);
        channelA.gain = gains[0];
        channelB.gain = gains[1];

        double outL = oA, outR = oB;
        if (midSide)
        {
            outL = 0.5 * (oA + oB);
            outR = 0.5 * (oA - oB);
        }
        const double wL = std::clamp (outL * makeup, -10.0, 10.0);
        const double wR = std::clamp (outR * makeupBInUse, -10.0, 10.0);
        double yL = dL + (wL - dL) * mix;
        double yR = dR + (wR - dR) * mix;
        if (scListen)
        {
            yL = sA;
            yR = sB;
        }

        left[i] = (float) std::clamp (finiteOrZero (yL), -10.0, 10.0);
        right[i] = (float) std::clamp (finiteOrZero (yR), -10.0, 10.0);

        grA = reductionA;
        grB = reductionB;
        grAverage = 0.5 * (reductionA + reductionB);
    }

    meterValue = needle.process (grAverage, numSamples);
}
