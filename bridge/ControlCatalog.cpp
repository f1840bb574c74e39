/*
 * Describes a slot's controls for its current circuit and turns parameter values into knob
 * positions and display texts. buildControlCatalog reads the circuit and its traits, then adds a
 * fixed list of roles, attaching tables, ranges or steps where the travel differs from the
 * parameter's own. positionForValue later reads those fields from the entry, while
 * formatParameterValue works from the parameter id and circuit alone. controlEntryToJson joins
 * both into one JSON object. The entries are snapshots: after a change of circuit the list has to
 * be built again.
 */
#include "ControlCatalog.h"

#include "bridge/ControlTexts.h"
#include "controls/DialFunctions.h"
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"
#include "processor/dsp/ICompressorCircuit.h"
#include "processor/slot/CompressorSlot.h"
#include "processor/dsp/CircuitRegistry.h"

#include <cmath>

namespace brovane
{
namespace
{
// Two parallel tables: positions[i] is the knob travel, 0 to 1, for values[i]. Both must have the
// same length and ascend.
struct ValueMap
{
    std::vector<double> values;
    std::vector<float> positions;
};

// Knob travel of the circuits whose controls do not run linearly over their parameter.
const ValueMap& digitalRatioMap()
{
    // The points lie on a logarithmic scale: ratio 4 sits at ln 4 / ln 40 = 0.3758, so each
    // doubling takes the same travel.
    static const ValueMap m { { 1, 1.25, 1.5, 2, 3, 4, 6, 8, 12, 20, 40 },
                              { 0.0f, 0.0605f, 0.1099f, 0.1879f, 0.2978f, 0.3758f, 0.4857f, 0.5637f, 0.6736f, 0.8121f, 1.0f } };
    return m;
}

const ValueMap& digitalAttackMap()
{
    // Up to 100 each doubling takes 0.0684 of the travel, for example from 1 (0.4548) to 2
    // (0.5232). Above that the points spread out: 100 to 200 takes 0.0905.
    static const ValueMap m { { 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 133.3333, 166.6667, 200 },
                              { 0.0f, 0.0684f, 0.1589f, 0.2274f, 0.2958f, 0.3863f, 0.4548f, 0.5232f, 0.6137f, 0.6821f,
                                0.7506f, 0.8411f, 0.9095f, 0.9496f, 0.978f, 1.0f } };
    return m;
}

const ValueMap& digitalReleaseMap()
{
    // Logarithmic over two decades, so 200, ten times the minimum, sits exactly at 0.5.
    static const ValueMap m { { 20, 50, 100, 200, 500, 1000, 2000 }, { 0.0f, 0.199f, 0.3495f, 0.5f, 0.699f, 0.8495f, 1.0f } };
    return m;
}

const ValueMap& tt1bRatioMap()
{
    // These points lie on a straight line from 1.5 to 10: ratio 5 sits at 3.5 / 8.5 = 0.4118.
    static const ValueMap m { { 1.5, 3, 5, 7, 10 }, { 0.0f, 0.1765f, 0.4118f, 0.6471f, 1.0f } };
    return m;
}

const ValueMap& kv670HighPassMap()
{
    // Uneven frequencies at even quarter turns: 200 sits at 0.75 although it is well below half of
    // 500.
    static const ValueMap m { { 20, 50, 100, 200, 500 }, { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f } };
    return m;
}

// Copies both tables into the entry. A filled mapValues takes precedence in positionForValue over
// any range or steps set as well.
void setMap (ControlEntry& e, const ValueMap& m)
{
    e.mapValues = m.values;
    e.mapPositions = m.positions;
}

void setDialMap (ControlEntry& e)
{
    // X holds the parameter values and Y the knob positions, the order in which positionForValue
    // passes them to interpolateTable.
    e.mapValues = dialTableX();
    e.mapPositions = dialTableY();
}

// With log set, lo must be above 0, because positionForValue divides by it and takes the
// logarithm.
void setRange (ControlEntry& e, double lo, double hi, bool log)
{
    e.hasRange = true;
    e.rangeMin = lo;
    e.rangeMax = hi;
    e.logScale = log;
}

// Turns a knob into a stepped control. The step values go with the labels; a lookup, when given,
// replaces them for finding the position, and without lookup positions its entries are spread
// evenly.
void setSteps (ControlEntry& e, std::vector<double> values, juce::StringArray labels,
               std::vector<double> lookup = {}, std::vector<float> lookupPositions = {})
{
    e.kind = ControlEntry::steps;
    e.stepValues = std::move (values);
    e.stepLabels = std::move (labels);
    e.lookupValues = std::move (lookup);
    e.lookupPositions = std::move (lookupPositions);
}

// Only choices and Booleans have countable steps. Any other type, and a null pointer, gives 0.
int stepCountOf (const juce::RangedAudioParameter* p)
{
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (p))
        return choice->choices.size();
    if (dynamic_cast<const juce::AudioParameterBool*> (p) != nullptr)
        return 2;
    return 0;
}

juce::String baseIdOf (const juce::String& id)
{
    const int split = id.indexOf ("_s");
    // "thresholdB_s2" gives "thresholdB"; an id without a slot suffix comes back unchanged.
    return split >= 0 ? id.substring (0, split) : id;
}
} // namespace

