// Chain routing and latency. A parallel section splits the chain signal into the used branch
// lanes (scaled by send and drive) and a dry lane, runs each lane's slots in series, delays the
// lanes to a common latency and sums them with their returns, the dry gain and the section
// output.

#include "ChainRouter.h"

#include "processor/HostBypassFader.h"
#include "processor/dsp/RingCopy.h"
#include "processor/ParameterDispatch.h"
#include "processor/slot/CompressorSlot.h"

#include <cmath>

namespace
{
constexpr int slotRingSize = 2048;
constexpr int alignRingSize = 8192;

// A section's Dry and Return level without a parameter, and the Send level that turns a send off.
constexpr double defaultReturnLevel = 0.5;
constexpr float sendOffDb = -59.5f;

bool allFinite (const float* data, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        if (! std::isfinite (data[i]))
            return false;
    return true;
}

double moveToward (double value, double target, double step) noexcept
{
    return value < target ? std::min (value + step, target) : std::max (value - step, target);
}

float raisedCosine (double x) noexcept
{
    return HostBypassFader::raisedCosine (x);
}

// The lane a raw value selects: the nearest whole number (halves away from zero, as lround
// rounds) limited to 0..numLanes, and 0 for a value that is not finite. Read for every slot in
// every sub-block, so without a library call: the limit comes first, and below 2^23 adding 0.5
// in double and truncating rounds as lround does.
int nearestLane (float v) noexcept
{
    if (! (v >= 0.0f) || ! std::isfinite (v)) // negative, infinite or not a number
        return 0;
    return v >= (float) ChainRouter::numLanes ? ChainRouter::numLanes : (int) ((double) v + 0.5);
}
} // namespace

void ChainRouter::StereoRing::assign (int size)
{
    left.assign ((size_t) size, 0.0f);
    right.assign ((size_t) size, 0.0f);
    writePosition = 0;
}

void ChainRouter::StereoRing::clear() noexcept
{
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    writePosition = 0;
}

void ChainRouter::cachePointers (juce::AudioProcessorValueTreeState& parameters)
{
    chainSizeValue = parameters.getRawParameterValue ("chainSize");

    for (int s = 0; s < numSlots; ++s)
    {
        slotBypassValue[(size_t) s] = parameters.getRawParameterValue (slotParameterId ("slotBypass", s));
        slotLaneValue[(size_t) s] = parameters.getRawParameterValue (slotParameterId ("slotLane", s));
    }

    for (int n = 1; n <= numSections; ++n)
    {
        auto& section = sectionValue[(size_t) n - 1];
        section[(size_t) SectionControl::drive] = parameters.getRawParameterValue (sectionParameterId ("sectionDrive", n));
        section[(size_t) SectionControl::out] = parameters.getRawParameterValue (sectionParameterId ("sectionOut", n));
        section[(size_t) SectionControl::dry] = parameters.getRawParameterValue (sectionParameterId ("sectionDry", n));
        for (int j = 1; j <= numLanes; ++j)
        {
            section[(size_t) (SectionControl::firstReturn - 1 + j)] =
                parameters.getRawParameterValue (sectionLaneParameterId ("sectionRet", n, j));
            section[(size_t) (SectionControl::firstSend - 1 + j)] =
                parameters.getRawParameterValue (sectionLaneParameterId ("sectionSend", n, j));
        }
    }
}

void ChainRouter::prepare (int laneLength, int scratchLength)
{
    for (auto& lane : laneBuffers)
        lane.assign ((size_t) laneLength, 0.0f);
    for (auto& scratch : slotScratch)
        scratch.assign ((size_t) scratchLength, 0.0f);
    for (auto& ring : slotDryRings)
        ring.assign (slotRingSize);
    for (auto& section : alignRings)
        for (auto& ring : section)
            ring.assign (alignRingSize);
    sectionGainsPrimed = false;

    // Every slot starts from clean state; those outside the chain are reset again on entry.
    slotWasActive.fill (false);
}

void ChainRouter::reset() noexcept
{
    for (auto& section : alignRings)
        for (auto& ring : section)
            ring.clear();
    sectionGainsPrimed = false;

    for (auto& ring : slotDryRings)
        ring.clear();
}

