/*
 * Colours a stereo block in place: tone filters, an oversampled waveshaper and a DC blocker make a
 * wet signal, which is crossfaded with a dry copy delayed to match. process first brings the
 * caller-written settings into range, then either sends the block through the dry delay alone or
 * runs the per-sample wet path until that has faded out. Both channels share one crest detector,
 * smoothed drive and fade, while filter state and delays are kept per channel. prepare has to come
 * before audio, since no tone filter is designed while the sample rate is still 0.
 */
#include "SaturationStage.h"

#include "processor/dsp/ToneFilters.h"

#include "processor/dsp/HighShelf.h"
#include "processor/dsp/SoftClip.h"
#include "processor/dsp/DspMath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double defaultRate = 44100.0;
constexpr double idleDrive = 0.0001;       // below this target the stage may go idle
constexpr double activeDriveFloor = 0.001; // the smoothed drive keeps the wet path on above this
constexpr double cutoff = 0.145;           // oversampler short-filter cutoff

// Turns a time constant in seconds into the per-sample step of a one-pole smoother; rate * seconds
// is that time in samples.
double timeCoefficient (double rate, double seconds) noexcept
{
    return brovane::onePoleStep (rate * seconds);
}

// Needed ahead of std::clamp, which hands NaN straight back. Infinity takes the fallback too, so
// an infinite drive target becomes 0, not 1.
double finiteOr (double v, double fallback) noexcept
{
    return std::isfinite (v) ? v : fallback;
}

int clampVoicing (int index) noexcept
{
    return std::clamp (index, 0, numSaturationVoicings - 1);
}
} // namespace

SaturationStage::SaturationStage()
{
    // Usable defaults until the first prepare.
    computeTimeCoefficients (defaultRate);
    // Feedback of the DC blocker: 31.4 rad/s is a corner near 5 Hz, and at 44100 Hz the
    // coefficient is about 0.9993.
    dcCoef = 1.0 - 31.4 / defaultRate;
    for (size_t ch = 0; ch < channels.size(); ++ch)
        channels[ch].dry.setDelay (oversamplers[ch].getLatency());
}

void SaturationStage::computeTimeCoefficients (double rate) noexcept
{
    driveCoef = timeCoefficient (rate, 0.015);
    slowAttackCoef = timeCoefficient (rate, 0.012);
    slowReleaseCoef = timeCoefficient (rate, 0.15);
    fastAttackCoef = timeCoefficient (rate, 0.0003);
    fastReleaseCoef = timeCoefficient (rate, 0.008);
    // The crest gain falls ten times faster than it recovers, so a transient is caught at once and
    // the harmonics return gradually.
    crestFallCoef = timeCoefficient (rate, 0.0003);
    crestRiseCoef = timeCoefficient (rate, 0.003);
    // A full fade takes 10 ms, which is 441 steps at 44100 Hz.
    activationStep = 1.0 / (rate * 0.01);
}

void SaturationStage::prepare (double newSampleRate) noexcept
{
    if (! std::isfinite (newSampleRate) || ! (newSampleRate > 0.0))
        newSampleRate = defaultRate;

    sampleRate = newSampleRate;
    for (size_t ch = 0; ch < channels.size(); ++ch)
    {
        oversamplers[ch].setCutoff (cutoff);
        oversamplers[ch].prepare (sampleRate);
        auto& c = channels[ch];
        c.dcPrevIn = c.dcPrevOut = 0.0;
        // Read after the oversampler's prepare, because its latency depends on the rate.
        c.dry.setDelay (std::min (oversamplers[ch].getLatency(), DryDelayLine::maxDelay));
        c.dry.clear();
    }
    dcCoef = 1.0 - 31.4 / sampleRate;
    computeTimeCoefficients (sampleRate);

    // Taken over directly, so the tone design below uses the selected row and the next block sees
    // no voicing change.
    activeVoicing = clampVoicing (voicing);
    updateTone (0.0);
    reset();
}

// Leaves the dry delays alone, so the dry signal runs on without a gap when only the wet path
// restarts.
void SaturationStage::clearWetState() noexcept
{
    for (size_t ch = 0; ch < channels.size(); ++ch)
    {
        oversamplers[ch].reset();
        auto& c = channels[ch];
        c.dcPrevIn = c.dcPrevOut = 0.0;
        for (auto& s : c.toneState)
            s.reset();
    }
}

void SaturationStage::reset() noexcept
{
    clearWetState();
    fastEnvelope = slowEnvelope = 0.0;
    crestGain = 1.0;
    // Makes the next running sample redesign the tone filters for the current drive.
    toneCounter = 0;
}

