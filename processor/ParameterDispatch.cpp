// Parameter change dispatch and smoothing. Thirteen continuous settings per slot glide toward
// their parameter values with 35 ms one-pole smoothing in every sub-block; nineteen switch
// settings are marked in an atomic change mask by the listener (any thread) and applied once by
// the next block on the audio thread.

#include "TarnelCompressorProcessor.h"

#include "processor/ParameterIds.h"
#include "processor/slot/CompressorSlot.h"

#include <cmath>

namespace
{
enum SmoothedIndex
{
    smInputGain, smThreshold, smRatio, smMakeupGain, smKnee, smAttack, smRelease,
    smDistortion, smMix, smOutputGain, smScHPF, smScLPF, smDcThreshold
};

enum SwitchBit
{
    swCircuitType, swAutoGain, swAutoRelease, swScOff, swScListen, swScExternal, swOptoMode,
    swAllButtonsIn, swTimeConstant, swStereoMode, swEl8Audio, swArSelect, swThresholdB,
    swTimeConstantB, swMakeupGainB, swCtrlLink, swOutCompRef, swOutComp, swDcThresholdB
};

bool on (float v) noexcept { return v > 0.5f; }
int truncated (float v) noexcept { return std::isfinite (v) ? (int) v : 0; }
int roundedCircuit (float v) noexcept { return std::isfinite (v) ? juce::jlimit (0, numCircuits - 1, (int) std::lround (v)) : 0; }

double scHighPassFor (const CompressorSlot& slot) noexcept { return slot.scOff ? 20.0 : slot.scHPF.get(); }

double scLowPassFor (const CompressorSlot& slot) noexcept
{
    return (slot.scOff || ! slot.getCurrent().getTraits().hasScLowPass) ? 20000.0 : slot.scLPF.get();
}
} // namespace

const std::array<const char*, TarnelCompressorProcessor::numSmoothed>& TarnelCompressorProcessor::smoothedBaseIds()
{
    static constexpr std::array<const char*, numSmoothed> ids {
        "inputGain", "threshold", "ratio", "makeupGain", "knee", "attack", "release",
        "distortion", "mix", "outputGain", "scHPF", "scLPF", "dcThreshold"
    };
    return ids;
}

const std::array<const char*, TarnelCompressorProcessor::numSwitches>& TarnelCompressorProcessor::switchBaseIds()
{
    static constexpr std::array<const char*, numSwitches> ids {
        "circuitType", "autoGain", "autoRelease", "scOff", "scListen", "scExternal", "optoMode",
        "allButtonsIn", "timeConstant", "stereoMode", "el8Audio", "arSelect", "thresholdB",
        "timeConstantB", "makeupGainB", "ctrlLink", "outCompRef", "outComp", "dcThresholdB"
    };
    return ids;
}

void TarnelCompressorProcessor::parameterChanged (const juce::String& parameterID, float)
{
    const auto found = switchIdMap.find (parameterID);
    if (found == switchIdMap.end())
        return;

    const auto [slot, bit] = found->second;
    changeMask[(size_t) slot].fetch_or (1u << bit);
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
        section[0] = parameters.getRawParameterValue ("sectionDrive" + number);
        section[1] = parameters.getRawParameterValue ("sectionOut" + number);
        section[2] = parameters.getRawParameterValue ("sectionDry" + number);
        for (int j = 1; j <= numLanes; ++j)
        {
            section[(size_t) (2 + j)] = parameters.getRawParameterValue ("sectionRet" + number + "_" + juce::String (j));
            section[(size_t) (8 + j)] = parameters.getRawParameterValue ("sectionSend" + number + "_" + juce::String (j));
        }
    }

    for (int s = 0; s < numSlots; ++s)
        for (int k = 0; k < numSmoothed; ++k)
            smoothedValuePtr[(size_t) s][(size_t) k] = parameters.getRawParameterValue (slotParameterId (smoothedBaseIds()[(size_t) k], s));

    switchIdMap.clear();
    for (int s = 0; s < numSlots; ++s)
        for (int k = 0; k < numSwitches; ++k)
        {
            const auto id = slotParameterId (switchBaseIds()[(size_t) k], s);
            switchValuePtr[(size_t) s][(size_t) k] = parameters.getRawParameterValue (id);
            switchIdMap[id] = { s, k };
        }

    for (int s = 0; s < numSlots; ++s)
    {
        circuitTypeValue[(size_t) s] = switchValuePtr[(size_t) s][swCircuitType];
        allButtonsInValue[(size_t) s] = switchValuePtr[(size_t) s][swAllButtonsIn];
    }

    pointersCached = true;
}

void TarnelCompressorProcessor::applyPendingChanges()
{
    if (fullRefreshFlag.exchange (false))
    {
        for (auto& mask : changeMask)
            mask = 0;
        pushAllParameters();
        return;
    }

    for (int s = 0; s < numSlots; ++s)
    {
        const uint32_t m = changeMask[(size_t) s].exchange (0);
        if (m == 0)
            continue;

        for (int k = 0; k < numSwitches; ++k)
            if ((m & (1u << k)) != 0)
                applySwitchParameter (s, k, rawValue (switchValuePtr[(size_t) s][(size_t) k], 0.0f));
    }
}