void ChainRouter::armSlotFades() noexcept
{
    for (int s = 0; s < numSlots; ++s)
        slotBypassFade[(size_t) s] = isSlotBypassed (s) ? 1.0 : 0.0;
}

int ChainRouter::getChainSize() const noexcept
{
    if (chainSizeValue == nullptr)
        return 1;
    const float v = chainSizeValue->load();
    if (! (v > 0.0f))
        return 1;
    return juce::jlimit (1, numSlots, (int) std::lround (v));
}

int ChainRouter::laneOf (int slotIndex) const noexcept
{
    const auto* p = slotLaneValue[(size_t) juce::jlimit (0, numSlots - 1, slotIndex)];
    if (p == nullptr)
        return 0;
    return nearestLane (p->load());
}

bool ChainRouter::isSlotBypassed (int slotIndex) const noexcept
{
    return rawParameterValue (slotBypassValue[(size_t) juce::jlimit (0, numSlots - 1, slotIndex)], 0.0f) > 0.5f;
}

int ChainRouter::slotLatency (int slotIndex) const noexcept
{
    return slots[(size_t) juce::jlimit (0, numSlots - 1, slotIndex)]->getLatency();
}

int ChainRouter::computeLatency() const noexcept
{
    const int c = getChainSize();
    int total = 0;
    int k = 0;

    while (k < c)
    {
        if (laneOf (k) == 0)
        {
            total += slotLatency (k);
            ++k;
            continue;
        }

        std::array<int, numLanes + 1> laneLatency {};
        for (; k < c && laneOf (k) != 0; ++k)
            laneLatency[(size_t) laneOf (k)] += slotLatency (k);

        int longest = 0;
        for (int p = 1; p <= numLanes; ++p)
            longest = std::max (longest, laneLatency[(size_t) p]);
        total += longest;
    }

    return total;
}

namespace
{
// The first slot's measurements from sample at on, in storage (null: none were taken).
const CompressorSlot::MeasuredInput* leadMeasurement (const double* terms, const float* pairs, int at,
                                                      CompressorSlot::MeasuredInput& storage) noexcept
{
    if (terms == nullptr)
        return nullptr;
    storage = { terms + at, pairs + at };
    return &storage;
}
} // namespace

void ChainRouter::beginBlock() noexcept
{
    const int c = getChainSize();
    blockChainSize = c;
    blockAllSerial = true;

    // Only the active slots' lanes are read: a slot outside the chain resets on entry whatever
    // its lane was, so the lane kept for it does not matter.
    blockLanes.fill (0);
    for (int i = 0; i < c; ++i)
    {
        blockLanes[(size_t) i] = laneOf (i);
        blockBypassed[(size_t) i] = isSlotBypassed (i);
        blockAllSerial = blockAllSerial && blockLanes[(size_t) i] == 0;
    }
    reentryPending = true;
    leadInputTaken = false;
    leadAlone = false;
    leadTerms = nullptr;
    leadPairs = nullptr;
}

void ChainRouter::takeBlockInput (const float* left, const float* right, int n, const double* terms, const float* pairs) noexcept
{
    // The first slot's input is the chain's while it runs in series: nothing before it changes
    // the block. Its dry ring is read only while it fades, and a slot that starts the block
    // unbypassed and unfaded does not fade in it, so the ring may take the whole block before the
    // slot has run.
    auto& ring = slotDryRings[0];
    leadInputTaken = false;
    leadAlone = false;
    const bool measured = blockLanes[0] == 0 && terms != nullptr && pairs != nullptr;
    leadTerms = measured ? terms : nullptr;
    leadPairs = measured ? pairs : nullptr;
    leadPosition = 0;
    if (blockLanes[0] != 0 || blockBypassed[0] || slotBypassFade[0] > 0.0 || n <= 0 || n > slotRingSize
        || (int) ring.left.size() != slotRingSize || (int) ring.right.size() != slotRingSize)
        return;
    ringcopy::write (ring.left.data(), slotRingSize, ring.writePosition, left, n);
    ring.writePosition = ringcopy::write (ring.right.data(), slotRingSize, ring.writePosition, right, n);
    leadInputTaken = true;
    leadAlone = blockAllSerial && blockChainSize == 1;
}

