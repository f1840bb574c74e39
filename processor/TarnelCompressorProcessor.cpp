/*
 * Connects the host to a chain of compressor slots, passing most of the work to a router, a
 * parameter dispatcher, a state codec and a level compensator that share the slots or the
 * parameter tree. A parameter change is only marked in the listener callback; applyPendingChanges
 * and smoothAndPushParameters carry it to the slots later, and a requested full refresh pushes the
 * whole set instead. Latency travels the other way: it is left in an atomic and a message-thread
 * timer reports it to the host. prepareToPlay must come before processing, as it sizes the scratch
 * buffers and fills the coefficient tables.
 */
#include "TarnelCompressorProcessor.h"

#include "processor/ParameterIds.h"
#include "processor/StateCodec.h"
#include "processor/dsp/SimdEncoding.h"
#include "processor/slot/CompressorSlot.h"

TarnelCompressorProcessor::TarnelCompressorProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, "Parameters", createParameterLayout())
{
    if (const auto shareUpdateChecker = installedProcessorServices().shareUpdateChecker)
        updateChecker = shareUpdateChecker();

    levelHistory = std::vector<PublishedLevelRecord> ((size_t) historySize);

    // The dispatcher, router and level compensator were built with this vector while it was still
    // empty, so it has to be filled before the calls below that reach the slots through them.
    slots.reserve ((size_t) numSlots);
    for (int i = 0; i < numSlots; ++i)
        slots.push_back (std::make_unique<CompressorSlot>());

    pushLevelCompensation();
    registerSlotListeners (true);
    cacheParameterPointers();

    // The link is handed the whole processor, so it is made only once the slots, listeners and
    // cached pointers are in place.
    if (const auto makeLink = installedProcessorServices().makeLink)
        bridge = makeLink (*this);
    if (bridge != nullptr && bridge->isEnabled())
        bridge->start();

    for (auto* p : getParameters())
        p->addListener (&undoListener);

    latencyPoll.startTimer (latencyPollMs);
}

TarnelCompressorProcessor::~TarnelCompressorProcessor()
{
    // Teardown starts with the timer, whose callback would otherwise call into a half-dismantled
    // processor. Callbacks are detached before the link and the slots are released.
    latencyPoll.stopTimer();

    for (auto* p : getParameters())
        p->removeListener (&undoListener);

    if (bridge != nullptr)
        bridge->stop();

    registerSlotListeners (false);

    bridge.reset();
    slots.clear();
    updateChecker.reset();
}

// Adding and removing share one walk over the same table, so each listener registered at
// construction is matched by one removal in the destructor.
void TarnelCompressorProcessor::registerSlotListeners (bool add)
{
    for (int s = 0; s < numSlots; ++s)
        for (const auto& row : SlotControls::rows)
        {
            // The smoothed and switched controls act on the audio thread.
            if (row.dispatch == SlotDispatch::none)
                continue;
            const auto id = slotParameterId (row.baseId, s);
            if (add)
                parameters.addParameterListener (id, this);
            else
                parameters.removeParameterListener (id, this);
        }

    if (add)
        parameters.addParameterListener ("chainSize", this);
    else
        parameters.removeParameterListener ("chainSize", this);
}

//==============================================================================================
void TarnelCompressorProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The slots are prepared for the host's block size, at least 1, while the scratch buffers hold
    // at least 16 samples. A host maximum of 1 gives m = 1 and b = 16; a maximum of 512 gives 512
    // for both.
    const int m = juce::jmax (1, maximumExpectedSamplesPerBlock);
    const int b = juce::jmax (m, 16);
    currentSampleRate = sampleRate;
    preparedBlockSize = b;
#if defined(KV5R_SIMD)
    wideScans = encodingAvailable (SimdEncoding::avx2);