void TarnelCompressorProcessor::applySwitchParameter (int slotIndex, int bit, float v)
{
    const int s = juce::jlimit (0, numSlots - 1, slotIndex);
    auto& slot = *slots[(size_t) s];
    auto& current = slot.getCurrent();

    // A snapshot crossfade precedes any change of the settings that retune KV670's detector.
    const auto crossfadeIfChanged = [&slot] (RelaxedAtomic<int>& mirror, int value)
    {
        if (value != mirror)
            slot.startSnapshotCrossfade();
        mirror = value;
    };

    switch (bit)
    {
        case swCircuitType:
        {
            slot.takeSwitchCompensation();
            slot.selectCircuit (roundedCircuit (v));
            allButtonsInState[(size_t) s] = -1;
            updateAllButtonsIn (s);
            break;
        }
        case swAutoGain:      slot.autoGain = truncated (v); break;
        case swAutoRelease:   slot.autoRelease = on (v); current.setAutoRelease (slot.autoRelease); break;
        case swScOff:
            slot.scOff = on (v);
            current.setScHighPass (scHighPassFor (slot));
            current.setScLowPass (scLowPassFor (slot));
            break;
        case swScListen:      slot.scListen = on (v); current.setScListen (slot.scListen); break;
        case swScExternal:    slot.scExternal = on (v); current.setScExternal (slot.scExternal); break;
        case swOptoMode:      slot.optoMode = on (v); current.setOptoMode (slot.optoMode); break;
        case swAllButtonsIn:  allButtonsInState[(size_t) s] = -1; updateAllButtonsIn (s); break;
        case swTimeConstant:
            crossfadeIfChanged (slot.timeConstant, truncated (v) + 1);
            current.setTimeConstant (slot.timeConstant);
            break;
        case swStereoMode:
            crossfadeIfChanged (slot.stereoMode, truncated (v));
            current.setStereoMode (slot.stereoMode);
            break;
        case swEl8Audio:
            slot.el8Audio = juce::jlimit (0, 2, truncated (v));
            slot.getKVEL8().setModeValue (slot.el8Audio);
            slot.routeDrive();
            break;
        case swArSelect:      slot.arSelect = truncated (v); current.setArSelect (slot.arSelect); break;
        case swThresholdB:    slot.thresholdB = v; current.setThresholdB (v); break;
        case swTimeConstantB:
            crossfadeIfChanged (slot.timeConstantB, truncated (v) + 1);
            current.setTimeConstantB (slot.timeConstantB);
            break;
        case swMakeupGainB:   slot.makeupGainB = v; current.setMakeupB (v); break;
        case swCtrlLink:      slot.ctrlLink = on (v); current.setCtrlLink (slot.ctrlLink); break;
        case swOutCompRef:    slot.outCompRef = v; slot.updateOutputGain(); break;
        case swOutComp:       slot.outComp = on (v); slot.updateOutputGain(); break;
        case swDcThresholdB:  slot.dcThresholdB = v; current.setDcThresholdB (v); break;
        default: break;
    }
}

void TarnelCompressorProcessor::updateAllButtonsIn (int s)
{
    auto& slot = *slots[(size_t) s];

    bool fet = false;
    if (auto* p = circuitTypeValue[(size_t) s])
    {
        const int c = roundedCircuit (p->load());
        fet = c == circuitStudioFET || c == circuitVintageFET;
    }

    const bool engaged = on (rawValue (allButtonsInValue[(size_t) s], 0.0f))
                      || (fet && smoothedValues[(size_t) s][smRatio] >= 38.5);
    const int state = engaged ? 1 : 0;
    if (state == allButtonsInState[(size_t) s])
        return;

    allButtonsInState[(size_t) s] = state;
    slot.allButtonsIn = engaged;
    slot.getCurrent().setAllButtonsIn (engaged);
}

