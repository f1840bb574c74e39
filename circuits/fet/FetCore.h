#pragma once

// What both FET models share: the choice of ratio set from the ratio value and the
// all-buttons switch, the parameters each set derives, the soft-knee static curve, the
// lookahead length and the latency. The models, the detector and the gain cell build on it.

#include "FetModelTables.h"

#include "processor/dsp/FastExpLog.h"
#include "processor/dsp/OnePoleFilter.h"

#include <cmath>

// Natural-log forms of the dB conversions: cheaper than pow/log10 and equal to rounding.
inline constexpr double fetLn10Over20 = 0.11512925464970228420;    // ln(10)/20
inline constexpr double fetTwentyOverLn10 = 8.6858896380650365530; // 20/ln(10)

// Linear factor of a finite level in dB. Both conversions run every sample in the detector and
// the gain cell, so they go through the inline exp and log.
inline double fetDbToGain (double dB) noexcept { return fastExp (dB * fetLn10Over20); }
// Level in dB of a positive, normal linear factor (every caller floors it first). Unity is
// exactly 0 dB, as the meters and the cell's rest state expect (the inline log is a few 1e-17
// away from 0 there).
inline double fetGainToDb (double gain) noexcept { return gain == 1.0 ? 0.0 : fetTwentyOverLn10 * fastLog (gain); }

// Nearest integer, halves away from zero.
int fetNearest (double x) noexcept;

// Ratio set 0..5 selected by a ratio value, or -1 for a continuous ratio; all buttons in is set 5.
int fetButtonIndex (double ratio, bool allButtons) noexcept;

// Knee offset (dB) and slope of the static curve for one ratio setting.
struct FetCurveShape
{
    double offsetDb = 0.0;
    double slope = 0.825;
};

// The curve's offset and slope for a ratio value and all-buttons flag.
FetCurveShape fetCurveShape (const FetModelTables& tables, double ratio, bool allButtons) noexcept;

// The curve in two parts: the knee input x of a level (dB above threshold and the shape's
// offset; below fetKneeFloorDb the curve is 0), the knee's soft-plus 1.5·ln(1 + exp(x/1.5)) of
// x, and the gain change the shape makes of it. The detector keeps soft-plus values to reuse.
inline constexpr double fetKneeFloorDb = -12.0;
inline double fetKneeInput (const FetCurveShape& shape, double levelDb, double thresholdDb) noexcept
{
    return levelDb - thresholdDb - shape.offsetDb;
}
double fetKneeSoftPlus (double x) noexcept;
double fetCurveFromSoftPlus (const FetCurveShape& shape, double softPlus, bool allButtons, double multiplier) noexcept;

// Gain change in dB (-60..0) of the steady-state gain computer at levelDb for a known shape;
// multiplier scales the result only when allButtons is set.
double fetStaticCurve (const FetCurveShape& shape, double levelDb, double thresholdDb,
                       bool allButtons, double multiplier) noexcept;

// Gain change in dB (-60..0) of the steady-state gain computer at levelDb.
inline double fetStaticCurve (const FetModelTables& tables, double levelDb, double ratio,
                              double thresholdDb, bool allButtons, double multiplier) noexcept
{
    return fetStaticCurve (fetCurveShape (tables, ratio, allButtons), levelDb, thresholdDb, allButtons, multiplier);
}

// Parameters derived from the ratio value and the all-buttons switch.
struct FetRatioSet
{
    int setIndex = -1;         // -1 continuous, else 0..5
    bool buttonMode = false;   // a ratio set is selected
    bool comboMode = false;    // a ratio set without all buttons in
    double setTrim = 1.0;      // linear output factor
    double cellGain = 1.0;     // linear drive of the gain cell's distortion terms
    double fastCoef = 1.0;     // combination-mode smoother step (1 = off)
    int fastLead = 0;          // combination-mode gain lead, samples
    double cellFreqHz = 0.0;   // corner of the cell's set low-pass, Hz (0 = 90 Hz)
    double cellFreqGain = 1.0; // sqrt(1 + (1000/f)²)
    double cellK = 0.0;        // scale of the cell's reduction-dependent distortion
    double cellP = 1.0;        // exponent of the same
};

// Derives the set parameters for a ratio value, the all-buttons switch and a sample rate (Hz).
FetRatioSet fetRatioSetFor (const FetModelTables& tables, double ratio, bool allButtons, double sampleRate) noexcept;

// Corner of the gain cell's set low-pass, Hz: the set's corner, or 90 Hz for a continuous ratio.
inline double fetCellLowPassHz (const FetRatioSet& set) noexcept { return set.cellFreqHz > 0.0 ? set.cellFreqHz : 90.0; }

// Lookahead length n in samples: max(1, nearest(sampleRate·0.001)).
int fetLookaheadLength (double sampleRate) noexcept;

// Latency of a FET model in samples: the lookahead ring (n - 1) plus the oversampler.
inline int fetLatency (double sampleRate, int oversamplerLatency) noexcept
{
    return fetLookaheadLength (sampleRate) - 1 + oversamplerLatency;
}
