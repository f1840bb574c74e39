/*
 * Turns a ratio value and the all-buttons flag into either a tabulated set or a point interpolated
 * on a four-value grid, and evaluates the soft-knee gain curve for the result. fetButtonIndex
 * makes that choice for both fetCurveShape and fetRatioSetFor, so the curve and the cell
 * parameters agree on the set. The functions keep no state: results follow from the arguments and
 * the shared tables.
 */
#include "FetCore.h"

#include "FetSharedTables.h"
#include "processor/dsp/DspMath.h"

#include <algorithm>

int fetNearest (double x) noexcept
{
    if (! std::isfinite (x))
        return 0;
    // Keeps the value within the range of int, since converting a larger double would be
    // undefined.
    x = std::clamp (x, -1.0e9, 1.0e9);
    return (int) std::round (x);
}

int fetButtonIndex (double ratio, bool allButtons) noexcept
{
    if (allButtons)
        return 5;
    // Negated so that a NaN ratio also ends here and counts as continuous.
    if (! (ratio >= 20.5 && ratio <= 38.0))
        return -1;

    // Ties go to the smaller set: a later candidate wins only when strictly nearer.
    int best = 0;
    double bestDistance = std::abs (ratio - fetSetRatioValues[0]);
    for (int k = 1; k < (int) fetSetRatioValues.size(); ++k)
    {
        const double distance = std::abs (ratio - fetSetRatioValues[(size_t) k]);
        if (distance < bestDistance)
        {
            best = k;
            bestDistance = distance;
        }
    }
    return best;
}

FetCurveShape fetCurveShape (const FetModelTables& tables, double ratio, bool allButtons) noexcept
{
    const int k = fetButtonIndex (ratio, allButtons);
    if (k >= 0)
        return { tables.setCurveOffsetDb[(size_t) k], tables.setCurveSlope[(size_t) k] };

    const double r = std::isfinite (ratio) ? ratio : fetRatioGrid[0];
    if (r <= fetRatioGrid[0])
        return { tables.contCurveOffsetDb[0], tables.contCurveSlope[0] };
    if (r >= fetRatioGrid[3])
        return { tables.contCurveOffsetDb[3], tables.contCurveSlope[3] };

    const size_t j = r <= fetRatioGrid[1] ? 0 : (r <= fetRatioGrid[2] ? 1 : 2);
    // t reaches 1 at the upper grid point, where the next segment starts from 0, so offset and
    // slope have no jump between segments.
    const double t = (r - fetRatioGrid[j]) / (fetRatioGrid[j + 1] - fetRatioGrid[j]);
    return { tables.contCurveOffsetDb[j] + t * (tables.contCurveOffsetDb[j + 1] - tables.contCurveOffsetDb[j]),
             tables.contCurveSlope[j] + t * (tables.contCurveSlope[j + 1] - tables.contCurveSlope[j]) };
}

double fetKneeSoftPlus (double x) noexcept
{
    // Equal to x to double precision far above the knee. Below it ln(1 + e^z) is taken as
    // ln(1 + e^z) directly; above it as z + ln(1 + e^-z), so the exp never grows past 1.
    const double z = x / 1.5;
    if (z > 40.0)
        return x;
    return z > 0.0 ? x + 1.5 * fastLog (1.0 + fastExp (-z)) : 1.5 * fastLog (1.0 + fastExp (z));
}

double fetCurveFromSoftPlus (const FetCurveShape& shape, double softPlus, bool allButtons, double multiplier) noexcept
{
    double y = -shape.slope * softPlus;

    if (allButtons)
        y *= multiplier;

    return std::clamp (y, -60.0, 0.0);
}

double fetStaticCurve (const FetCurveShape& shape, double levelDb, double thresholdDb,
                       bool allButtons, double multiplier) noexcept
{
    const double x = fetKneeInput (shape, levelDb, thresholdDb);
    // At x = -12 the soft-plus is about 0.0005, so cutting to 0 leaves a step of only that many dB
    // times the slope.
    if (! (x >= fetKneeFloorDb)) // also catches a non-finite level
        return 0.0;
    return fetCurveFromSoftPlus (shape, fetKneeSoftPlus (x), allButtons, multiplier);
}

FetRatioSet fetRatioSetFor (const FetModelTables& tables, double ratio, bool allButtons, double sampleRate) noexcept
{
    FetRatioSet s;
    const int k = fetButtonIndex (ratio, allButtons);
    s.setIndex = k;
    s.buttonMode = k >= 0;

    if (k >= 0)
    {
        const auto ks = (size_t) k;
        s.setTrim = std::pow (10.0, tables.setOutputTrimDb[ks] / 20.0);
        s.cellGain = std::pow (10.0, (tables.setCellGainDb[ks] + (allButtons ? 0.0 : 3.0)) / 20.0);
        s.comboMode = ! allButtons;
    }

    if (s.comboMode && k >= 0)
    {
        const double c = setFastTimeMs[(size_t) std::min (k, 5)];
        if (c > 0.0 && sampleRate > 0.0)
        {
            s.fastCoef = brovane::onePoleStep (sampleRate * c * 0.001);
            // The lead is 1.5 times the time c: at 48 kHz a c of 0.2 ms gives 14.4, rounded to 14
            // samples.
            s.fastLead = std::max (0, fetNearest (sampleRate * 0.3 * (c / 0.2) * 0.001));
        }
    }

    s.cellFreqHz = k >= 0 ? tables.setCellFreqHz[(size_t) k] : 0.0;
    const double f = fetCellLowPassHz (s);
    // The inverse of a one-pole low-pass's magnitude at 1 kHz; a corner of 90 Hz gives about 11.2.
    // fetCellLowPassHz reads cellFreqHz, so that has to be set first.
    s.cellFreqGain = std::sqrt (1.0 + (1000.0 / f) * (1000.0 / f));

    if (k >= 0)
    {
        s.cellK = tables.setCellK[(size_t) k];
        s.cellP = tables.setCellP[(size_t) k];
    }
    else if (! (ratio > fetRatioGrid[0]))
    {
        s.cellK = tables.contCellK[0];
        s.cellP = tables.contCellP[0];
    }
    else
    {
        // Interpolated in the logarithm for K, linearly for P.
        const double r = std::min (ratio, fetRatioGrid[3]);
        const size_t j = r <= fetRatioGrid[1] ? 0 : (r <= fetRatioGrid[2] ? 1 : 2);
        const double t = (r - fetRatioGrid[j]) / (fetRatioGrid[j + 1] - fetRatioGrid[j]);
        const double lnK0 = std::log (tables.contCellK[j]);
        const double lnK1 = std::log (tables.contCellK[j + 1]);
        // Halfway between K values of 1 and 4 this gives 2, not 2.5; both table entries must be
        // positive.
        s.cellK = std::exp (lnK0 + t * (lnK1 - lnK0));
        s.cellP = tables.contCellP[j] + t * (tables.contCellP[j + 1] - tables.contCellP[j]);
    }

    return s;
}

int fetLookaheadLength (double sampleRate) noexcept
{
    // 44100 Hz gives 44 samples. The minimum of 1 keeps the n - 1 in fetLatency from going
    // negative.
    return std::max (1, fetNearest (sampleRate * 0.001));
}
