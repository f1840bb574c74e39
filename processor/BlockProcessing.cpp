// The audio path: one host block, processed in place. The input is cleaned and kept in a short
// dry history, parameter changes are applied once per block, the chain runs in jittered
// sub-blocks of 2 to 24 samples (each after one smoothing step and before one metering step),
// and the host bypass crossfades against the dry input delayed by the reported latency.

#include "TarnelCompressorProcessor.h"

#include "processor/slot/CompressorSlot.h"

#include <cmath>

namespace
{
constexpr int chunkLength = 2048;
constexpr int maxChunkChannels = 64;

void raiseTo (std::atomic<float>& target, float value) noexcept
{
    float present = target.load();
    while (value > present && ! target.compare_exchange_weak (present, value))
    {
    }
}

float peakOf (const float* data, int n) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = std::max (peak, std::abs (data[i]));
    return peak;
}

void zeroNonFinite (float* data, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        if (! std::isfinite (data[i]))
            data[i] = 0.0f;
}

// A side-chain sample the circuits must not hear: not finite, or beyond the slots' input bound.
bool isUnusableKey (float x) noexcept
{
    return ! (std::abs (x) <= CompressorSlot::maxInputMagnitude);
}

bool hasUnusableKey (const float* data, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        if (isUnusableKey (data[i]))
            return true;
    return false;
}

// Calls process on consecutive chunks of a block, each a view on the same channel storage.
template <typename Process>
void processInChunks (juce::AudioBuffer<float>& buffer, int chunk, Process&& process)
{
    std::array<float*, maxChunkChannels> channels {};
    const int numChannels = buffer.getNumChannels();
    const int n = buffer.getNumSamples();

    for (int start = 0; start < n; start += chunk)
    {
        const int length = std::min (chunk, n - start);
        for (int c = 0; c < numChannels; ++c)
            channels[(size_t) c] = buffer.getWritePointer (c, start);
        juce::AudioBuffer<float> view (channels.data(), numChannels, length);
        process (view);
    }
}
} // namespace

int TarnelCompressorProcessor::nextSubBlockLength (uint32_t& seed, double maxDistance, double sampleRate) noexcept
{
    seed = seed * 1664525u + 1013904223u;
    int k = 8 + (int) ((seed >> 24) % 17u);

    if (maxDistance > 0.008)
    {
        const double s = sampleRate > 0.0 ? sampleRate : 96000.0;
        const double raw = s * 0.008 * 0.035 / maxDistance;
        const int limit = (int) juce::jlimit (4.0, 24.0, std::trunc (std::min (raw, 1.0e6)));
        const int lo = std::max (limit / 2, 2);
        const int span = limit + std::max (limit / 2, 1) - lo + 1;
        k = std::min (k, lo + (int) ((seed >> 8) % (uint32_t) span));
    }

    return k;
}

void TarnelCompressorProcessor::armBypassFades()
{
    fadesNeedArming = false;
    bypassFade = rawValue (bypassValue, 0.0f) > 0.5f ? 1.0 : 0.0;
    for (int s = 0; s < numSlots; ++s)
        slotBypassFade[(size_t) s] = isSlotBypassed (s) ? 1.0 : 0.0;
}

ICompressorCircuit* TarnelCompressorProcessor::focusedCircuit() const noexcept
{
    return &slots[(size_t) juce::jlimit (0, numSlots - 1, focusedSlot.load())]->getCurrent();
}

void TarnelCompressorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();

    if (fadesNeedArming && ! renderingForBypass)
        armBypassFades();

    if (! renderingForBypass && rawValue (bypassValue, 0.0f) > 0.5f)
    {
        processBlockBypassed (buffer, midi);
        return;
    }

    // Returning from bypass: long blocks run in chunks so the return fade can follow them.
    if (! renderingForBypass && bypassFade > 0.0 && n >= 4096 && buffer.getNumChannels() <= maxChunkChannels
        && dryInput.isReady())
    {
        processInChunks (buffer, chunkLength, [this, &midi] (juce::AudioBuffer<float>& view) { processBlock (view, midi); });
        return;
    }

    const bool applying = applyCounter.load() >= 1;
    if (! applying)
        applyPendingChanges();

    const int latency = computeChainLatency();
    if (latency != lastComputedLatency)
    {
        lastComputedLatency = latency;
        pendingLatency = latency; // the message thread's latency poll reports it
    }

    auto input = getBusBuffer (buffer, true, 0);
    auto output = getBusBuffer (buffer, false, 0);
    if (input.getNumChannels() == 0 || output.getNumChannels() == 0)
        return;
    const bool monoIn = input.getNumChannels() < 2;
    const bool monoOut = output.getNumChannels() < 2;

    if (n > (int) monoRightScratch.size())
    {
        const int limit = (int) monoRightScratch.size();
        if (limit >= 16 && buffer.getNumChannels() <= maxChunkChannels)
            processInChunks (buffer, limit, [this, &midi] (juce::AudioBuffer<float>& view) { processBlock (view, midi); });
        return;
    }

    // Side chain.
    const float* scL = nullptr;
    const float* scR = nullptr;
    if (getBusCount (true) > 1)
    {
        auto side = getBusBuffer (buffer, true, 1);
        if (side.getNumChannels() > 0)
        {
            scL = side.getReadPointer (0);
            scR = side.getReadPointer (side.getNumChannels() > 1 ? 1 : 0);
        }
    }

    const bool sideCopyReady = (int) sidechainCopy[0].size() >= n && (int) sidechainCopy[1].size() >= n;
    if (scL != nullptr && monoIn && ! monoOut && sideCopyReady)
    {
        // The right output channel shares storage with the side chain here: read it first.
        std::copy (scL, scL + n, sidechainCopy[0].data());
        std::copy (scR, scR + n, sidechainCopy[1].data());
        scL = sidechainCopy[0].data();
        scR = sidechainCopy[1].data();
    }

    float* L = output.getWritePointer (0);
    float* R;
    if (monoOut)
    {
        std::copy (L, L + n, monoRightScratch.data());
        R = monoRightScratch.data();
    }
    else
    {
        R = output.getWritePointer (1);
        if (monoIn)
            std::copy (L, L + n, R);
    }

    zeroNonFinite (L, n);
    zeroNonFinite (R, n);

    if (scL != nullptr && sideCopyReady && (hasUnusableKey (scL, n) || hasUnusableKey (scR, n)))
    {
        // Clean into the copies; the host's side-chain channels are never written.
        for (int i = 0; i < n; ++i)
        {
            const float l = scL[i], r = scR[i];
            sidechainCopy[0][(size_t) i] = isUnusableKey (l) ? 0.0f : l;
            sidechainCopy[1][(size_t) i] = isUnusableKey (r) ? 0.0f : r;
        }
        scL = sidechainCopy[0].data();
        scR = sidechainCopy[1].data();
    }

    dryInput.write (L, R, n);

    const bool magnitudesValid = (int) inputMagnitude.size() >= n;
    if (magnitudesValid)
        for (int i = 0; i < n; ++i)
            inputMagnitude[(size_t) i] = std::max (std::abs (L[i]), std::abs (R[i]));

    const int focused = juce::jlimit (0, numSlots - 1, focusedSlot.load());
    const bool muted = renderingForBypass || isSlotBypassed (focused);

    const float inL = peakOf (L, n), inR = peakOf (R, n);
    const float release = (float) std::exp (-(double) n / (std::max (currentSampleRate, 1.0) * 0.3));
    const auto hold = [release] (float& held, float peak) { held = peak > held ? peak : held * release; };
    hold (inputHold[0], muted ? 0.0f : inL);
    hold (inputHold[1], muted ? 0.0f : inR);
    inputPeak[0] = inputHold[0];
    inputPeak[1] = inputHold[1];

    for (int pos = 0; pos < n;)
    {
        const int k = std::min (nextSubBlockLength (subBlockSeed, dispatch.getMaxPendingDistance(), currentSampleRate), n - pos);

        if (! applying)
            smoothAndPushParameters (k);

        processChain (L + pos, R + pos, scL != nullptr ? scL + pos : nullptr, scR != nullptr ? scR + pos : nullptr, k);
        updateMeters (L, R, magnitudesValid, muted, pos, k);
        pos += k;
    }

    // Return from bypass: fade from the delayed dry input to the processed signal.
    if (! renderingForBypass && bypassFade > 0.0 && dryInput.isReady() && n < 4096)
    {
        const int delay = juce::jlimit (0, 4096, reportedLatency.load());
        const double step = currentSampleRate > 0.0 ? 1000.0 / (currentSampleRate * 150.0) : 1.0;
        float* channels[2] = { L, R };

        for (int i = 0; i < n && bypassFade > 0.0; ++i)
        {
            bypassFade = std::max (bypassFade - step, 0.0);
            const float x = raisedCosine (bypassFade);
            for (int c = 0; c < 2; ++c)
            {
                const float d = dryInput.delayed (c, n, i, delay);
                channels[c][i] = channels[c][i] + (d - channels[c][i]) * x;
            }
        }
    }

    const float outL = peakOf (L, n), outR = peakOf (R, n);
    hold (outputHold[0], muted ? 0.0f : outL);
    hold (outputHold[1], muted ? 0.0f : outR);
    outputPeak[0] = outputHold[0];
    outputPeak[1] = outputHold[1];

    const float target = muted ? 0.0f : 1.0f;
    float a = activity.load();
    a = a + (float) (1.0 - std::exp (-(double) n / (std::max (currentSampleRate, 1.0) * 0.08))) * (target - a);
    if (std::abs (a - target) < 0.001f)
        a = target;
    activity = a;

    if (! muted)
    {
        raiseTo (inputPeakMax, std::max (inL, inR));
        raiseTo (outputPeakMax, std::max (outL, outR));
        if (auto* c = focusedCircuit())
        {
            raiseTo (gainReductionMax, (float) -c->getGainReduction());
            raiseTo (meterReadingMax, (float) -c->getMeter());
        }
    }
}

void TarnelCompressorProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();

    if (fadesNeedArming)
        armBypassFades();

    auto input = getBusBuffer (buffer, true, 0);
    auto output = getBusBuffer (buffer, false, 0);
    if (input.getNumChannels() == 0 || output.getNumChannels() == 0 || n == 0)
        return;

    if (n >= 4096 && buffer.getNumChannels() <= maxChunkChannels)
    {
        processInChunks (buffer, chunkLength, [this, &midi] (juce::AudioBuffer<float>& view) { processBlockBypassed (view, midi); });
        return;
    }

    if (! dryInput.isReady() || n >= 4096)
        return;

    bool haveCopy = false;
    if (bypassScratch.getNumChannels() >= buffer.getNumChannels() && bypassScratch.getNumSamples() >= n
        && (int) monoRightScratch.size() >= n)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            bypassScratch.copyFrom (c, 0, buffer, c, 0, n);

        std::array<float*, maxChunkChannels> channels {};
        const int numChannels = std::min (buffer.getNumChannels(), maxChunkChannels);
        for (int c = 0; c < numChannels; ++c)
            channels[(size_t) c] = bypassScratch.getWritePointer (c);
        juce::AudioBuffer<float> view (channels.data(), numChannels, n);

        renderingForBypass = true;
        processBlock (view, midi);
        renderingForBypass = false;
        haveCopy = true;
    }
    else
    {
        const float* l = input.getReadPointer (0);
        const float* r = input.getReadPointer (input.getNumChannels() > 1 ? 1 : 0);
        dryInput.write (l, r, n);
    }

    const int delay = juce::jlimit (0, 4096, reportedLatency.load());
    const double step = currentSampleRate > 0.0 ? 1000.0 / (currentSampleRate * 150.0) : 1.0;
    const double start = haveCopy ? bypassFade : 1.0;
    double h = start;

    const int outChannels = std::min (2, output.getNumChannels());
    for (int c = 0; c < outChannels; ++c)
    {
        h = start;
        float* out = output.getWritePointer (c);
        // The processed copy's channel that matches output channel c of the host buffer.
        const float* processed = haveCopy ? bypassScratch.getReadPointer (std::min (c, bypassScratch.getNumChannels() - 1)) : nullptr;

        for (int i = 0; i < n; ++i)
        {
            const float d = dryInput.delayed (c, n, i, delay);
            if (h < 1.0 && processed != nullptr)
            {
                h = std::min (h + step, 1.0);
                const float x = raisedCosine (h);
                const float p = processed[i];
                out[i] = p + (d - p) * x;
            }
            else
            {
                out[i] = d;
            }
        }
    }

    bypassFade = h;
}

void TarnelCompressorProcessor::updateMeters (const float* left, const float* right, bool magnitudesValid, bool muted,
                                              int start, int length) noexcept
{
    if (! magnitudesValid)
        return;

    const double sr = currentSampleRate > 0.0 ? currentSampleRate : 44100.0;
    auto* c = focusedCircuit();
    const auto reduction = [muted] (double value) { return muted ? 0.0f : (float) std::max (-value, 0.0); };
    const float gA = c != nullptr ? reduction (c->getGainReduction()) : 0.0f;
    const float gB = c != nullptr ? reduction (c->getGainReductionB()) : 0.0f;
    const float gC = c != nullptr ? reduction (c->getGainReductionC()) : 0.0f;

    meterRails.stepRails (gB, gC, length, sr, (float) railFallFactor (length));

    for (int i = start; i < start + length; ++i)
    {
        const float in = inputMagnitude[(size_t) i];
        meterRails.addHistorySample (in, muted ? in : std::max (std::abs (left[i]), std::abs (right[i])), gA);
    }
}