#endif

    for (auto& slot : slots)
        slot->prepare (sampleRate, m);

    router.prepare (juce::jmax (m, 32), b);
    monoRightScratch.assign ((size_t) b, 0.0f);
    for (auto& copy : sidechainCopy)
        copy.assign ((size_t) b, 0.0f);
    inputMagnitude.assign ((size_t) b, 0.0f);
    inputTerms.assign ((size_t) b, 0.0);
    // Leaves room for one reading per two samples plus one for a remainder: a block of 512 gets
    // 257 entries, so none need be added while audio runs.
    subBlockReadings.assign ((size_t) (b / 2 + 1), {});

    for (int k = 0; k <= maxSubBlock; ++k)
    {
        // One-pole factor for k samples with a 35 ms time constant. At 48000 Hz that is 1680
        // samples, so k = 24 gives about 0.0142 and k = 0 gives 0, no movement. Without a valid
        // rate the factor is 1 and values jump straight to their targets.
        glideTable[(size_t) k] = sampleRate > 0.0 ? 1.0 - std::exp (-(double) k / (sampleRate * 0.035)) : 1.0;
        railFallTable[(size_t) k] = 1.0 - std::exp (-(double) k / (0.03 * (sampleRate > 0.0 ? sampleRate : 44100.0)));
    }

    meterRails.prepare (sampleRate);

    dryInput.prepare();
    fadesNeedArming = true;

    // Counts inputs and outputs together, side chain included: stereo in, stereo side and stereo
    // out make 6. The buffer is resized only when its shape changes.
    const int channels = juce::jmax (1, getTotalNumInputChannels() + getTotalNumOutputChannels());
    if (bypassScratch.getNumChannels() != channels || bypassScratch.getNumSamples() != b)
        bypassScratch.setSize (channels, b);

    // Single marks are dropped because the full push that follows covers them. The push also
    // precedes the latency calculation, so that the result reflects the current parameters.
    dispatch.clearPending();
    pushAllParameters();

    const int latency = computeChainLatency();
    lastComputedLatency = latency;
    // Set along with the direct report below, so that the next timer tick doesn't send the host an
    // older figure.
    pendingLatency = latency;
    if (latency != getLatencySamples())
        setReportedLatency (latency);
}

void TarnelCompressorProcessor::reset()
{
    for (auto& slot : slots)
        slot->reset();

    router.reset();

    dryInput.clear();
    fadesNeedArming = true;

    peakMeters.reset();
}

bool TarnelCompressorProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto monoOrStereo = [] (const juce::AudioChannelSet& set) {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    };

    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (! monoOrStereo (in) || ! monoOrStereo (out))
        return false;
    // Mono to mono, mono to stereo and stereo to stereo remain; folding stereo down to mono is
    // refused.
    if (out == juce::AudioChannelSet::mono() && in == juce::AudioChannelSet::stereo())
        return false;

    if (layouts.inputBuses.size() > 1)
    {
        const auto side = layouts.getChannelSet (true, 1);
        if (! side.isDisabled() && ! monoOrStereo (side))
            return false;
    }
    return true;
}

juce::AudioProcessorParameter* TarnelCompressorProcessor::getBypassParameter() const
{
    return parameters.getParameter ("bypass");
}

bool TarnelCompressorProcessor::hasEditor() const
{
    return installedProcessorServices().makeEditor != nullptr;
}

juce::AudioProcessorEditor* TarnelCompressorProcessor::createEditor()
{
    const auto makeEditor = installedProcessorServices().makeEditor;
    return makeEditor != nullptr ? makeEditor (*this) : nullptr;
}

void TarnelCompressorProcessor::updateTrackProperties (const TrackProperties& properties)
{
    if (bridge != nullptr)
        bridge->setTrackInfo (properties);
}

//==============================================================================================
void TarnelCompressorProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    StateCodec::StoredSettings settings;
    settings.fetLegacyLevel = isFetLegacyLevel();
    settings.editorScale = editorScale.load();
    settings.mixerScale = mixerScale.load();
    if (bridge != nullptr)
    {
        settings.hasBridge = true;
        settings.bridgeInstance = bridge->getInstanceId();
        settings.bridgeLabel = bridge->getLabel();
    }
    // copyState brings the tree up to date with the parameter values and returns a separate copy,
    // so the codec can alter it without touching the live state.
    StateCodec::encode (parameters.copyState(), settings, destData);
}

void TarnelCompressorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A block that fails any check changes nothing; one that passes replaces the settings whole.
    const auto loaded = StateCodec::decode (data, sizeInBytes, parameters);
    if (! loaded.has_value())
        return;
    const auto& stored = loaded->settings;

    // The audio thread holds back per-parameter handling until the whole set is in place.
    applyCounter.fetch_add (1);
    parameters.replaceState (loaded->tree);
    // Runs after replaceState because the conversion works on the live parameters, and inside the
    // bracket so the audio thread doesn't act on half-converted routing.
    StateCodec::migrate (parameters, *loaded);
    editorScale.store (stored.editorScale);
    mixerScale.store (stored.mixerScale);
    setFetLegacyLevel (stored.fetLegacyLevel);
    // Requested before the counter drops, so that the audio thread finds the refresh waiting when
    // it resumes parameter handling.
    dispatch.requestFullRefresh();
    applyCounter.fetch_sub (1);

    if (bridge != nullptr)
    {
        // decode never sets hasBridge, so an empty id is what marks a missing identity, and the
        // link then keeps its own. The label is taken even when empty, which clears the current
        // one.
        if (stored.bridgeInstance.isNotEmpty())
            bridge->setInstanceId (stored.bridgeInstance);
        if (stored.bridgeLabel != bridge->getLabel())
            bridge->setLabel (stored.bridgeLabel);
        bridge->markStateDirty();
    }
}

