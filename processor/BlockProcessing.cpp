// The audio path: one host block, processed in place. The input is cleaned and kept in a short
// dry history, parameter changes are applied once per block, the chain runs in jittered
// sub-blocks of 2 to 24 samples (each after one smoothing step and before one metering step),
// and the host bypass crossfades against the dry input delayed by the reported latency.

#include "TarnelCompressorProcessor.h"

#include "processor/dsp/BlockLevels.h"
#include "processor/slot/CompressorSlot.h"

#include <cmath>

namespace
{
// Blocks of this length or longer run in chunks of chunkLength, so the bypass fades can follow
// them; the dry history delays by at most maxDryDelay samples.
constexpr int longBlockLength = 4096;
constexpr int chunkLength = 2048;
constexpr int maxChunkChannels = 64;
constexpr int maxDryDelay = 4096;
// A chunk must be at least this long to be worth splitting a block longer than the scratch.
constexpr int minScratchChunk = 16;

// The host bypass (and every other switch) reads as on above this raw value.
constexpr float switchOnThreshold = 0.5f;
constexpr double bypassFadeMs = 150.0;

// Sub-block lengths (the generator's constants are the processor's): while a parameter is still
// far from its target (beyond glideDistanceLimit after one 35 ms glide), sub-blocks shrink toward
// 4..24 samples so the jump per sub-block stays small.
constexpr double glideSeconds = 0.035;
constexpr double fallbackSubBlockRate = 96000.0;
constexpr double shortestLimitedSubBlock = 4.0;
constexpr double longestLimitedSubBlock = 24.0;
constexpr double subBlockRawCeiling = 1.0e6;
constexpr int shortestSubBlock = 2;

// The meters' rate before prepareToPlay.
constexpr double meterFallbackRate = 44100.0;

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

// What the audio path leaves unprocessed still leaves without a sample that is not finite.
void zeroNonFinite (juce::AudioBuffer<float>& channels) noexcept
{
    for (int c = 0; c < channels.getNumChannels(); ++c)
        blocklevels::zeroNonFinite (channels.getWritePointer (c), channels.getNumSamples());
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

int TarnelCompressorProcessor::limitedSubBlockLength (int k, uint32_t seed, double maxDistance, double sampleRate) noexcept
{
    const double s = sampleRate > 0.0 ? sampleRate : fallbackSubBlockRate;
    const double raw = s * glideDistanceLimit * glideSeconds / maxDistance;
    const int limit = (int) juce::jlimit (shortestLimitedSubBlock, longestLimitedSubBlock, std::trunc (std::min (raw, subBlockRawCeiling)));
    const int lo = std::max (limit / 2, shortestSubBlock);
    const int span = limit + std::max (limit / 2, 1) - lo + 1;
    return std::min (k, lo + (int) ((seed >> 8) % (uint32_t) span));
}

bool TarnelCompressorProcessor::isHostBypassOn() const noexcept
{
    return rawValue (bypassValue, 0.0f) > switchOnThreshold;
}

double TarnelCompressorProcessor::bypassFadeStep() const noexcept
{
    return currentSampleRate > 0.0 ? 1000.0 / (currentSampleRate * bypassFadeMs) : 1.0;
}

void TarnelCompressorProcessor::armBypassFades()
{
    fadesNeedArming = false;
    hostBypassFader.arm (isHostBypassOn());
    router.armSlotFades();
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

    if (! renderingForBypass && isHostBypassOn())
    {
        processBlockBypassed (buffer, midi);
        return;
    }

    // Returning from bypass: long blocks run in chunks so the return fade can follow them.
    if (! renderingForBypass && hostBypassFader.isReturning() && n >= longBlockLength && buffer.getNumChannels() <= maxChunkChannels
        && dryInput.isReady())
    {
        processInChunks (buffer, chunkLength, [this, &midi] (juce::AudioBuffer<float>& view) { processBlock (view, midi); });
        return;
    }

    const bool applying = applyCounter.load() >= 1;
    if (! applying)
        applyPendingChanges();

    publishChainLatency();

    auto input = getBusBuffer (buffer, true, 0);
    auto output = getBusBuffer (buffer, false, 0);
    if (input.getNumChannels() == 0 || output.getNumChannels() == 0)
    {
        zeroNonFinite (output);
        return;
    }

    if (n > (int) monoRightScratch.size())
    {
        // Not prepared, or longer than prepared: in pieces of the prepared size, else unprocessed.
        const int limit = (int) monoRightScratch.size();
        if (limit >= minScratchChunk && buffer.getNumChannels() <= maxChunkChannels)
            processInChunks (buffer, limit, [this, &midi] (juce::AudioBuffer<float>& view) { processBlock (view, midi); });
        else
            zeroNonFinite (output);
        return;
    }

    const auto io = prepareBlockChannels (buffer, input.getNumChannels() < 2, output, n);
    dryInput.writeCleaned (io.left, io.right, n);
    const bool magnitudesValid = io.magnitudesStored;

    const int focused = juce::jlimit (0, numSlots - 1, focusedSlot.load());
    const bool muted = renderingForBypass || isSlotBypassed (focused);
    if (io.magnitudesStored)
        peakMeters.measureInputPeaks (io.peakLeft, io.peakRight, n, currentSampleRate, muted);
    else
        peakMeters.measureInput (io.left, io.right, n, currentSampleRate, muted);

    blocklevels::ChannelPeaks outputPeaks;
    const bool peaksTaken = runSubBlocks (io, n, applying, magnitudesValid, muted, outputPeaks);
    const bool faded = fadeReturnFromBypass (io.left, io.right, n);

    if (peaksTaken && ! faded)
        peakMeters.measureOutputPeaks (outputPeaks.left, outputPeaks.right, n, muted, focusedCircuit());
    else
        peakMeters.measureOutput (io.left, io.right, n, muted, focusedCircuit());
}

void TarnelCompressorProcessor::publishChainLatency() noexcept
{
    const int latency = computeChainLatency();
    if (latency != lastComputedLatency)
    {
        lastComputedLatency = latency;
        pendingLatency = latency; // the message thread's latency poll reports it
    }
}

TarnelCompressorProcessor::BlockChannels TarnelCompressorProcessor::prepareBlockChannels (juce::AudioBuffer<float>& buffer, bool monoIn,
                                                                                          juce::AudioBuffer<float>& output, int n) noexcept
{
    const bool monoOut = output.getNumChannels() < 2;
    BlockChannels io;

    // Side chain.
    if (getBusCount (true) > 1)
    {
        auto side = getBusBuffer (buffer, true, 1);
        if (side.getNumChannels() > 0)
        {
            io.sideLeft = side.getReadPointer (0);
            io.sideRight = side.getReadPointer (side.getNumChannels() > 1 ? 1 : 0);
        }
    }

    const bool sideCopyReady = (int) sidechainCopy[0].size() >= n && (int) sidechainCopy[1].size() >= n;
    if (io.sideLeft != nullptr && monoIn && ! monoOut && sideCopyReady)
    {
        // The right output channel shares storage with the side chain here: read it first.
        std::copy (io.sideLeft, io.sideLeft + n, sidechainCopy[0].data());
        std::copy (io.sideRight, io.sideRight + n, sidechainCopy[1].data());
        io.sideLeft = sidechainCopy[0].data();
        io.sideRight = sidechainCopy[1].data();
    }

    io.left = output.getWritePointer (0);
    if (monoOut)
    {
        std::copy (io.left, io.left + n, monoRightScratch.data());
        io.right = monoRightScratch.data();
    }
    else
    {
        io.right = output.getWritePointer (1);
        if (monoIn)
            std::copy (io.left, io.left + n, io.right);
    }

    // Cleaned in one pass that also takes the meters' input levels. What the slots would take as
    // silence (not finite, or beyond their input bound) is silence on every path from here on: the
    // dry history, the dry lanes, the bypass fades and the meters keep none of it for later blocks.
    const float bound = CompressorSlot::maxInputMagnitude;
    if ((int) inputMagnitude.size() >= n)
    {
        io.termsStored = (int) inputTerms.size() >= n;
        const auto peaks = blocklevels::cleanStereoWithTermsIn (wideScans, io.left, io.right, inputMagnitude.data(),
                                                                io.termsStored ? inputTerms.data() : nullptr, n, bound);
        io.magnitudesStored = true;
        io.peakLeft = peaks.left;
        io.peakRight = peaks.right;
    }
    else
        blocklevels::boundedStereoLevels (io.left, io.right, n, bound);

    if (io.sideLeft != nullptr && sideCopyReady && (hasUnusableKey (io.sideLeft, n) || hasUnusableKey (io.sideRight, n)))
    {
        // Clean into the copies; the host's side-chain channels are never written.
        for (int i = 0; i < n; ++i)
        {
            const float l = io.sideLeft[i], r = io.sideRight[i];
            sidechainCopy[0][(size_t) i] = isUnusableKey (l) ? 0.0f : l;
            sidechainCopy[1][(size_t) i] = isUnusableKey (r) ? 0.0f : r;
        }
        io.sideLeft = sidechainCopy[0].data();
        io.sideRight = sidechainCopy[1].data();
    }

    return io;
}

bool TarnelCompressorProcessor::runSubBlocks (const BlockChannels& io, int n, bool applying, bool magnitudesValid, bool muted,
                                              blocklevels::ChannelPeaks& outputPeaks) noexcept
{
    // The routing, the fade step and the focused circuit hold for the whole block; the meters
    // keep each sub-block's reductions and take the block's levels once it is done.
    if (n <= 0)
        return false;
    router.beginBlock();
    // The first slot's statistics take the input's terms (every sample within the slots' bound).
    const bool measured = io.termsStored;
    router.takeBlockInput (io.left, io.right, n, measured ? inputTerms.data() : nullptr, measured ? inputMagnitude.data() : nullptr);
    const double fadeStep = bypassFadeStep();
    const auto& focusedOwner = *slots[(size_t) juce::jlimit (0, numSlots - 1, focusedSlot.load())];
    const auto* focused = &focusedOwner.getCurrent();
    const bool ownRails = focusedOwner.currentHasOwnRails();
    const bool deferMeters = magnitudesValid && (int) subBlockReadings.size() >= n / 2 + 1;
    int count = 0;
    // Nothing is smoothed while a bulk change is applied. Once a smoothing step finds everything
    // settled, the block's later steps would too: only another thread's new target or hold could
    // change that, and those are taken from the next block on, as if they had come at its end.
    bool skipSmoothing = applying;
    // A chain that is one slot alone runs that slot directly from the second sub-block on.
    CompressorSlot* sole = nullptr;
    // Once nothing changes that slot for the rest of the block, and the meters read the output
    // only after the block, the stages after its circuit run once from here to the block's end
    // (-1: not yet).
    int delaysWholeFrom = -1;

    for (int pos = 0; pos < n;)
    {
        const int k = std::min (nextSubBlockLength (subBlockSeed, dispatch.getMaxPendingDistance(), currentSampleRate), n - pos);

        if (! skipSmoothing)
        {
            skipSmoothing = dispatch.skipSettledStep();
            if (! skipSmoothing)
                smoothAndPushParameters (k);
        }

        const float* sideLeft = io.sideLeft != nullptr ? io.sideLeft + pos : nullptr;
        const float* sideRight = io.sideRight != nullptr ? io.sideRight + pos : nullptr;
        if (sole != nullptr)
        {
            const CompressorSlot::MeasuredInput terms { inputTerms.data() + pos, inputMagnitude.data() + pos };
            if (delaysWholeFrom < 0 && skipSmoothing && deferMeters && sole->mayProcessDelaysWhole())
                delaysWholeFrom = pos;
            if (delaysWholeFrom >= 0)
                sole->processInputAndCircuit (io.left + pos, io.right + pos, sideLeft, sideRight, k, measured ? &terms : nullptr);
            else
                sole->process (io.left + pos, io.right + pos, sideLeft, sideRight, k, measured ? &terms : nullptr);
        }
        else
        {
            router.process (io.left + pos, io.right + pos, sideLeft, sideRight, k, glideFactor (k), fadeStep);
            sole = router.soleSlot();
        }
        if (deferMeters)
            subBlockReadings[(size_t) count++] = readMeters (focused, ownRails, muted, k);
        else
            updateMeters (io.left, io.right, magnitudesValid, muted, pos, k);
        pos += k;
    }
    if (delaysWholeFrom >= 0)
        sole->processDelaysWhole (io.left + delaysWholeFrom, io.right + delaysWholeFrom, n - delaysWholeFrom);

    if (! deferMeters)
        return false;
    // Muted, the output meters read no peaks: the zeros stand for them.
    outputPeaks = meterRails.addBlock (inputMagnitude.data(), io.left, io.right, muted, subBlockReadings.data(), count, n, meterRate());
    return true;
}

bool TarnelCompressorProcessor::fadeReturnFromBypass (float* left, float* right, int n) noexcept
{
    // Return from bypass: fade from the delayed dry input to the processed signal.
    if (renderingForBypass || ! hostBypassFader.isReturning() || ! dryInput.isReady() || n >= longBlockLength)
        return false;

    const int delay = juce::jlimit (0, maxDryDelay, reportedLatency.load());
    hostBypassFader.fadeToProcessed (left, right, dryInput, n, delay, bypassFadeStep());
    return true;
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
    {
        zeroNonFinite (output);
        return;
    }

    if (n >= longBlockLength && buffer.getNumChannels() <= maxChunkChannels)
    {
        processInChunks (buffer, chunkLength, [this, &midi] (juce::AudioBuffer<float>& view) { processBlockBypassed (view, midi); });
        return;
    }

    // Longer than prepared: in pieces of the prepared size, so that each has its processed copy.
    const int limit = (int) monoRightScratch.size();
    if (n > limit && limit >= minScratchChunk && buffer.getNumChannels() <= maxChunkChannels)
    {
        processInChunks (buffer, limit, [this, &midi] (juce::AudioBuffer<float>& view) { processBlockBypassed (view, midi); });
        return;
    }

    if (! dryInput.isReady() || n >= longBlockLength)
    {
        zeroNonFinite (output);
        return;
    }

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

    const int delay = juce::jlimit (0, maxDryDelay, reportedLatency.load());
    const int outChannels = std::min (2, output.getNumChannels());
    std::array<float*, 2> outputs {};
    std::array<const float*, 2> processed {};
    for (int c = 0; c < outChannels; ++c)
    {
        outputs[(size_t) c] = output.getWritePointer (c);
        // The processed copy's channel that matches output channel c of the host buffer.
        if (haveCopy)
            processed[(size_t) c] = bypassScratch.getReadPointer (std::min (c, bypassScratch.getNumChannels() - 1));
    }
    hostBypassFader.fadeToDry (outputs, outChannels, processed, haveCopy, dryInput, n, delay, bypassFadeStep());
}

double TarnelCompressorProcessor::meterRate() const noexcept
{
    return currentSampleRate > 0.0 ? currentSampleRate : meterFallbackRate;
}

inline MeterRails::SubBlockReading TarnelCompressorProcessor::readMeters (const ICompressorCircuit* c, bool ownRails, bool muted,
                                                                          int length) const noexcept
{
    const auto reduction = [muted] (double value) { return muted ? 0.0f : (float) std::max (-value, 0.0); };
    MeterRails::SubBlockReading r;
    r.length = length;
    r.reductionA = c != nullptr ? reduction (c->getGainReduction()) : 0.0f;
    // Rails without reductions of their own read the same value again.
    r.reductionB = c == nullptr ? 0.0f : (ownRails ? reduction (c->getGainReductionB()) : r.reductionA);
    r.reductionC = c == nullptr ? 0.0f : (ownRails ? reduction (c->getGainReductionC()) : r.reductionA);
    r.fall = (float) railFallFactor (length);
    return r;
}

void TarnelCompressorProcessor::updateMeters (const float* left, const float* right, bool magnitudesValid, bool muted,
                                              int start, int length) noexcept
{
    if (! magnitudesValid)
        return;

    const auto& focusedOwner = *slots[(size_t) juce::jlimit (0, numSlots - 1, focusedSlot.load())];
    const auto r = readMeters (&focusedOwner.getCurrent(), focusedOwner.currentHasOwnRails(), muted, length);
    meterRails.stepRails (r.reductionB, r.reductionC, length, meterRate(), r.fall);
    meterRails.addHistorySamples (inputMagnitude.data() + start, left + start, right + start, muted, r.reductionA, length);
}
