// Chain routing and latency. Active slots 0 .. chainSize - 1 run in series when their lane is 0;
// a maximal run of slots with lanes 1..6 forms a parallel section: the chain signal is split
// into the used branch lanes (scaled by send and drive) and a dry lane, each lane runs its
// slots in series, the lanes are delayed to a common latency and summed with their returns,
// the dry gain and the section output. Bypassing a slot fades it over 150 ms without changing
// the chain's latency.

#include "TarnelCompressorProcessor.h"

#include "processor/slot/CompressorSlot.h"

#include <cmath>

namespace
{
// Serial slots delay their dry signal through a ring of this size, so that delay is limited to
// 2047 samples.
constexpr int slotRingSize = 2048;
// Limits the delay that lines up a section's lanes to 8191 samples.
constexpr int alignRingSize = 8192;

bool allFinite (const float* data, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        if (! std::isfinite (data[i]))
            return false;
    return true;
}

// Stops exactly on the target instead of overshooting: 0.9 toward 1.0 by 0.25 gives 1.0. The
// bypass code relies on this, because it compares fades with 0.0 and 1.0 directly.
double moveToward (double value, double target, double step) noexcept
{
    return value < target ? std::min (value + step, target) : std::max (value - step, target);
}
} // namespace

// A missing parameter or a value that is not finite counts as lane 0, so the slot runs in series.
// Other values are rounded and limited, so 2.6 becomes lane 3 and the result can index arrays of
// numLanes + 1 entries.
int TarnelCompressorProcessor::slotLaneOf (int slotIndex) const noexcept
{
    const auto* p = slotLaneValue[(size_t) juce::jlimit (0, numSlots - 1, slotIndex)];
    if (p == nullptr)
        return 0;
    const float v = p->load();
    return std::isfinite (v) ? juce::jlimit (0, numLanes, (int) std::lround (v)) : 0;
}

bool TarnelCompressorProcessor::isSlotBypassed (int slotIndex) const noexcept
{
    return rawValue (slotBypassValue[(size_t) juce::jlimit (0, numSlots - 1, slotIndex)], 0.0f) > 0.5f;
}

int TarnelCompressorProcessor::slotLatency (int slotIndex) const noexcept
{
    return slots[(size_t) juce::jlimit (0, numSlots - 1, slotIndex)]->getLatency();
}

// Serial slots add their latency, while a parallel section adds only that of its slowest lane. A
// serial slot of 10 samples followed by slots on lanes 1, 1 and 2 with 5, 5 and 30 gives 10 + max
// (10, 30) = 40. The grouping must match the one in processChain and processSection, or the total
// no longer describes the delay they produce.
int TarnelCompressorProcessor::computeChainLatency() const noexcept
{
    const int c = getChainSize();
    int total = 0;
    int k = 0;

    while (k < c)
    {
        if (slotLaneOf (k) == 0)
        {
            total += slotLatency (k);
            ++k;
            continue;
        }

        std::array<int, numLanes + 1> laneLatency {};
        for (; k < c && slotLaneOf (k) != 0; ++k)
            laneLatency[(size_t) slotLaneOf (k)] += slotLatency (k);

        int longest = 0;
        for (int p = 1; p <= numLanes; ++p)
            longest = std::max (longest, laneLatency[(size_t) p]);
        total += longest;
    }

    return total;
}