void SaturationStage::clearDelays() noexcept
{
    reset();
    for (auto& c : channels)
    {
        c.dcPrevIn = c.dcPrevOut = 0.0;
        c.dry.clear();
    }
}

// Only records the choice; takeSettings swaps the active row and clears the filters at the next
// block. While idle the fade needs no restart, as process zeroes it on waking.
void SaturationStage::setVoicing (int index) noexcept
{
    index = clampVoicing (index);
    if (index != voicing && running)
        activation = 0.0;
    voicing = index;
}

void SaturationStage::updateTone (double d) noexcept
{
    if (! (sampleRate > 0.0))
        return;

    const auto& row = saturationVoicing (activeVoicing);
    // Shelf and peak gains follow the shaped drive: at drive 0.5 with exponent 0.75, p is about
    // 0.59, so a 1.2 dB shelf is designed at about 0.71 dB.
    const double p = std::pow (std::clamp (d, 0.0, 1.0), row.driveExponent);

    std::array<BiquadCoefficients, 3> tone;
    const bool hasLow = row.lowShelfHz > 0.0;
    designLowShelf (tone[0], hasLow ? row.lowShelfHz : 120.0, hasLow ? p * row.lowShelfDb : 0.0, sampleRate);
    const bool hasPeak = row.peakHz > 0.0;
    designPeak (tone[1], hasPeak ? row.peakHz : 4500.0, row.peakQ, hasPeak ? p * row.peakDb : 0.0, sampleRate);
    const bool hasHigh = row.highShelfHz > 0.0;
    designHighShelf (tone[2], hasHigh ? std::min (0.42 * sampleRate, row.highShelfHz) : 12000.0,
                     hasHigh ? p * row.highShelfDb : 0.0, sampleRate);

    for (auto& c : channels)
        c.tone = tone;
    ++toneUpdateCount;
}

double SaturationStage::waveshaperArgument (double u) noexcept
{
    double j = 4.0 * u;
    const double magnitude = std::abs (j);
    if (magnitude > 1.8)
        // min: 1.8 + 0.6 rounds a hair above 2.4 in binary.
        j = std::copysign (std::min (2.4, 1.8 + 0.6 * softClip ((magnitude - 1.8) / 0.6)), j);
    return j;
}

// Adds the harmonics to the unlimited u. With k2 = 0.096, k3 = 0.26, m = 0.25 and u = 0.25, j is 1
// and the result is 0.25 + 0.356 * 0.25 = 0.339. Since j is bounded, so is the added part. The
// squared term also adds an offset, which the DC blocker in process removes.
double SaturationStage::waveshape (double u, double k2, double k3, double m) noexcept
{
    const double j = waveshaperArgument (u);
    const double j2 = j * j;
    return u + (k3 * j2 * j + k2 * j2) * m;
}

bool SaturationStage::staysIdle() const noexcept
{
    // Cleans the target itself, because it may be asked before takeSettings has run.
    return ! running && std::clamp (finiteOr (driveTarget, 0.0), 0.0, 1.0) < idleDrive;
}

void SaturationStage::takeSettings() noexcept
{
    // The slot writes these between blocks; keep them in range whatever arrives.
    driveTarget = std::clamp (finiteOr (driveTarget, 0.0), 0.0, 1.0);
    mixAmount = std::clamp (finiteOr (mixAmount, 0.0), 0.0, 1.0);
    activation = std::clamp (finiteOr (activation, 0.0), 0.0, 1.0);
    voicing = clampVoicing (voicing);

    // Comparing with the active row catches both setVoicing and a direct write to the field.
    if (voicing != activeVoicing)
    {
        if (running)
            activation = 0.0; // the new voicing fades in from silence
        activeVoicing = voicing;
        toneCounter = 0; // and gets its own filters at the next sample,
        for (auto& c : channels)
            for (auto& s : c.toneState)
                s.reset(); // which start from clear state
    }
}

bool SaturationStage::processIdleAfterDelay (float* ringLeft, float* ringRight, int ringSize, int at, int delay, float* left,
                                             float* right, int numSamples, bool wide) noexcept
{
    if (left == nullptr || right == nullptr || numSamples <= 0 || ! staysIdle())
        return false;
    // Settings are taken only after this succeeds, so a refusal leaves the stage untouched for the
    // caller's ordinary process call.
    if (! DryDelayLine::processBlocksAfter (ringLeft, ringRight, ringSize, at, delay, channels[0].dry, left, channels[1].dry, right,
                                            numSamples, wide))
        return false;
    // As process leaves an idle call.
    takeSettings();
    passedDry = true;
    return true;
}