//==============================================================================================
int catalogCircuitOfSlot (TarnelCompressorProcessor& processor, int slot)
{
    const auto id = slotParameterId ("circuitType", juce::jlimit (0, TarnelCompressorProcessor::numSlots - 1, slot));
    if (auto* raw = processor.parameters.getRawParameterValue (id))
    {
        const float v = raw->load();
        return circuitIndexFromPlain (v);
    }
    return 0;
}

// The circuit need not be the one the slot is using, which lets buildCatalog walk through all of
// them. Both indices are clamped.
CircuitTraits catalogTraits (TarnelCompressorProcessor& processor, int slot, int circuit)
{
    return processor.getSlot (juce::jlimit (0, TarnelCompressorProcessor::numSlots - 1, slot))
        .getCircuit (juce::jlimit (0, numCircuits - 1, circuit))
        .getTraits();
}

std::vector<ControlEntry> buildControlCatalog (TarnelCompressorProcessor& processor, int slotIndex)
{
    const int s = juce::jlimit (0, TarnelCompressorProcessor::numSlots - 1, slotIndex);
    const int c = catalogCircuitOfSlot (processor, s);
    const auto t = catalogTraits (processor, s, c);
    const bool fet = isFetCircuit (c);

    std::vector<ControlEntry> list;
    // Room for the 31 roles added below, so the vector does not reallocate while references
    // returned by add are held. Raise the number when adding a role.
    list.reserve (31);

    const auto add = [&] (const char* role, const char* baseId, const juce::String& label, const char* group, int kind,
                          bool available) -> ControlEntry& {
        ControlEntry e;
        e.role = role;
        e.id = slotParameterId (baseId, s);
        e.label = label;
        e.group = group;
        e.kind = kind;
        e.available = available;
        // An id without a parameter gives a step count of 0.
        e.stepCount = stepCountOf (processor.parameters.getParameter (e.id));
        list.push_back (std::move (e));
        return list.back();
    };

    constexpr int knob = ControlEntry::knob, steps = ControlEntry::steps, toggle = ControlEntry::toggle;

    auto& threshold = add ("threshold", "threshold",
                           t.peakReductionCaption ? "PEAK REDUCTION" : t.inputCaption ? "INPUT"
                                                                                      : "THRESHOLD",
                           "Dynamics", knob, true);
    // Inverted means the parameter's low end sits at the top of the travel: for a control without
    // a table, normalised 0.2 is shown at 0.8.
    threshold.inverted = t.peakReductionCaption || t.inputCaption || c == circuitKV670;
    if (c == circuitKV670)
        setDialMap (threshold);

    auto& attack = add ("attack", "attack", "ATTACK", "Dynamics", knob, t.hasAttack);
    // A circuit not named here follows the normalised value. The logarithmic ranges put the
    // geometric mean in the middle: from 0.5 to 200 that is 10, at ln 20 / ln 400 = 0.5.
    if (c == circuitBrovaneDigital)
        setMap (attack, digitalAttackMap());
    else if (fet)
        setRange (attack, 0.02, 0.8, true);
    else if (c == circuitTT1B)
        setRange (attack, 0.5, 200.0, true);
    else if (c == circuitVintageVCA)
        setSteps (attack, { 0.1, 0.3, 1, 3, 10, 30 }, { ".1", ".3", "1", "3", "10", "30" }, { 0.1, 0.3, 1, 3, 10, 30 },
                  { 0.1667f, 0.3f, 0.4333f, 0.5667f, 0.7f, 0.8333f });

    auto& release = add ("release", "release", "RELEASE", "Dynamics", knob, t.hasRelease);
    // The stepped variant uses only the middle of the travel, from 0.3333 to 0.6667; 600 sits at
    // 0.5556.
    if (c == circuitBrovaneDigital)
        setMap (release, digitalReleaseMap());
    else if (fet)
        setRange (release, 90.0, 1100.0, true);
    else if (c == circuitTT1B)
        setRange (release, 50.0, 5000.0, true);
    else if (c == circuitVintageVCA)
        setSteps (release, { 100, 300, 600, 1200 }, { "100", "300", "600", "1.2k" }, { 100, 300, 600, 1200 },
                  { 0.3333f, 0.4444f, 0.5556f, 0.6667f });

    add ("makeup", "makeupGain", t.peakReductionCaption ? "GAIN" : "MAKE UP", "Gain", knob, true);

    auto& ratio = add ("ratio", "ratio", c == circuitClassicVCA ? "COMPRESSION" : "RATIO", "Dynamics", knob, t.hasRatio);
    // The first list has five labels but ten lookup values and no positions, so the ten are spread
    // evenly: 20 is the fourth and sits at 3 / 9 = 0.3333, and 40 at 1. Without a lookup the step
    // values are spread instead, so 4 in the eight-step list sits at 3 / 7 = 0.4286.
    if (fet)
        setSteps (ratio, { 4, 8, 12, 20, 40 }, { "4:1", "8:1", "12:1", "20:1", "ALL" }, { 4, 8, 12, 20, 22, 25, 28, 31, 34, 40 });
    else if (c == circuitKVEL8)
        setSteps (ratio, { 1, 2, 3, 4, 6, 10, 20, 40 }, { "1:1", "2:1", "3:1", "4:1", "6:1", "10:1", "20:1", "Nuke" });
    else if (c == circuitVintageVCA)
        setSteps (ratio, { 2, 4, 10 }, { "2:1", "4:1", "10:1" }, { 2, 4, 10 }, { 0.3889f, 0.5f, 0.6111f });
    else if (c == circuitTT1B)
        setMap (ratio, tt1bRatioMap());
    else if (c == circuitBrovaneDigital)
        setMap (ratio, digitalRatioMap());

    add ("input", "inputGain", fet ? "IN GAIN" : "INPUT", "Gain", knob, true);
    add ("output", "outputGain", fet ? "OUT GAIN" : "OUTPUT", "Gain", knob, true);
    add ("mix", "mix", "MIX", "Tone", knob, true);
    add ("character", "distortion", "CHARACTER", "Tone", knob, true);
    // One role stands for two parameters. Its id follows the circuit, and buildParam matches by
    // id, so only the parameter in use gets a control position.
    add ("knee", t.hasDcTrims ? "dcThreshold" : "knee", "KNEE", "Dynamics", knob, t.hasKnee || t.hasDcTrims);

    auto& highPass = add ("sc_hpf", "scHPF", "SC HPF", "Side chain", knob, true);
    if (c == circuitKV670)
        setMap (highPass, kv670HighPassMap());

    add ("sc_lpf", "scLPF", "SC LPF", "Side chain", knob, t.hasScLowPass);
    add ("time_constant", "timeConstant", "TIME CONST", "Circuit", steps, t.hasTimeConstant);
    add ("auto_gain", "autoGain", "AUTO GAIN", "Gain", steps, true);
    add ("auto_release", "autoRelease", "AUTO REL", "Dynamics", toggle, t.hasAutoRelease);
    add ("all_in", "allButtonsIn", "ALL IN", "Circuit", toggle, t.hasAllButtonsIn);
    add ("opto_mode", "optoMode", "COMP/LIMIT", "Circuit", toggle, t.hasOptoMode);
    add ("stereo_mode", "stereoMode", "STEREO", "Circuit", steps, t.hasStereoMode);
    add ("ar_select", "arSelect", "A/R SELECT", "Circuit", steps, t.hasArSelect);
    add ("audio_mode", "el8Audio", "AUDIO", "Circuit", steps, t.hasAudioMode);
    add ("out_comp", "outComp", "-MAKEUP", "Gain", toggle, true);
    add ("sc_listen", "scListen", "SC LISTEN", "Side chain", toggle, true);
    add ("sc_external", "scExternal", "SC EXT", "Side chain", toggle, true);
    add ("sc_off", "scOff", "SC OFF", "Side chain", toggle, true);
    add ("ctrl_link", "ctrlLink", "LINK", "Circuit", toggle, t.hasLinkedPair);

    auto& thresholdB = add ("threshold_b", "thresholdB", "THRESHOLD B", "Dynamics", knob, t.hasLinkedPair);
    // Must match the table and direction of the first threshold, or equal values would show at
    // different positions on the two knobs.
    if (c == circuitKV670)
    {
        setDialMap (thresholdB);
        thresholdB.inverted = true;
    }

    add ("time_constant_b", "timeConstantB", "TIME CONST B", "Circuit", steps, t.hasLinkedPair);
    add ("makeup_b", "makeupGainB", "MAKE UP B", "Gain", knob, t.hasLinkedPair);
    add ("knee_b", "dcThresholdB", "KNEE B", "Dynamics", knob, t.hasDcTrims && t.hasLinkedPair);
    add ("bypass", "slotBypass", "BYPASS", "Chain", toggle, true);
    add ("circuit", "circuitType", "CIRCUIT", "Circuit", steps, true);

    return list;
}