// Works in place on left and right: each serial slot or section takes what the one before it left
// there. Re-entry resets come before the routing loop, so no slot processes audio with state from
// an earlier run.
void TarnelCompressorProcessor::processChain (float* left, float* right, const float* scLeft, const float* scRight, int n) noexcept
{
    const int c = getChainSize();
    const double glide = glideFactor (n);

    // Lanes are read once per call, so the reset check, the section bounds and the lane routing
    // agree even if a parameter changes meanwhile.
    std::array<int, numSlots> lanes {};
    for (int i = 0; i < numSlots; ++i)
        lanes[(size_t) i] = slotLaneOf (i);

    // A slot that (re-)enters the chain or changes its lane starts from clean state, so its
    // delay lines and envelopes do not replay audio from the last time it ran.
    for (int i = 0; i < numSlots; ++i)
    {
        const bool active = i < c;
        const int laneKey = lanes[(size_t) i];
        if (active && (! slotWasActive[(size_t) i] || slotLastLane[(size_t) i] != laneKey))
            slots[(size_t) i]->resetForReentry();
        // Recorded for inactive slots too, so a slot that drops out of the chain is seen as
        // re-entering when the chain grows again.
        slotWasActive[(size_t) i] = active;
        slotLastLane[(size_t) i] = laneKey;
    }

    int sectionsDone = 0;
    int k = 0;
    while (k < c)
    {
        if (lanes[(size_t) k] == 0)
        {
            processSerialSlot (k, left, right, scLeft, scRight, n);
            ++k;
        }
        else
        {
            // Returns the index after the section's last slot. The section holds at least slot k,
            // so the loop moves on.
            k = processSection (k, c, sectionsDone, lanes, left, right, scLeft, scRight, n, glide);
            ++sectionsDone;
        }
    }

    // From the next call on, section gains glide toward their targets instead of jumping to them.
    sectionGainsPrimed = true;
}

void TarnelCompressorProcessor::processSerialSlot (int k, float* left, float* right, const float* scLeft, const float* scRight, int n) noexcept
{
    auto& slot = *slots[(size_t) k];
    auto& ring = slotDryRings[(size_t) k];
    const double h = isSlotBypassed (k) ? 1.0 : 0.0;
    // Fade change per sample for a full fade in 150 ms: at 48000 Hz this is 1 / 7200, so 7200
    // samples. Without a valid sample rate the fade completes in one sample.
    const double step = currentSampleRate > 0.0 ? 1000.0 / (currentSampleRate * 150.0) : 1.0;
    const bool ringsReady = (int) ring.left.size() == slotRingSize && (int) ring.right.size() == slotRingSize;
    double& fade = slotBypassFade[(size_t) k];

    // Fully active slots still record their input, so that when a bypass begins the ring already
    // holds the past samples the delayed dry signal needs.
    if (h == 0.0 && fade <= 0.0)
    {
        if (ringsReady)
            for (int i = 0; i < n; ++i)
            {
                ring.left[(size_t) ring.writePosition] = left[i];
                ring.right[(size_t) ring.writePosition] = right[i];
                ring.writePosition = (ring.writePosition + 1) % slotRingSize;
            }
        slot.process (left, right, scLeft, scRight, n);
        return;
    }

    if ((int) slotScratch[0].size() < n || (int) slotScratch[1].size() < n || ! ringsReady)
        return;

    float* wetL = slotScratch[0].data();
    float* wetR = slotScratch[1].data();
    // The slot works on a copy because left and right are still needed as the dry input below. It
    // keeps running while bypassed, so its state follows the signal and is current when the fade
    // returns.
    std::copy (left, left + n, wetL);
    std::copy (right, right + n, wetR);
    slot.process (wetL, wetR, scLeft, scRight, n);

    const int delay = juce::jlimit (0, slotRingSize - 1, slotLatency (k));
    int t = ring.writePosition;

    for (int i = 0; i < n; ++i)
    {
        // The write comes before the read, so a delay of 0 returns the current sample. Adding the
        // ring size keeps the read index from going negative: position 5 with delay 10 reads 2043.
        ring.left[(size_t) t] = left[i];
        ring.right[(size_t) t] = right[i];
        const int readPos = (t - delay + slotRingSize) % slotRingSize;
        const float dryL = ring.left[(size_t) readPos];
        const float dryR = ring.right[(size_t) readPos];

        // The fade is a reference to the stored position, so it carries over between calls, and a
        // bypass toggled halfway turns back from where it stands.
        fade = moveToward (fade, h, step);
        const float x = fade >= 1.0 ? 1.0f : raisedCosine (fade);
        left[i] = wetL[i] + (dryL - wetL[i]) * x;
        right[i] = wetR[i] + (dryR - wetR[i]) * x;
        t = (t + 1) % slotRingSize;
    }

    ring.writePosition = t;
}