void TarnelCompressorProcessor::pushAllParameters()
{
    smoothersPrimed = false;
    pushLevelCompensation();

    for (int s = 0; s < numSlots; ++s)
    {
        auto& slot = *slots[(size_t) s];
        const auto target = [this, s] (int k) { return (double) rawValue (smoothedValuePtr[(size_t) s][(size_t) k], 0.0f); };
        const auto switchValue = [this, s] (int k) { return rawValue (switchValuePtr[(size_t) s][(size_t) k], 0.0f); };

        slot.takeSwitchCompensation();
        slot.selectCircuit (roundedCircuit (switchValue (swCircuitType)));
        allButtonsInState[(size_t) s] = -1;
        updateAllButtonsIn (s);

        auto& current = slot.getCurrent();
        slot.inputGain = target (smInputGain);     current.setInputGain (slot.inputGain);
        slot.threshold = target (smThreshold);     current.setThreshold (slot.threshold);
        slot.ratio = target (smRatio);             current.setRatio (slot.ratio);
        slot.makeupGain = target (smMakeupGain);   current.setMakeup (slot.makeupGain);
        slot.updateOutputGain();
        slot.knee = target (smKnee);               current.setKnee (slot.knee);
        slot.attack = target (smAttack);           current.setAttack (slot.attack);
        slot.release = target (smRelease);         current.setRelease (slot.release);
        slot.autoGain = truncated (switchValue (swAutoGain));
        slot.autoRelease = on (switchValue (swAutoRelease));
        current.setAutoRelease (slot.autoRelease);
        slot.distortion = target (smDistortion);
        slot.routeDrive();
        slot.mix = target (smMix);
        current.setMix (slot.mix);
        slot.getSaturation().mixAmount = juce::jlimit (0.0, 1.0, slot.mix.get());
        slot.outputGain = target (smOutputGain);
        slot.updateOutputGain();
        slot.scOff = on (switchValue (swScOff));
        slot.scHPF = target (smScHPF);             current.setScHighPass (scHighPassFor (slot));
        slot.scLPF = target (smScLPF);             current.setScLowPass (scLowPassFor (slot));

        for (int k = swScOff; k < numSwitches; ++k)
            applySwitchParameter (s, k, switchValue (k));
    }
}

void TarnelCompressorProcessor::smoothAndPushParameters (int n)
{
    if (! pointersCached)
        cacheParameterPointers();

    const double f = smoothersPrimed ? glideFactor (n) : 1.0;
    double dist = 0.0;

    for (int s = 0; s < numSlots; ++s)
    {
        auto& slot = *slots[(size_t) s];
        uint32_t release = 0;
        const uint32_t hold = slot.advanceHold (n, release);

        uint32_t pushMask = 0;
        auto& values = smoothedValues[(size_t) s];

        for (int k = 0; k < numSmoothed; ++k)
        {
            const uint32_t bit = 1u << k;
            const double t = rawValue (smoothedValuePtr[(size_t) s][(size_t) k], 0.0f);
            double& c = values[(size_t) k];

            if ((hold & bit) != 0)
                continue;

            if ((release & bit) != 0 || ! std::isfinite (c))
            {
                // Released values jump; a non-finite value would stay non-finite under the
                // one-pole step, so it takes the target directly as well.
                c = t;
                pushMask |= bit;
                continue;
            }

            const double distance = std::abs (t - c);
            dist = std::max (dist, distance);

            if (! smoothersPrimed)
            {
                c = t;
                pushMask |= bit;
            }
            else if (distance < std::max (std::abs (t), 1.0) * 0.0001)
            {
                if (c != t)
                {
                    c = t;
                    pushMask |= bit;
                }
            }
            else
            {
                c += (t - c) * f;
                pushMask |= bit;
            }
        }

        if (pushMask == 0)
            continue;

        auto& current = slot.getCurrent();
        const auto pushed = [pushMask] (int k) { return (pushMask & (1u << k)) != 0; };

        if (pushed (smInputGain))   { slot.inputGain = values[smInputGain];   current.setInputGain (slot.inputGain); }
        if (pushed (smThreshold))   { slot.threshold = values[smThreshold];   current.setThreshold (slot.threshold); }
        if (pushed (smRatio))       { slot.ratio = values[smRatio];           current.setRatio (slot.ratio); updateAllButtonsIn (s); }
        if (pushed (smMakeupGain))  { slot.makeupGain = values[smMakeupGain]; current.setMakeup (slot.makeupGain); slot.updateOutputGain(); }
        if (pushed (smKnee))        { slot.knee = values[smKnee];             current.setKnee (slot.knee); }
        if (pushed (smAttack))      { slot.attack = values[smAttack];         current.setAttack (slot.attack); }
        if (pushed (smRelease))     { slot.release = values[smRelease];       current.setRelease (slot.release); }
        if (pushed (smDistortion))  { slot.distortion = values[smDistortion]; slot.routeDrive(); }
        if (pushed (smMix))
        {
            slot.mix = values[smMix];
            current.setMix (slot.mix);
            slot.getSaturation().mixAmount = juce::jlimit (0.0, 1.0, slot.mix.get());
        }
        if (pushed (smOutputGain))  { slot.outputGain = values[smOutputGain]; slot.updateOutputGain(); }
        if (pushed (smScHPF))       { slot.scHPF = values[smScHPF];           current.setScHighPass (scHighPassFor (slot)); }
        if (pushed (smScLPF))       { slot.scLPF = values[smScLPF];           current.setScLowPass (scLowPassFor (slot)); }
        if (pushed (smDcThreshold)) { slot.dcThreshold = values[smDcThreshold]; current.setDcThreshold (slot.dcThreshold); }
    }

    maxPendingDistance = dist;
    smoothersPrimed = true;
}