void ChainRouter::resetEnteringSlots() noexcept
{
    // A slot that (re-)enters the chain or changes its lane starts from clean state, so its
    // delay lines and envelopes do not replay audio from the last time it ran. This runs in the
    // block's first sub-block, after its smoothing step, as the slot's own settings expect.
    reentryPending = false;
    for (int i = 0; i < numSlots; ++i)
    {
        const bool active = i < blockChainSize;
        const int laneKey = blockLanes[(size_t) i];
        if (active && (! slotWasActive[(size_t) i] || slotLastLane[(size_t) i] != laneKey))
            slots[(size_t) i]->resetForReentry();
        slotWasActive[(size_t) i] = active;
        slotLastLane[(size_t) i] = laneKey;
    }
}

void ChainRouter::process (float* left, float* right, const float* scLeft, const float* scRight, int n, double glide,
                           double fadeStep) noexcept
{
    if (reentryPending)
        resetEnteringSlots();

    const int c = blockChainSize;

    if (blockAllSerial)
    {
        int k = 0;
        if (leadInputTaken)
        {
            // The first slot runs unbypassed and unfaded all block, its dry ring written already.
            CompressorSlot::MeasuredInput lead;
            slots[0]->process (left, right, scLeft, scRight, n, leadMeasurement (leadTerms, leadPairs, leadPosition, lead));
            k = 1;
        }
        for (; k < c; ++k)
            processSerialSlot (k, blockBypassed[(size_t) k], left, right, scLeft, scRight, n, fadeStep);
        sectionGainsPrimed = true;
        leadPosition += n;
        return;
    }

    int sectionsDone = 0;
    int k = 0;
    while (k < c)
    {
        if (blockLanes[(size_t) k] == 0)
        {
            processSerialSlot (k, blockBypassed[(size_t) k], left, right, scLeft, scRight, n, fadeStep);
            ++k;
        }
        else
        {
            k = processSection (k, c, sectionsDone, blockLanes, left, right, scLeft, scRight, n, glide, fadeStep);
            ++sectionsDone;
        }
    }

    sectionGainsPrimed = true;
    leadPosition += n;
}

void ChainRouter::processSerialSlot (int k, bool bypassed, float* left, float* right, const float* scLeft, const float* scRight,
                                     int n, double fadeStep) noexcept
{
    auto& slot = *slots[(size_t) k];
    auto& ring = slotDryRings[(size_t) k];
    const double h = bypassed ? 1.0 : 0.0;
    const double step = fadeStep;
    const bool ringsReady = (int) ring.left.size() == slotRingSize && (int) ring.right.size() == slotRingSize;
    double& fade = slotBypassFade[(size_t) k];
    CompressorSlot::MeasuredInput lead;
    const CompressorSlot::MeasuredInput* measured = k == 0 ? leadMeasurement (leadTerms, leadPairs, leadPosition, lead) : nullptr;

    if (h == 0.0 && fade <= 0.0)
    {
        if (k == 0 && leadInputTaken)
        {
            // takeBlockInput wrote this sub-block's input already.
        }
        else if (ringsReady && n <= slotRingSize)
        {
            const int size = (int) ring.left.size();
            ringcopy::write (ring.left.data(), size, ring.writePosition, left, n);
            ring.writePosition = ringcopy::write (ring.right.data(), size, ring.writePosition, right, n);
        }
        else if (ringsReady)
            for (int i = 0; i < n; ++i)
            {
                ring.left[(size_t) ring.writePosition] = left[i];
                ring.right[(size_t) ring.writePosition] = right[i];
                ring.writePosition = (ring.writePosition + 1) % slotRingSize;
            }
        slot.process (left, right, scLeft, scRight, n, measured);
        return;
    }

    if ((int) slotScratch[0].size() < n || (int) slotScratch[1].size() < n || ! ringsReady)
        return;

    float* wetL = slotScratch[0].data();
    float* wetR = slotScratch[1].data();
    std::copy (left, left + n, wetL);
    std::copy (right, right + n, wetR);
    slot.process (wetL, wetR, scLeft, scRight, n, measured);

    const int delay = juce::jlimit (0, slotRingSize - 1, slotLatency (k));
    int t = ring.writePosition;

    for (int i = 0; i < n; ++i)
    {
        ring.left[(size_t) t] = left[i];
        ring.right[(size_t) t] = right[i];
        const int readPos = (t - delay + slotRingSize) % slotRingSize;
        const float dryL = ring.left[(size_t) readPos];
        const float dryR = ring.right[(size_t) readPos];

        fade = moveToward (fade, h, step);
        const float x = fade >= 1.0 ? 1.0f : raisedCosine (fade);
        left[i] = wetL[i] + (dryL - wetL[i]) * x;
        right[i] = wetR[i] + (dryR - wetR[i]) * x;
        t = (t + 1) % slotRingSize;
    }

    ring.writePosition = t;
}

