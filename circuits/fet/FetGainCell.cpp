#include "FetGainCell.h"

#include "FetCore.h"
#include "FetSharedTables.h"

#include "processor/dsp/SoftClip.h"
#include "processor/dsp/DspMath.h"

#include <algorithm>
#include <cmath>

namespace
{
using brovane::pi;

// One-pole low-pass step, the same arithmetic as OnePoleFilter.
inline double lowPass (double& state, double a, double x) noexcept
{
    state = (1.0 - a) * x + a * state;
    return state;
}

inline double highPass (double& state, double a, double x) noexcept
{
    return x - lowPass (state, a, x);
}
} // namespace

FetGainCell::FetGainCell (FetVariant modelVariant) noexcept
    : vintage (modelVariant == FetVariant::vintage)
{
    prepare (44100.0);
    configure (cfg);
    setSetLowPass (90.0);
}

void FetGainCell::prepare (double baseSampleRate) noexcept
{
    if (std::isfinite (baseSampleRate) && baseSampleRate > 0.0)
        baseRate = baseSampleRate;

    const double fo = 4.0 * baseRate;
    const auto pole = [fo] (double hz) { return std::exp (-2.0 * pi * hz / fo); };
    const auto step = [fo] (double seconds) { return brovane::onePoleStep (seconds * fo); };

    a90 = pole (90.0);
    a150 = pole (150.0);
    a750 = pole (750.0);
    a1200 = pole (1200.0);
    a1500 = pole (1500.0);
    a220 = pole (220.0);
    aLpZ = pole (vintage ? 1600.0 : 2200.0);
    aHpK = pole (vintage ? 150.0 : 350.0);
    weightStep = step (0.003);
    envStep = step (0.010);
    derivativeStep = 1.0 - pole (500.0);
    rampStep = 1.0 - pole (900.0);
    tiltStep = 1.0 - pole (1100.0);
}

void FetGainCell::setSetLowPass (double hz) noexcept
{
    aSet = std::exp (-2.0 * pi * hz / (4.0 * baseRate));
}

void FetGainCell::configure (const FetCellConfig& config) noexcept
{
    cfg = config;
    drive = std::clamp (cfg.cellDrive, 0.0, 3.0);
    bypass = ! (drive >= 0.01);
    buttonMode = cfg.cellGain > 1.0001;

    evenWeight = 0.004 * drive * (buttonMode ? 0.4 : 1.0);
    satShare = 0.055 * drive * drive;
    inputShape = 1.0 + 0.3 * drive;
    outputShape = 1.0 + 0.25 * drive;
    invInputShape = 1.0 / inputShape;
    invOutputShapePositive = 1.0 / outputShape;
    invOutputShapeNegative = 1.0 / (0.93 * outputShape);
    noButtons = cfg.allButtonsIn ? 0.0 : 1.0;
    lfInputScale = vintage ? 0.075 : 0.3;

    if (! buttonMode)
        transientK2 = 0.0;
    else if (cfg.allButtonsIn)
        transientK2 = (vintage ? -0.8 : -0.5) * cfg.attackShape;
    else if (cfg.comboMode)
        transientK2 = -0.35;
    else
        transientK2 = 0.0;

    ratioWeight = 0.0;
    if (! buttonMode)
    {
        const double r = std::clamp (std::isfinite (cfg.ratio) ? cfg.ratio : 4.0, 4.0, 20.0);
        const size_t j = r < 8.0 ? 0 : (r < 12.0 ? 1 : 2);
        const double t = (std::log (r) - std::log (fetRatioGrid[j])) / (std::log (fetRatioGrid[j + 1]) - std::log (fetRatioGrid[j]));
        ratioWeight = contCellWeight[j] + (contCellWeight[j + 1] - contCellWeight[j]) * t;
    }
}

void FetGainCell::reset() noexcept
{
    for (auto& c : channels)
    {
        c.lp90 = c.lpSet = c.lpC150 = c.lp150 = 0.0;
        c.lp750a = c.lp750b = c.lp750c = 0.0;
        c.lf1500 = c.lfHp1 = c.lfHp2 = 0.0;
    }
}

void FetGainCell::beginSample (double rho, double detectorLevel, double gapWeight) noexcept
{
    if (bypass)
        return;

    const double gA = std::max (1.0 - rho, 0.001);
    const double g = std::min (-fetGainToDb (gA), 24.0);
    frameG = g;
    frameBoost = (buttonMode || g <= 19.0) ? 1.0 : std::pow (10.0, 0.16 * std::clamp (g - 19.0, 0.0, 16.0) / 20.0);
    frameLevel = std::max (detectorLevel, 0.0001);
    frameGx = std::max (gA * detectorLevel, 0.0001);
    frameInvGx = 1.0 / frameGx;
    frameInvGx2 = frameInvGx * frameInvGx;
    frameInvGx3 = frameInvGx2 * frameInvGx;
    frameInvLevel = 1.0 / frameLevel;
    frameSc = buttonMode ? frameGx : 0.15 * frameGx;
    frameInvSc = 1.0 / frameSc;

    double t = cfg.cellP == 2.0 ? drive * cfg.cellK * g * g
                                : drive * cfg.cellK * std::pow (std::max (g, 0.01), cfg.cellP);
    if (buttonMode)
        t *= 0.5;
    frameT = t;

    frameWeightTarget = std::clamp ((g - 0.3) / 0.6, 0.0, 1.0);
    frameQw = buttonMode ? 0.0 : ratioWeight * gapWeight * std::clamp ((g - 12.0) * 0.125, 0.0, 1.0);
    frameActive = g > 0.05;
}