//==============================================================================================
double snappedPlainValue (const juce::RangedAudioParameter& p)
{
    const auto& range = p.getNormalisableRange();
    // Clamps the normalised value before converting it and then snaps it to the range's step, so
    // text and position describe the same legal value.
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p.getValue())));
}

// Compares ratios instead of differences: between steps 4 and 8, a value of 5.7 picks 8, though 4
// is nearer by subtraction. The floor of 1.0e-6 keeps zero out of the logarithm, a tie keeps the
// earlier entry, and an empty list gives -1.
int nearestByLog (const std::vector<double>& values, double x)
{
    int best = -1;
    double bestDistance = 0.0;
    const double lx = std::log (juce::jmax (1.0e-6, x));
    for (size_t i = 0; i < values.size(); ++i)
    {
        const double d = std::abs (lx - std::log (juce::jmax (1.0e-6, values[i])));
        if (best < 0 || d < bestDistance)
        {
            best = (int) i;
            bestDistance = d;
        }
    }
    return best;
}

float positionForValue (const ControlEntry& e, const juce::RangedAudioParameter& p)
{
    const float n = p.getValue();
    const double plain = snappedPlainValue (p);

    // Returns before the inversion at the end, so with a table the table alone sets the direction,
    // even when inverted is set.
    if (! e.mapValues.empty())
        return interpolateTable (e.mapValues, e.mapPositions, plain);

    // Spreads indices evenly from 0 to 1; a list of one entry gives 0 instead of a division by
    // zero.
    const auto spread = [] (int index, size_t count) { return count < 2 ? 0.0 : (double) index / (double) (count - 1); };

    double position = n;
    if (! e.lookupValues.empty())
    {
        // The position snaps to the nearest entry instead of sliding between two. An index without
        // a position of its own falls back to even spacing.
        const int i = nearestByLog (e.lookupValues, plain);
        position = (size_t) i < e.lookupPositions.size() ? (double) e.lookupPositions[(size_t) i] : spread (i, e.lookupValues.size());
    }
    else if (e.kind == ControlEntry::steps && ! e.stepValues.empty())
        position = spread (nearestByLog (e.stepValues, plain), e.stepValues.size());
    else if (e.kind == ControlEntry::steps && e.stepCount >= 2)
        position = std::round (plain) / (double) (e.stepCount - 1);
    else if (e.hasRange)
    {
        // Clamped first, so a value outside the range stops at an end of the travel and the result
        // stays within 0..1.
        const double v = juce::jlimit (e.rangeMin, e.rangeMax, plain);
        position = e.logScale ? std::log (v / e.rangeMin) / std::log (e.rangeMax / e.rangeMin)
                              : (v - e.rangeMin) / (e.rangeMax - e.rangeMin);
    }

    return (float) (e.inverted ? 1.0 - position : position);
}

