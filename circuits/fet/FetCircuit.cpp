/*
 * Holds the settings, derived values and shared prepare and reset steps of a stereo-linked FET
 * compressor; the per-sample work runs elsewhere on what is stored here. Setters drop non-finite
 * input, limit the rest to its range where one applies, and refresh just the values that depend on
 * the change. A new ratio, button state or sample rate goes through updateRatio, which rebuilds
 * the ratio set and hands it to the gain cell. prepareCommon sizes the lookahead rings that
 * resetCommon then only refills, and finishBlock turns the detector's gain into the two meter
 * readings.
 */
#include "FetCircuit.h"

#include "FetSharedTables.h"

#include "processor/dsp/DspMath.h"
#include "processor/dsp/OnePoleFilter.h"

#include <algorithm>

// Keeps a reference to the tables, so they must outlive the circuit.
FetCircuit::FetCircuit (const FetModelTables& modelTables)
    : tables (modelTables)
    , detector (modelTables)
    , cell (modelTables.variant)
{
    for (auto& d : dryDelays)
        d.setDelay (Oversampler4x::shortLatency);
    meanSquare.setCutoff (100.0, sampleRate);
    configureMeter();
    updateRatio();
    updateSidechainFilters();
    pushCellConfig();
}

void FetCircuit::configureMeter() noexcept
{
    meter.sampleRate = sampleRate;
    meter.setShape (fetNeedleShape);
}

void FetCircuit::prepareCommon (double newSampleRate)
{
    sampleRate = usableSampleRate (newSampleRate, 1000.0);

    oversampler.setCutoff (0.145);
    oversampler.prepare (sampleRate);

    lookahead = fetLookaheadLength (sampleRate);
    dcPole = 1.0 - 31.4 / sampleRate;
    // As a low-pass it yields the running mean of the squared level, whose root detectorLevel uses
    // to cap peaks at twice the RMS when all buttons are in.
    meanSquare.highPass = false;
    meanSquare.setCutoff (100.0, sampleRate);

    detector.prepare (sampleRate);
    cell.prepare (sampleRate);
    updateRatio(); // rate-dependent set values and the cell's set low-pass
    updateSidechainFilters();
    configureMeter();

    c180 = 1.0 - OnePoleFilter::coefficientFor (180.0, sampleRate);
    lfRatioStep = smoothingStep (0.05, sampleRate);
    lfModStep = smoothingStep (0.00015, sampleRate);
    // Both rings get exactly lookahead entries, the length ringAhead wraps at. The write index is
    // rewound in resetCommon, not here.
    ring.assign ((size_t) lookahead, Frame {});
    listenRing.assign ((size_t) lookahead, { 0.0, 0.0 });
    prepared = true;
}

void FetCircuit::resetCommon() noexcept
{
    oversampler.reset();
    for (auto& d : dryDelays)
    {
        d.clear();
        // Dry and wet must arrive together, or a partial mix would comb-filter.
        d.setDelay (oversampler.getLatency());
    }
    sidechain.reset();
    meanSquare.reset();
    dcState = {};
    cell.reset();
    detector.reset();
    meter.reset();
    ringIndex = 0;
    std::fill (ring.begin(), ring.end(), Frame {});
    std::fill (listenRing.begin(), listenRing.end(), std::array<double, 2> { 0.0, 0.0 });
    lastGrDb = 0.0;
    meterValue = 0.0;
    midLow1 = midLow2 = 0.0;
    midEnv = 0.0001;
    lfRatioAvg = 0.35;
    lfModDb = 0.0;
    conditionedGain = 1.0;
}

void FetCircuit::finishBlock (int count) noexcept
{
    // The floor keeps a gain of 0 out of the logarithm; 0.001 is -60 dB.
    lastGrDb = fetGainToDb (std::max (detector.getDetectorGain(), 0.001));
    meterValue = meter.process (lastGrDb, std::max (count, 0));
}

void FetCircuit::updateRatio() noexcept
{
    ratioSet = fetRatioSetFor (tables, ratio, allButtonsIn, sampleRate);
    cell.setSetLowPass (fetCellLowPassHz (ratioSet));
    pushCellConfig();
}

// Sends the cell a complete snapshot, so each change to a value copied here must be followed by
// this call, with ratioSet already up to date.
void FetCircuit::pushCellConfig() noexcept
{
    FetCellConfig c;
    c.cellDrive = cellDrive;
    c.cellGain = ratioSet.cellGain;
    c.cellK = ratioSet.cellK;
    c.cellP = ratioSet.cellP;
    c.cellFreqHz = ratioSet.cellFreqHz;
    c.cellFreqGain = ratioSet.cellFreqGain;
    c.comboMode = ratioSet.comboMode;
    c.allButtonsIn = allButtonsIn;
    c.ratio = ratio;
    c.attackShape = attackShape;
    cell.configure (c);
}

