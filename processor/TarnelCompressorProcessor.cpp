#include "TarnelCompressorProcessor.h"

#include "processor/ParameterIds.h"
#include "processor/slot/CompressorSlot.h"
#include "update/UpdateChecker.h"

TarnelCompressorProcessor::TarnelCompressorProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, "Parameters", createParameterLayout())
    , updateChecker (tnl::upd::getSharedUpdateChecker())
{
    levelHistory = std::vector<PublishedLevelRecord> ((size_t) historySize);

    slots.reserve ((size_t) numSlots);
    for (int i = 0; i < numSlots; ++i)
        slots.push_back (std::make_unique<CompressorSlot>());

    pushLevelCompensation();
    registerSlotListeners (true);
    cacheParameterPointers();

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
    const int m = juce::jmax (1, maximumExpectedSamplesPerBlock);
    const int b = juce::jmax (m, 16);
    currentSampleRate = sampleRate;
    preparedBlockSize = b;

    for (auto& slot : slots)
        slot->prepare (sampleRate, m);

    for (auto& lane : laneBuffers)
        lane.assign ((size_t) juce::jmax (m, 32), 0.0f);
    monoRightScratch.assign ((size_t) b, 0.0f);
    for (auto& copy : sidechainCopy)
        copy.assign ((size_t) b, 0.0f);
    inputMagnitude.assign ((size_t) b, 0.0f);
    for (auto& scratch : slotScratch)
        scratch.assign ((size_t) b, 0.0f);

    for (int k = 0; k <= maxSubBlock; ++k)
    {
        glideTable[(size_t) k] = sampleRate > 0.0 ? 1.0 - std::exp (-(double) k / (sampleRate * 0.035)) : 1.0;
        railFallTable[(size_t) k] = 1.0 - std::exp (-(double) k / (0.03 * (sampleRate > 0.0 ? sampleRate : 44100.0)));
    }

    meterRails.prepare (sampleRate);

    dryInput.prepare();
    fadesNeedArming = true;

    for (auto& ring : slotDryRings)
    {
        ring.left.assign (2048, 0.0f);
        ring.right.assign (2048, 0.0f);
        ring.writePosition = 0;
    }

    const int channels = juce::jmax (1, getTotalNumInputChannels() + getTotalNumOutputChannels());
    if (bypassScratch.getNumChannels() != channels || bypassScratch.getNumSamples() != b)
        bypassScratch.setSize (channels, b);

    for (auto& section : alignRings)
        for (auto& ring : section)
        {
            ring.left.assign (8192, 0.0f);
            ring.right.assign (8192, 0.0f);
            ring.writePosition = 0;
        }
    sectionGainsPrimed = false;

    dispatch.clearPending();
    pushAllParameters();

    // Every slot starts from clean state; those outside the chain are reset again on entry.
    for (int s = 0; s < numSlots; ++s)
        slotWasActive[(size_t) s] = false;

    const int latency = computeChainLatency();
    lastComputedLatency = latency;
    pendingLatency = latency;
    if (latency != getLatencySamples())
        setReportedLatency (latency);
}

void TarnelCompressorProcessor::reset()
{
    for (auto& slot : slots)
        slot->reset();

    for (auto& section : alignRings)
        for (auto& ring : section)
        {
            std::fill (ring.left.begin(), ring.left.end(), 0.0f);
            std::fill (ring.right.begin(), ring.right.end(), 0.0f);
            ring.writePosition = 0;
        }
    sectionGainsPrimed = false;

    dryInput.clear();
    fadesNeedArming = true;

    for (auto& ring : slotDryRings)
    {
        std::fill (ring.left.begin(), ring.left.end(), 0.0f);
        std::fill (ring.right.begin(), ring.right.end(), 0.0f);
        ring.writePosition = 0;
    }

    inputHold = {};
    outputHold = {};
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
int TarnelCompressorProcessor::getChainSize() const
{
    if (chainSizeValue == nullptr)
        return 1;
    const float v = chainSizeValue->load();
    if (! (v > 0.0f))
        return 1;
    return juce::jlimit (1, numSlots, (int) std::lround (v));
}

void TarnelCompressorProcessor::setFocusedSlot (int index)
{
    focusedSlot.exchange (juce::jlimit (0, numSlots - 1, index));
}

void TarnelCompressorProcessor::cacheParameterPointers()
{
    chainSizeValue = parameters.getRawParameterValue ("chainSize");
    bypassValue = parameters.getRawParameterValue ("bypass");

    for (int s = 0; s < numSlots; ++s)
    {
        slotBypassValue[(size_t) s] = parameters.getRawParameterValue (slotParameterId ("slotBypass", s));
        slotLaneValue[(size_t) s] = parameters.getRawParameterValue (slotParameterId ("slotLane", s));
    }

    for (int n = 1; n <= numSections; ++n)
    {
        auto& section = sectionValue[(size_t) n - 1];
        const auto number = juce::String (n);
        section[(size_t) SectionControl::drive] = parameters.getRawParameterValue ("sectionDrive" + number);
        section[(size_t) SectionControl::out] = parameters.getRawParameterValue ("sectionOut" + number);
        section[(size_t) SectionControl::dry] = parameters.getRawParameterValue ("sectionDry" + number);
        for (int j = 1; j <= numLanes; ++j)
        {
            section[(size_t) (SectionControl::firstReturn - 1 + j)] = parameters.getRawParameterValue ("sectionRet" + number + "_" + juce::String (j));
            section[(size_t) (SectionControl::firstSend - 1 + j)] = parameters.getRawParameterValue ("sectionSend" + number + "_" + juce::String (j));
        }
    }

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
    dispatch.smoothAndPush (n, glideFactor (n));
}

CircuitTraits TarnelCompressorProcessor::getFocusedCircuitTraits() const
{
    const int s = juce::jlimit (0, numSlots - 1, focusedSlot.load());
    auto& slot = *slots[(size_t) s];
    int c = slot.getCurrentIndex();
    if (auto* p = dispatch.circuitTypeValue (s))
        c = juce::jlimit (0, numCircuits - 1, (int) std::lround (p->load()));
    return slot.getCircuit (c).getTraits();
}

void TarnelCompressorProcessor::pushLevelCompensation()
{
    const bool compensate = ! fetLegacyLevel.load();
    for (auto& slot : slots)
    {
        slot->levelCompensation = compensate;
        for (int c = 0; c < numCircuits; ++c)
            slot->getCircuit (c).setLevelCompensation (compensate);
    }
}

double TarnelCompressorProcessor::glideFactor (int n) const noexcept
{
    if (n >= 0 && n <= maxSubBlock && currentSampleRate > 0.0)
        return glideTable[(size_t) n];
    return currentSampleRate > 0.0 ? 1.0 - std::exp (-(double) n / (currentSampleRate * 0.035)) : 1.0;
}

double TarnelCompressorProcessor::railFallFactor (int n) const noexcept
{
    if (n >= 0 && n <= maxSubBlock && currentSampleRate > 0.0)
        return railFallTable[(size_t) n];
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
    reportedLatency.store (samples);
    setLatencySamples (samples);
}
