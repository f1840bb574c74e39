/*
 * Precomputes the cell's fixed per-sample smoothing shares, leaving processTarget only the
 * program-dependent ones.
 */
#include "TT2AOpticalCell.h"

#include "processor/dsp/FastExpLog.h"

#include <algorithm>
#include <cmath>

void TT2AOpticalCell::prepare (double sampleRate) noexcept
{
    rate = sampleRate;
    // coef divides this by each time, so it must be set before the coefficients below.
    msPerSample = 1000.0 / rate;
    // At 48000 Hz, about 0.29 dB per sample.
    riseStep = maxRiseDbPerMs * 1000.0 / rate;
    litUpCoef = coef (600.0);
    litDownCoef = coef (1200.0);
    litKickCoef = coef (2.0);
    peakCoef = coef (5.0);
    fastAttackCoef = coef (0.35);
    followUpCoef = coef (25.0);
    followDownCoef = coef (1100.0);
    blendCoef = coef (2.0);
    reset();
}

void TT2AOpticalCell::reset() noexcept
{
    fast = slow = overTime = peakMemory = lit = slowFollow = output = 0.0;
    // The blend target processTarget gives at rest, so silence leaves it unmoved.
    blend = 0.55;
}