float* ChainRouter::laneLeft (int lane) noexcept
{
    return laneBuffers[(size_t) (2 * (lane == 0 ? numLanes : lane - 1))].data();
}

float* ChainRouter::laneRight (int lane) noexcept
{
    return laneBuffers[(size_t) (2 * (lane == 0 ? numLanes : lane - 1) + 1)].data();
}

int ChainRouter::processSection (int first, int c, int sectionIndex, const std::array<int, numSlots>& lanes,
                                 float* left, float* right, const float* scLeft, const float* scRight,
                                 int n, double glide, double fadeStep) noexcept
{
    const int m = std::min (sectionIndex, numSections - 1);
    glideSectionGains (m, glide);

    SectionLanes section;
    section.first = first;
    section.end = first;
    while (section.end < c && lanes[(size_t) section.end] != 0)
        ++section.end;
    for (int j = first; j < section.end; ++j)
        section.used[(size_t) lanes[(size_t) j]] = true;

    if ((int) laneBuffers[0].size() < n)
        return section.end;

    feedSectionLanes (section, m, left, right, n);
    runSectionSlots (section, lanes, blockBypassed, scLeft, scRight, n, fadeStep);
    alignSectionLanes (section, m, n);
    mixSectionLanes (section, m, left, right, n);
    finishSectionOutput (m, left, right, n);
    return section.end;
}

void ChainRouter::glideSectionGains (int section, double glide) noexcept
{
    auto& gains = sectionGains[(size_t) section];
    const auto& values = sectionValue[(size_t) section];

    // Drive and Out are dB gains, Dry and the returns linear (0.5 without a parameter), the
    // sends dB gains that are off at their bottom.
    for (int g = 0; g < SectionControl::count; ++g)
    {
        const auto* p = values[(size_t) g];
        double target;
        if (g < SectionControl::dry)
            target = p != nullptr ? std::pow (10.0, (double) p->load() / 20.0) : 1.0;
        else if (g < SectionControl::firstSend)
            target = p != nullptr ? (double) p->load() : defaultReturnLevel;
        else if (p == nullptr)
            target = 1.0;
        else
            target = p->load() <= sendOffDb ? 0.0 : std::pow (10.0, (double) p->load() / 20.0);

        double& smoothed = gains[(size_t) g];
        if (! sectionGainsPrimed)
            smoothed = target;
        smoothed += (target - smoothed) * glide;
    }
}

void ChainRouter::feedSectionLanes (const SectionLanes& section, int m, const float* left, const float* right,
                                    int n) noexcept
{
    // Feed the used lanes, then the dry lane.
    const auto& gains = sectionGains[(size_t) m];
    const float drive = (float) gains[(size_t) SectionControl::drive];
    for (int p = 1; p <= numLanes; ++p)
    {
        if (! section.used[(size_t) p])
            continue;
        const float g = (float) gains[(size_t) (SectionControl::firstSend - 1 + p)] * drive;
        float* dl = laneLeft (p);
        float* dr = laneRight (p);
        if (g == 1.0f)
        {
            std::copy (left, left + n, dl);
            std::copy (right, right + n, dr);
        }
        else
            for (int i = 0; i < n; ++i)
            {
                dl[i] = left[i] * g;
                dr[i] = right[i] * g;
            }
    }
    std::copy (left, left + n, laneLeft (0));
    std::copy (right, right + n, laneRight (0));
}