// Decides by parameter type first and only then by base id, because choices, Booleans and integers
// need no unit conversion. What matches none of the names falls through to the parameter's own
// text.
juce::String formatParameterValue (const juce::RangedAudioParameter& p, int circuit, const CircuitTraits& traits)
{
    using namespace texts;
    const auto id = p.getParameterID();
    const auto base = baseIdOf (id);
    const double v = snappedPlainValue (p);

    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&p))
    {
        const int i = juce::jlimit (0, juce::jmax (0, choice->choices.size() - 1), (int) std::lround (v));
        // The index starts at 0 and the display at 1, so the first choice reads "TC 1".
        if (base == "timeConstant" || base == "timeConstantB")
            return "TC " + juce::String (i + 1);
        if (base == "arSelect")
        {
            static const char* names[] = { "FIXED", "FIX./MAN.", "MANUAL" };
            // Clamped to the three names, so a longer choice list could not read past the array.
            return names[juce::jlimit (0, 2, i)];
        }
        return choice->choices[i];
    }
    if (dynamic_cast<const juce::AudioParameterBool*> (&p) != nullptr)
        return v >= 0.5 ? "ON" : "OFF";
    if (dynamic_cast<const juce::AudioParameterInt*> (&p) != nullptr)
        return juce::String ((juce::int64) std::llround (v));

    if (base == "threshold" || base == "thresholdB")
        return thresholdText (circuit, traits.peakReductionCaption, traits.inputCaption, v);
    if (base == "ratio")
        return ratioText (circuit, v);
    if (base == "attack")
        return attackText (circuit, v);
    if (base == "release")
        return releaseText (circuit, v);
    if (base == "makeupGain" || base == "makeupGainB" || base == "inputGain" || base == "outputGain")
        return dbText (v);
    // These are stored as fractions: 0.25 reads "25 %".
    if (base == "mix" || base == "knee" || base == "distortion")
        return juce::String ((juce::int64) std::llround (v * 100.0)) + " %";
    if (base == "scHPF" || base == "scLPF")
        return frequencyText (v);
    // Must precede the general "section" test: these hold a linear gain that is converted here, so
    // 0.5 becomes about -6 dB, while the other section values are already in dB. At or below
    // 0.0001, which is -80 dB, the text is "-inf".
    if (id.startsWith ("sectionRet") || id.startsWith ("sectionDry"))
        return v <= 0.0001 ? juce::String ("-inf") : dbText (20.0 * std::log10 (v));
    if (id.startsWith ("section"))
        return dbText (v);
    return p.getText (p.getValue(), 24);
}