int TarnelCompressorProcessor::processSection (int first, int c, int sectionIndex, const std::array<int, numSlots>& lanes,
                                               float* left, float* right, const float* scLeft, const float* scRight,
                                               int n, double glide) noexcept
{
    // Limited so that the index stays inside the section arrays however many sections the chain
    // forms.
    const int m = std::min (sectionIndex, numSections - 1);
    auto& gains = sectionGains[(size_t) m];
    const auto& values = sectionValue[(size_t) m];

    // Targets in the order Drive, Out, Dry, Return 1..6, Send 1..6.
    for (int g = 0; g < 15; ++g)
    {
        // Drive and Out are converted from decibels, Dry and the returns are used as linear
        // factors, and the sends are decibels with a floor: -6 gives about 0.5, while -59.5 or
        // less gives exact silence.
        const auto* p = values[(size_t) g];
        double target;
        if (g <= 1)
            target = p != nullptr ? std::pow (10.0, (double) p->load() / 20.0) : 1.0;
        else if (g <= 8)
            target = p != nullptr ? (double) p->load() : 0.5;
        else if (p == nullptr)
            target = 1.0;
        else
            target = p->load() <= -59.5f ? 0.0 : std::pow (10.0, (double) p->load() / 20.0);

        double& smoothed = gains[(size_t) g];
        // The first call starts on the target, which makes the glide below add nothing. Later
        // calls cover a fraction of the distance: with a glide of 0.25, a gain going from 0 to 1
        // passes 0.25 and then 0.4375.
        if (! sectionGainsPrimed)
            smoothed = target;
        smoothed += (target - smoothed) * glide;
    }

    int end = first;
    while (end < c && lanes[(size_t) end] != 0)
        ++end;

    std::array<bool, numLanes + 1> used {};
    for (int j = first; j < end; ++j)
        used[(size_t) lanes[(size_t) j]] = true;

    // Buffers are stored as left/right pairs, with lane p in pair p - 1 and the dry lane, numbered
    // 0, in the pair after the last branch. With six lanes, lane 1 uses buffers 0 and 1 and the
    // dry lane 12 and 13.
    const auto laneL = [this] (int p) { return laneBuffers[(size_t) (2 * (p == 0 ? numLanes : p - 1))].data(); };
    const auto laneR = [this] (int p) { return laneBuffers[(size_t) (2 * (p == 0 ? numLanes : p - 1) + 1)].data(); };

    // The signal stays as it is when the buffers are too short. The section's end is still
    // returned, as the caller's loop would not advance otherwise.
    if ((int) laneBuffers[0].size() < n)
        return end;

    // Feed the used lanes, then the dry lane.
    const float drive = (float) gains[0];
    for (int p = 1; p <= numLanes; ++p)
    {
        if (! used[(size_t) p])
            continue;
        // Drive is folded into each send, so it raises the branches but not the dry lane, which is
        // copied at its original level.
        const float g = (float) gains[(size_t) (8 + p)] * drive;
        float* dl = laneL (p);
        float* dr = laneR (p);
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
    std::copy (left, left + n, laneL (0));
    std::copy (right, right + n, laneR (0));

    // Run the section's slots in chain order on their lanes.
    std::array<double, numLanes + 1> fadeStart {}, fadeEnd {};
    std::array<int, numLanes + 1> latency {};
    const double step = currentSampleRate > 0.0 ? 1000.0 / (currentSampleRate * 150.0) : 1.0;

    for (int j = first; j < end; ++j)
    {
        const int p = lanes[(size_t) j];
        const double h = isSlotBypassed (j) ? 1.0 : 0.0;
        double& fade = slotBypassFade[(size_t) j];
        const double before = fade;
        // Moves the fade by a whole block at once, unlike the per-sample fade of a serial slot.
        // The values before and after are kept for the ramp in the mix.
        fade = moveToward (fade, h, step * n);
        // The slot furthest into bypass decides for its lane. Bypassing one slot therefore fades
        // its whole lane out of the sum, rather than passing that lane's input through.
        fadeStart[(size_t) p] = std::max (fadeStart[(size_t) p], before);
        fadeEnd[(size_t) p] = std::max (fadeEnd[(size_t) p], fade);

        // Slots sharing a lane process the same buffer in turn, which puts them in series.
        // Bypassed slots also run and count toward the latency, so the alignment below does not
        // shift during a fade.
        slots[(size_t) j]->process (laneL (p), laneR (p), scLeft, scRight, n);
        latency[(size_t) p] += slotLatency (j);
    }

    // Align every used lane (and the dry lane, latency 0) to the longest branch.
    int longest = 0;
    for (int p = 1; p <= numLanes; ++p)
        if (used[(size_t) p])
            longest = std::max (longest, latency[(size_t) p]);

    for (int p = 0; p <= numLanes; ++p)
    {
        if (p != 0 && ! used[(size_t) p])
            continue;
        // With lane latencies of 100 and 30, the second lane is delayed by 70, the dry lane by 100
        // and the first not at all.
        const int gap = longest - (p == 0 ? 0 : latency[(size_t) p]);
        if (gap <= 0)
            continue;

        auto& ring = alignRings[(size_t) m][(size_t) (p == 0 ? numLanes : p - 1)];
        if ((int) ring.left.size() != alignRingSize)
            continue;
        const int d = std::min (gap, alignRingSize - 1);
        float* dl = laneL (p);
        float* dr = laneR (p);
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

    // Mix: branch lanes in increasing number, the dry lane last.
    bool anyFade = false;
    // Lets the mix skip the cosine shaping when no used lane is fading.
    for (int p = 1; p <= numLanes; ++p)
        anyFade = anyFade || (used[(size_t) p] && (fadeStart[(size_t) p] > 0.0 || fadeEnd[(size_t) p] > 0.0));

    for (int i = 0; i < n; ++i)
    {
        float sumL = 0.0f, sumR = 0.0f;
        for (int p = 1; p <= numLanes + 1; ++p)
        {
            const int lane = p == numLanes + 1 ? 0 : p;
            if (lane != 0 && ! used[(size_t) lane])
                continue;

            const float g = (float) (lane == 0 ? gains[2] : gains[(size_t) (2 + lane)]);
            float w = g;
            if (anyFade && lane != 0)
            {
                const float ws = (1.0f - raisedCosine (fadeStart[(size_t) lane])) * g;
                const float we = (1.0f - raisedCosine (fadeEnd[(size_t) lane])) * g;
                // Ramps linearly from the start weight to the end weight, reaching the latter on
                // the last sample: 1 to 0 over five samples gives 1, 0.75, 0.5, 0.25, 0. A single
                // sample takes the end weight, since n - 1 would divide by zero.
                w = n == 1 ? we : ws + (we - ws) * (float) i / (float) (n - 1);
            }
            sumL += w * laneL (lane)[i];
            sumR += w * laneR (lane)[i];
        }
        left[i] = sumL;
        right[i] = sumR;
    }

    // Applied after the sum, so it scales the dry lane along with the branches.
    const float out = (float) gains[1];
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
        // Covers the dry lane's ring and those of unused lanes too. Write positions can stay, as a
        // ring full of zeros reads the same from any position.
        for (auto& ring : alignRings[(size_t) m])
        {
            std::fill (ring.left.begin(), ring.left.end(), 0.0f);
            std::fill (ring.right.begin(), ring.right.end(), 0.0f);
        }
    }

    return end;
}