void ChainRouter::runSectionSlots (SectionLanes& section, const std::array<int, numSlots>& laneOfSlot,
                                   const std::array<bool, numSlots>& bypassed, const float* scLeft, const float* scRight, int n,
                                   double fadeStep) noexcept
{
    // Run the section's slots in chain order on their lanes.
    const double step = fadeStep;

    for (int j = section.first; j < section.end; ++j)
    {
        const int p = laneOfSlot[(size_t) j];
        const double h = bypassed[(size_t) j] ? 1.0 : 0.0;
        double& fade = slotBypassFade[(size_t) j];
        const double before = fade;
        fade = moveToward (fade, h, step * n);
        section.fadeStart[(size_t) p] = std::max (section.fadeStart[(size_t) p], before);
        section.fadeEnd[(size_t) p] = std::max (section.fadeEnd[(size_t) p], fade);

        slots[(size_t) j]->process (laneLeft (p), laneRight (p), scLeft, scRight, n);
        section.latency[(size_t) p] += slotLatency (j);
    }
}

void ChainRouter::alignSectionLanes (const SectionLanes& section, int m, int n) noexcept
{
    // Align every used lane (and the dry lane, latency 0) to the longest branch.
    int longest = 0;
    for (int p = 1; p <= numLanes; ++p)
        if (section.used[(size_t) p])
            longest = std::max (longest, section.latency[(size_t) p]);

    for (int p = 0; p <= numLanes; ++p)
    {
        if (p != 0 && ! section.used[(size_t) p])
            continue;
        const int gap = longest - (p == 0 ? 0 : section.latency[(size_t) p]);
        if (gap <= 0)
            continue;

        auto& ring = alignRings[(size_t) m][(size_t) (p == 0 ? numLanes : p - 1)];
        if ((int) ring.left.size() != alignRingSize)
            continue;
        const int d = std::min (gap, alignRingSize - 1);
        float* dl = laneLeft (p);
        float* dr = laneRight (p);
        for (int i = 0; i < n; ++i)
        {
            ring.left[(size_t) ring.writePosition] = dl[i];
            ring.right[(size_t) ring.writePosition] = dr[i];
            const int readPos = (ring.writePosition - d + alignRingSize) % alignRingSize;
            dl[i] = ring.left[(size_t) readPos];
            dr[i] = ring.right[(size_t) readPos];
            ring.writePosition = (ring.writePosition + 1) % alignRingSize;
        }
    }
}

void ChainRouter::mixSectionLanes (const SectionLanes& section, int m, float* left, float* right, int n) noexcept
{
    // Mix: branch lanes in increasing number, the dry lane last; a fading slot's lane follows
    // its fade linearly across the sub-block.
    const auto& gains = sectionGains[(size_t) m];
    bool anyFade = false;
    for (int p = 1; p <= numLanes; ++p)
        anyFade = anyFade
                  || (section.used[(size_t) p] && (section.fadeStart[(size_t) p] > 0.0 || section.fadeEnd[(size_t) p] > 0.0));

    for (int i = 0; i < n; ++i)
    {
        float sumL = 0.0f, sumR = 0.0f;
        for (int p = 1; p <= numLanes + 1; ++p)
        {
            const int lane = p == numLanes + 1 ? 0 : p;
            if (lane != 0 && ! section.used[(size_t) lane])
                continue;

            const float g = (float) (lane == 0 ? gains[(size_t) SectionControl::dry]
                                               : gains[(size_t) (SectionControl::firstReturn - 1 + lane)]);
            float w = g;
            if (anyFade && lane != 0)
            {
                const float ws = (1.0f - raisedCosine (section.fadeStart[(size_t) lane])) * g;
                const float we = (1.0f - raisedCosine (section.fadeEnd[(size_t) lane])) * g;
                w = n == 1 ? we : ws + (we - ws) * (float) i / (float) (n - 1);
            }
            sumL += w * laneLeft (lane)[i];
            sumR += w * laneRight (lane)[i];
        }
        left[i] = sumL;
        right[i] = sumR;
    }
}

void ChainRouter::finishSectionOutput (int m, float* left, float* right, int n) noexcept
{
    const float out = (float) sectionGains[(size_t) m][(size_t) SectionControl::out];
    if (out != 1.0f)
        for (int i = 0; i < n; ++i)
        {
            left[i] *= out;
            right[i] *= out;
        }

    // Lanes of finite but huge signals can still sum past the float range: as a slot does with
    // its output, such a sub-block is muted and the section's delay lines start again.
    if (! allFinite (left, n) || ! allFinite (right, n))
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        for (auto& ring : alignRings[(size_t) m])
        {
            std::fill (ring.left.begin(), ring.left.end(), 0.0f);
            std::fill (ring.right.begin(), ring.right.end(), 0.0f);
        }
    }
}