//==============================================================================================
int TarnelCompressorProcessor::getChainSize() const
{
    return router.getChainSize();
}

bool TarnelCompressorProcessor::isSlotBypassed (int slotIndex) const noexcept
{
    return router.isSlotBypassed (slotIndex);
}

int TarnelCompressorProcessor::computeChainLatency() const noexcept
{
    return router.computeLatency();
}

int TarnelCompressorProcessor::slotLatency (int slotIndex) const noexcept
{
    return router.slotLatency (slotIndex);
}

void TarnelCompressorProcessor::setFocusedSlot (int index)
{
    focusedSlot.exchange (juce::jlimit (0, numSlots - 1, index));
}

void TarnelCompressorProcessor::cacheParameterPointers()
{
    // The tree's raw value pointers stay valid as long as the tree does, so the lookup by name is
    // done once and later reads are plain atomic loads.
    bypassValue = parameters.getRawParameterValue ("bypass");
    router.cachePointers (parameters);
    dispatch.cachePointers();
}

const std::array<const char*, SlotControls::numSmoothed>& TarnelCompressorProcessor::smoothedBaseIds()
{
    static constexpr auto ids = SlotControls::idsOf (SlotControls::smoothedRows);
    return ids;
}

const std::array<const char*, SlotControls::numSwitches>& TarnelCompressorProcessor::switchBaseIds()
{
    static constexpr auto ids = SlotControls::idsOf (SlotControls::switchRows);
    return ids;
}

void TarnelCompressorProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // The new value is ignored: only the id is marked, and the value is read from the tree when
    // the change is applied.
    dispatch.markChanged (parameterID);
}

void TarnelCompressorProcessor::applyPendingChanges()
{
    if (dispatch.takeFullRefresh())
        pushAllParameters();
    else
        dispatch.applyMarkedSwitches();
}

void TarnelCompressorProcessor::pushAllParameters()
{
    pushLevelCompensation();
    dispatch.pushAll();
}

void TarnelCompressorProcessor::smoothAndPushParameters (int n)
{
    if (! dispatch.hasCachedPointers())
        cacheParameterPointers();
    // The factor depends on n, so uneven sub-blocks don't alter the glide: towards a fixed target,
    // steps of 8 and 16 samples land where one step of 24 would.
    dispatch.smoothAndPush (n, glideFactor (n));
}

CircuitTraits TarnelCompressorProcessor::getFocusedCircuitTraits() const
{
    const int s = juce::jlimit (0, numSlots - 1, focusedSlot.load());
    auto& slot = *slots[(size_t) s];
    // The slot's own index is only a fallback. The parameter wins, since it already names the new
    // circuit while a switch is still waiting to reach the slot.
    int c = slot.getCurrentIndex();
    if (auto* p = dispatch.circuitTypeValue (s))
        c = circuitIndexFromPlain (p->load());
    return slot.getCircuit (c).getTraits();
}

void TarnelCompressorProcessor::pushLevelCompensation()
{
    levelCompensation.pushToSlots();
}

void TarnelCompressorProcessor::setCircuitWithCompensation (int slotIndex, int circuitIndex)
{
    levelCompensation.setCircuitWithCompensation (slotIndex, circuitIndex);
}

double TarnelCompressorProcessor::applyLevelDelta (int slotIndex, double deltaDb, double* outputPartDb)
{
    return levelCompensation.applyLevelDelta (slotIndex, deltaDb, outputPartDb);
}

double TarnelCompressorProcessor::untabledGlideFactor (int n) const noexcept
{
    return currentSampleRate > 0.0 ? 1.0 - std::exp (-(double) n / (currentSampleRate * 0.035)) : 1.0;
}

double TarnelCompressorProcessor::untabledRailFallFactor (int n) const noexcept
{
    // Must match the formula in prepareToPlay, or the fall would change speed at the table's edge.
    // At 44100 Hz, n = 441 gives 1 - exp(-1/3), about 0.28. Unlike the glide, a missing rate falls
    // back to 44100 rather than to a jump.
    return 1.0 - std::exp (-(double) n / (0.03 * (currentSampleRate > 0.0 ? currentSampleRate : 44100.0)));
}

void TarnelCompressorProcessor::reportPendingLatency()
{
    const int latency = pendingLatency.load();
    if (latency != getLatencySamples())
        setReportedLatency (latency);
}

void TarnelCompressorProcessor::setReportedLatency (int samples)
{
    // Stored before the framework call, which can notify the host, so anything the host runs in
    // response already reads the new figure.
    reportedLatency.store (samples);
    setLatencySamples (samples);
}