void SaturationStage::process (float* left, float* right, int numSamples) noexcept
{
    // Cleared before the early return, so a rejected call does not report a dry pass.
    passedDry = false;
    if (left == nullptr || right == nullptr || numSamples <= 0)
        return;

    takeSettings();
    float* buffers[2] = { left, right };

    if (! running)
    {
        if (driveTarget < idleDrive)
        {
            DryDelayLine::processBlocks (channels[0].dry, left, channels[1].dry, right, numSamples);
            passedDry = true;
            return;
        }

        // Waking from idle drops stale wet state but not the dry delay, which idle blocks kept
        // filled. Drive and fade start from 0, so the wet path enters without a jump.
        reset();
        drive = 0.0;
        activation = 0.0;
        running = true;
    }

    const auto& row = saturationVoicing (activeVoicing);

    for (int i = 0; i < numSamples; ++i)
    {
        const double x[2] = { finiteOr (left[i], 0.0), finiteOr (right[i], 0.0) };

        // Crest detector: a fast peak follower against a slow one.
        const double peak = std::max (std::abs (x[0]), std::abs (x[1]));
        fastEnvelope += (peak > fastEnvelope ? fastAttackCoef : fastReleaseCoef) * (peak - fastEnvelope);
        slowEnvelope += (peak > slowEnvelope ? slowAttackCoef : slowReleaseCoef) * (peak - slowEnvelope);
        // The floor avoids dividing by zero in silence, where the crest becomes 0 and the target
        // gain 1.
        const double crest = fastEnvelope / std::max (0.0001, slowEnvelope);
        // A crest of 4 gives (2/4)^3 = 0.125; the 0.02 floor takes over above a crest of about
        // 7.4.
        const double crestTarget = crest <= 2.0 ? 1.0 : std::max (0.02, std::pow (2.0 / crest, 3.0));
        crestGain += (crestGain <= crestTarget ? crestRiseCoef : crestFallCoef) * (crestTarget - crestGain);

        drive += driveCoef * (driveTarget - drive);
        // After the target drops, the wet path stays on until the smoothed drive has decayed too,
        // and only then fades.
        const double on = (driveTarget >= idleDrive || drive >= activeDriveFloor) ? 1.0 : 0.0;
        // Clamping to the goal lets the fade land on exactly 0, which the running test at the end
        // relies on.
        activation = on > activation ? std::min (on, activation + activationStep)
                                     : std::max (on, activation - activationStep);

        if (toneCounter == 0)
            updateTone (drive);
        if (++toneCounter >= toneUpdateInterval)
            toneCounter = 0;

        const double shaped = std::pow (std::max (0.0, drive), row.driveExponent);
        const double k2 = shaped * row.k2;
        const double k3 = shaped * row.k3;
        // Applies to the wet signal only: 0.98 dB at full drive is a factor of about 0.893.
        const double compensation = std::pow (10.0, -row.compensationDb * shaped / 20.0);
        const double m = crestGain / 4.0;
        const double w = activation * mixAmount;

        // Tone filters, then both channels through the oversampled shaper together.
        double u[2][4];
        double t[2];
        for (size_t ch = 0; ch < 2; ++ch)
        {
            t[ch] = x[ch];
            for (size_t f = 0; f < 3; ++f)
                t[ch] = channels[ch].toneState[f].process (channels[ch].tone[f], t[ch]);
        }
        Oversampler4x::upsamplePair (oversamplers[0], t[0], u[0], oversamplers[1], t[1], u[1]);
        for (auto& phases : u)
            for (double& v : phases)
                v = waveshape (v, k2, k3, m);
        double down[2] = { 0.0, 0.0 };
        Oversampler4x::downsamplePair (oversamplers[0], u[0], down[0], oversamplers[1], u[1], down[1]);

        for (size_t ch = 0; ch < 2; ++ch)
        {
            auto& c = channels[ch];
            const double y = down[ch];

            // Output is the change in input plus most of the previous output, so a constant offset
            // decays to 0.
            double z = y - c.dcPrevIn + dcCoef * c.dcPrevOut;
            if (! std::isfinite (z))
            {
                // Only reachable by overflow inside the filters: start the wet path afresh.
                oversamplers[ch].reset();
                for (auto& s : c.toneState)
                    s.reset();
                c.dcPrevIn = c.dcPrevOut = z = 0.0;
            }
            else
            {
                c.dcPrevIn = y;
                c.dcPrevOut = z;
            }

            // Runs for every sample whatever the mix, keeping the delay filled and in step. With w
            // at 0 the output is exactly this dry sample.
            const double dry = c.dry.process (x[ch]);
            buffers[ch][i] = (float) (dry + (z * compensation - dry) * w);
        }
    }

    // Stops only after the fade has reached 0, when the output already equals the delayed dry
    // signal, so the change to the idle path is seamless.
    if (activation <= 0.0 && driveTarget < idleDrive)
        running = false;
}