double FetGainCell::process (double x, int channel) noexcept
{
    if (bypass)
        return x;
    return processChannel (channels[(size_t) (channel & 1)], x);
}

void FetGainCell::processFrame (double* left, double* right) noexcept
{
    if (bypass)
        return;
    for (int j = 0; j < 4; ++j)
    {
        left[j] = processChannel (channels[0], left[j]);
        right[j] = processChannel (channels[1], right[j]);
    }
}

inline double FetGainCell::processChannel (Channel& s, double x) noexcept
{
    const double d = drive;
    const double gX = frameGx;
    const double t = frameT;

    const double t1 = satShare * (softClip (inputShape * x) * invInputShape - x);

    const double c = 11.16 * lowPass (s.lp90, a90, x);
    const double setLow = lowPass (s.lpSet, aSet, x);

    double d2;
    if (buttonMode)
    {
        d2 = 2.0 * t * setLow * cfg.cellFreqGain;
    }
    else if (! vintage)
    {
        const double e = lowPass (s.lpC150, a150, c);
        d2 = 2.0 * ((c - e) * t + std::min (t, 0.001) * e);
    }
    else
    {
        d2 = 2.0 * t * c;
    }
    const double t2 = gX * softClip (d2 * x * frameInvGx2);

    const double x150 = lowPass (s.lp150, a150, x);
    s.weight += (frameWeightTarget - s.weight) * weightStep;
    const double wt = s.weight;

    double t3 = 0.0, t4 = 0.0, t5 = 0.0;
    if (frameActive)
    {
        const double boost = frameBoost;
        const double gain = d * cfg.cellGain;

        const double l1200 = lowPass (s.lp1200, a1200, x);
        t3 = gX * wt * boost
           * softClip (4.0 * (0.00099 * gain * l1200 * l1200 * l1200 + noButtons * 0.00046 * gain * c * x150 * x150) * frameInvGx3);

        const double z = std::clamp (x150 * frameInvGx, -3.0, 3.0);
        const double zPos = std::max (z, 0.0);
        const double v = ((softClip (2.2 * z) * (1.0 / 2.2) - z) * 0.024 - (softClip (8.0 * zPos) * 0.125 - zPos) * 0.014) * gain * gX;
        const double v3 = lowPass (s.lp750c, a750, lowPass (s.lp750b, a750, lowPass (s.lp750a, a750, v)));
        t4 = gX * wt * boost * softClip (v3 * frameInvGx);

        if (! buttonMode)
        {
            const double q = std::clamp (-x150 * frameInvLevel, -2.0, 2.0);
            const double in = std::max (q - 0.25, 0.0) * lfInputScale * frameLevel * d;
            t4 += wt * boost * highPass (s.lfHp2, a220, highPass (s.lfHp1, a220, lowPass (s.lf1500, a1500, in)));
        }
        else
        {
            // The chain decays to rest instead of jumping to 0.
            s.lf1500 *= a1500;
            s.lfHp1 *= a220;
            s.lfHp2 *= a220;
        }

        const double k2 = transientK2;
        const double qw = frameQw;
        if (std::abs (k2) <= 1e-5 && qw <= 1e-5)
        {
            s.hpK *= aHpK;
        }
        else
        {
            const double smoothed = lowPass (s.lpZ, aLpZ, zPos);
            const double y = cfg.allButtonsIn ? smoothed : zPos;
            const double dy = (y - s.zPrev) * baseRate / 1000.0;
            s.zPrev = y;

            double slope;
            if (! vintage)
            {
                s.dSmooth += (dy - s.dSmooth) * derivativeStep;
                slope = cfg.comboMode ? s.dSmooth : dy;
            }
            else if (cfg.comboMode)
            {
                s.dSmooth += (dy - s.dSmooth) * derivativeStep;
                slope = s.dSmooth;
            }
            else
            {
                slope = dy;
            }

            const double zz = lowPass (s.zz2, a150, lowPass (s.zz1, a150, z));
            const double p = std::max (zz, 0.0);
            const double ds = (p - s.zzPrev) * baseRate / 1000.0;
            s.zzPrev = p;
            if (! buttonMode)
                slope = ds;

            const double t5a = highPass (s.hpK, aHpK, d * k2 * slope * gX);
            const double sg = x / (std::abs (x) + 0.3 * gX);
            const double rampTarget = vintage ? 0.35 * qw * d * ds * sg * gX
                                              : (0.5 * qw * d * ds * sg + d * qw * ds) * gX;
            s.ramp += (rampTarget - s.ramp) * rampStep;
            t5 = wt * frameSc * softClip ((t5a + s.ramp) * frameInvSc);
        }
    }

    const double sum = evenWeight * x * x + t1 + t2 + t3 + t4 + t5;

    s.tilt1 += (sum - s.tilt1) * tiltStep;
    s.tilt2 += (s.tilt1 - s.tilt2) * tiltStep;
    s.envX += (std::abs (x) - s.envX) * envStep;
    s.envL += (std::abs (x150) - s.envL) * envStep;
    const double w = std::clamp (1.0 - 1.3 * s.envL / std::max (s.envX, 1e-7), 0.0, 1.0);
    const double y = x + s.tilt2 + w * (sum - s.tilt2);

    // The output saturation is a little softer on the negative side.
    const double so = y <= 0.0 ? 0.93 * outputShape : outputShape;
    const double invSo = y <= 0.0 ? invOutputShapeNegative : invOutputShapePositive;
    return y + satShare * (softClip (so * y) * invSo - y);
}