void FetCircuit::updateSidechainFilters() noexcept
{
    sidechain.configure (tables, scHighPassHz, scLowPassHz, sampleRate);
}

void FetCircuit::updateLevelCompFactor() noexcept
{
    // Unity at a threshold of -30 dB: -50 gives a factor of 10, -10 gives 0.1.
    levelCompFactor = levelCompensation ? std::pow (10.0, -(threshold + 30.0) / 20.0) : 1.0;
}

void FetCircuit::setThreshold (double dB)
{
    if (! std::isfinite (dB) || dB == threshold)
        return;
    threshold = dB;
    updateLevelCompFactor();
}

void FetCircuit::setMakeup (double dB)
{
    if (std::isfinite (dB))
        makeup = std::pow (10.0, dB / 20.0);
}

void FetCircuit::setMix (double wetShare)
{
    if (std::isfinite (wetShare))
        mix = std::clamp (wetShare, 0.0, 1.0);
}

void FetCircuit::setRatio (double ratioValue)
{
    if (! std::isfinite (ratioValue))
        return;
    const double r = std::max (ratioValue, 1.0);
    if (r == ratio)
        return;
    ratio = r;
    updateRatio();
}

void FetCircuit::setAttack (double ms)
{
    if (! std::isfinite (ms))
        return;
    const double a = std::clamp (ms, 0.02, 0.8);

    // The detector's own copy is compared separately: prepare sets it back to 0.2 ms.
    if (detector.getAttackMs() != a)
        detector.setAttack (a);

    if (a != lfAttackMs)
    {
        lfAttackMs = a;
        // Up to about 0.031 ms s stays below 0.5 and the shape is 1; at 0.036 ms s is 0.632 and
        // the shape 0.84; long attacks approach 0.4.
        const double s = 1.0 - std::exp (-(a - 0.02) / 0.016);
        attackShape = 1.0 - 0.6 * std::clamp ((s - 0.5) * 2.0, 0.0, 1.0);
        // Logarithmic position between 0.03 ms (0) and 0.8 ms (1), since 0.8 / 0.03 is 80 / 3.
        lfAttackWeight = std::clamp (std::log (std::max (a, 0.03) / 0.03) / std::log (80.0 / 3.0), 0.0, 1.0);
        pushCellConfig();
    }
}

void FetCircuit::setRelease (double ms)
{
    if (! std::isfinite (ms))
        return;
    // The detector takes a narrower range than the low-frequency modulation, so 40 ms reaches it
    // as 90.
    const double detectorMs = std::clamp (ms, 90.0, 1100.0);
    if (detector.getReleaseMs() != detectorMs)
        detector.setRelease (detectorMs);

    const double r = std::clamp (ms, 40.0, 5000.0);
    if (r != lfReleaseMs)
    {
        lfReleaseMs = r;
        // Releases of 345 ms or longer give 0, which turns the modulation off; 172.5 ms gives 1,
        // and 86.25 ms or shorter gives 3.
        lfModAmount = std::min (std::max (345.0 / r, 1.0), 4.0) - 1.0;
    }
}

void FetCircuit::setModeValue (double value)
{
    if (! std::isfinite (value) || value == cellDrive)
        return;
    cellDrive = value;
    pushCellConfig();
}

void FetCircuit::setScHighPass (double hz)
{
    if (! std::isfinite (hz))
        return;
    // Limiting before the comparison lets repeated out-of-range requests return without
    // recomputing the filters.
    hz = std::clamp (hz, 20.0, 2000.0);
    if (hz == scHighPassHz)
        return;
    scHighPassHz = hz;
    updateSidechainFilters();
}

void FetCircuit::setScLowPass (double hz)
{
    if (! std::isfinite (hz))
        return;
    hz = std::clamp (hz, 20.0, 20000.0);
    if (hz == scLowPassHz)
        return;
    scLowPassHz = hz;
    updateSidechainFilters();
}

void FetCircuit::setScListen (bool on)
{
    scListen = on;
}

void FetCircuit::setScExternal (bool on)
{
    scExternal = on;
}

double FetCircuit::staticCurve (double inputDb) const
{
    // The curve function returns the gain change in dB, so adding the input gives the output
    // level.
    return inputDb + fetStaticCurve (tables, inputDb, ratio, threshold, allButtonsIn, 1.0);
}

void FetCircuit::setAllButtonsIn (bool on)
{
    if (on == allButtonsIn)
        return;
    allButtonsIn = on;
    updateRatio();
}

void FetCircuit::setLevelCompensation (bool on)
{
    levelCompensation = on;
    updateLevelCompFactor();
}

int FetCircuit::getLatency() const
{
    // No setter changes either argument, so moving a control leaves the reported latency alone.
    return fetLatency (sampleRate, oversampler.getLatency());
}
