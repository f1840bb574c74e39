// The 432 host parameters in host order: the chain controls, ten blocks of per-slot controls,
// the legacy section blends, the slot lanes, then five blocks of section controls. The host
// numbers and stores parameters by id, so ids, kinds and ranges never change; the order is the
// order in which hosts list them.
#include "TarnelCompressorProcessor.h"

#include "AttackRange.h"
#include "GuardedFloatParameter.h"
#include "ParameterIds.h"
#include "ParameterTexts.h"
#include "processor/slot/SlotControls.h"

#include <vector>

namespace
{
using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;
using ValueTextFunction = juce::String (*) (float value, int maximumLength);

juce::ParameterID idOf (const juce::String& id)
{
    // The second field is JUCE's version hint for the parameter. Every parameter of the layout
    // gets its id through this function, so they all carry the same hint.
    return { id, 0 };
}

// An integer parameter that hosts see as a list of steps. The framework's integer parameter
// reports its step count but calls itself continuous, and its VST3 wrapper then publishes no
// steps at all: a host would offer 1.5 slots.
class DiscreteIntParameter : public juce::AudioParameterInt
{
public:
    using juce::AudioParameterInt::AudioParameterInt;

    bool isDiscrete() const override { return true; }
};

std::unique_ptr<juce::RangedAudioParameter> makeFloat (const juce::String& id,
                                                       const juce::String& name,
                                                       juce::NormalisableRange<float> range,
                                                       float defaultValue,
                                                       ValueTextFunction valueText)
{
    auto attributes = juce::AudioParameterFloatAttributes();
    // A null function leaves the attributes as they are, and the parameter then shows the
    // framework's default text.
    if (valueText != nullptr)
        attributes = attributes.withStringFromValueFunction (valueText);

    return std::make_unique<GuardedFloatParameter> (idOf (id), name, range, defaultValue, attributes);
}

std::unique_ptr<juce::RangedAudioParameter> makeSteppedFloat (const juce::String& id,
                                                              const juce::String& name,
                                                              float minimum,
                                                              float maximum,
                                                              float step,
                                                              float defaultValue,
                                                              ValueTextFunction valueText)
{
    // The range is given no skew, so its mapping to 0..1 is linear: in -24..24 dB, a value of 0 dB
    // sits at 24 / 48 = 0.5.
    return makeFloat (id, name, { minimum, maximum, step }, defaultValue, valueText);
}

ValueTextFunction valueTextFor (SlotValueText text)
{
    switch (text)
    {
        case SlotValueText::none: return nullptr;
        case SlotValueText::decibel: return decibelValueText;
        case SlotValueText::ratio: return ratioValueText;
        case SlotValueText::percent: return percentValueText;
        case SlotValueText::dcThreshold: return dcThresholdValueText;
        case SlotValueText::attack: return attackValueText;
        case SlotValueText::release: return releaseValueText;
        case SlotValueText::character: return characterValueText;
        case SlotValueText::highPass: return highPassValueText;
        case SlotValueText::lowPass: return lowPassValueText;
    }
    // A value without a case falls back to the framework's default text. The switch has no default
    // label, which lets the compiler warn about an enumerator that was left out.
    return nullptr;
}

std::unique_ptr<juce::RangedAudioParameter> makeSlotParameter (const SlotControlRow& spec, int slot)
{
    // Slot indices count from 0, and index 0 keeps the plain id and name. For "threshold" and
    // "Threshold", index 1 gives "threshold_s2" and "Threshold 2".
    const auto id = slotParameterId (spec.baseId, slot);
    const auto name = slotParameterName (spec.name, slot);

    switch (spec.kind)
    {
        case SlotParameterKind::linearFloat:
            // A skew below 1 gives the low end more of the control's travel: in a range of 1 to 40
            // with skew 0.28, the value 4 sits at (3 / 39)^0.28, about 0.49.
            return makeFloat (id, name, { spec.minimum, spec.maximum, spec.step, spec.skew }, spec.defaultValue, valueTextFor (spec.valueText));

        case SlotParameterKind::attackTime:
            // The range comes from makeAttackRange alone. The row's minimum, maximum, step and
            // skew are not read in this case, so editing them there does not change the parameter.
            return makeFloat (id, name, makeAttackRange(), spec.defaultValue, valueTextFor (spec.valueText));

        case SlotParameterKind::toggle:
            // The row holds its default as a float, 0 for off and 1 for on, and 0.5 separates the
            // two.
            return std::make_unique<juce::AudioParameterBool> (idOf (id), name, spec.defaultValue > 0.5f);

        case SlotParameterKind::choice:
        {
            juce::StringArray items;
            // Unused entries are null and are skipped. They have to come after the real items: a
            // null in between would move the later items down by one, and the default index would
            // then select another text.
            for (const auto* item : spec.items)
                if (item != nullptr)
                    items.add (item);
            return std::make_unique<juce::AudioParameterChoice> (idOf (id), name, items, static_cast<int> (spec.defaultValue));
        }

        case SlotParameterKind::integer:
            // The row's floats are cut to integers here, so its limits and default need to be
            // whole numbers.
            return std::make_unique<DiscreteIntParameter> (idOf (id), name, static_cast<int> (spec.minimum),
                                                           static_cast<int> (spec.maximum), static_cast<int> (spec.defaultValue));
    }

    // A new SlotParameterKind needs its own case above. Without one, a debug build stops here, and
    // a release build returns a null pointer that createParameterLayout adds to the list.
    jassertfalse;
    return {};
}

// Adds the controls of section n, counted from 1. All returns of the section come before all its
// sends, so with six lanes a section takes 3 + 6 + 6 = 15 places in the host order.
void addSectionBlock (ParameterList& list, int n)
{
    const auto number = juce::String (n);

    list.push_back (makeSteppedFloat (sectionParameterId ("sectionDrive", n), "Drive " + number, -24.0f, 24.0f, 0.1f, 0.0f, signedDecibelValueText));
    list.push_back (makeSteppedFloat (sectionParameterId ("sectionOut", n), "Out " + number, -24.0f, 24.0f, 0.1f, 0.0f, signedDecibelValueText));
    // Returns are stored as linear gain and only shown in decibels: the default 0.5 reads "-6.0
    // dB", the top value 2 reads "6.0 dB" and 0 reads "-inf".
    list.push_back (makeSteppedFloat (sectionParameterId ("sectionDry", n), "Dry Return " + number, 0.0f, 2.0f, 0.001f, 0.5f, linearGainValueText));

    // Lanes run from 1 because both the id and the letter expect that: section 3, lane 4 gives
    // "sectionRet3_4" and "Return 3D".
    for (int lane = 1; lane <= ParameterCounts::lanes; ++lane)
        list.push_back (makeSteppedFloat (sectionLaneParameterId ("sectionRet", n, lane),
                                          "Return " + number + sectionLaneLetter (lane),
                                          0.0f, 2.0f, 0.001f, 0.5f, linearGainValueText));

    // Unlike the returns, sends are stored in decibels, so their default of 0 is unity gain and
    // not silence.
    for (int lane = 1; lane <= ParameterCounts::lanes; ++lane)
        list.push_back (makeSteppedFloat (sectionLaneParameterId ("sectionSend", n, lane),
                                          "Send " + number + sectionLaneLetter (lane),
                                          -60.0f, 12.0f, 0.1f, 0.0f, sendValueText));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout TarnelCompressorProcessor::createParameterLayout()
{
    ParameterList list;
    list.reserve (static_cast<size_t> (ParameterCounts::total));

    list.push_back (std::make_unique<DiscreteIntParameter> (idOf ("chainSize"), "Chain Size", 1, ParameterCounts::slots, 1));
    list.push_back (std::make_unique<juce::AudioParameterBool> (idOf ("bypass"), "Bypass", false));

    // Each slot's block is completed before the next begins. The entries of hostOrder are indices
    // into the rows, so the rows can be arranged differently from the order hosts see.
    for (int slot = 0; slot < ParameterCounts::slots; ++slot)
        for (int row : SlotControls::hostOrder)
            list.push_back (makeSlotParameter (SlotControls::rows[(size_t) row], slot));

    // Legacy blend between rails A and B, kept so old states and automation still load.
    for (int n = 1; n <= ParameterCounts::sections; ++n)
        list.push_back (makeSteppedFloat (sectionParameterId ("sectionMix", n), "Blend " + juce::String (n), 0.0f, 1.0f, 0.01f, 0.5f, blendValueText));

    // The lane row is looked up by its id, so it is found wherever it stands among the rows. It is
    // added here, after the blends, which leaves the places of the slot blocks before it
    // untouched.
    for (int slot = 0; slot < ParameterCounts::slots; ++slot)
        list.push_back (makeSlotParameter (SlotControls::rows[(size_t) SlotControls::rowOf ("slotLane")], slot));

    for (int n = 1; n <= ParameterCounts::sections; ++n)
        addSectionBlock (list, n);

    // The sum is 2 chain controls, 10 * 34 slot controls, 5 blends, 10 lanes and 5 * 15 section
    // controls, 432 in all. Adding a parameter means changing ParameterCounts::total as well.
    jassert (list.size() == static_cast<size_t> (ParameterCounts::total));
    // The layout takes ownership of the parameters through these iterators, so the list must not
    // be used afterwards.
    return { list.begin(), list.end() };
}