juce::var controlEntryToJson (const ControlEntry& e, const juce::RangedAudioParameter* p, int circuit, const CircuitTraits& traits)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("role", e.role);
    o->setProperty ("id", e.id);
    o->setProperty ("label", e.label);
    o->setProperty ("group", e.group);
    o->setProperty ("kind", e.kind == ControlEntry::knob ? "knob" : e.kind == ControlEntry::steps ? "steps"
                                                                                                  : "switch");
    o->setProperty ("available", e.available);
    o->setProperty ("inverted", e.inverted);

    juce::StringArray steps;
    // Labels set for the circuit win over the parameter's own choice names.
    if (! e.stepLabels.isEmpty())
        steps = e.stepLabels;
    else if (e.stepCount >= 1)
    {
        // The only other type stepCountOf counts is the Boolean, hence the OFF and ON labels.
        if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (p))
            steps = choice->choices;
        else
            steps = { "OFF", "ON" };
    }
    // A control without steps gets no "steps" key at all.
    if (! steps.isEmpty())
    {
        juce::Array<juce::var> labels;
        for (const auto& s : steps)
            labels.add (s);
        o->setProperty ("steps", labels);
    }

    // Without a parameter the entry still describes the control, but has no value, position or
    // text.
    if (p != nullptr)
    {
        o->setProperty ("v", (double) p->getValue());
        o->setProperty ("pos", (double) positionForValue (e, *p));
        o->setProperty ("text", formatParameterValue (*p, circuit, traits));
    }
    return juce::var (o);
}

std::pair<int, int> intParameterRange (const juce::AudioParameterInt& p)
{
    const auto& range = p.getNormalisableRange();
    const int start = (int) range.start;
    // The larger of the two is taken, so the maximum is never below the minimum.
    return { start, juce::jmax (start, (int) range.end) };
}
} // namespace brovane
