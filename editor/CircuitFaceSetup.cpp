/*
 * Works out how the knobs, captions and selectors look for one circuit and puts that onto the
 * editor's controls. describeCircuitFace builds a CircuitFace from the circuit index, its traits
 * and the slot's parameters without touching a component; applyFace then carries it over,
 * visibility first. Each KnobFace has flags for the parts it sets, and applyKnobFace leaves the
 * unflagged parts of a knob alone, so anything a previous circuit may have changed has to be set
 * or cleared explicitly. The functions in text format raw parameter values for display. The last
 * part keeps channel B's knobs and parameters in line with channel A's.
 */
#include "editor/CircuitFaceSetup.h"

#include "circuits/ClassicVCA/ClassicVcaRatio.h"
#include "controls/DialFunctions.h"
#include "editor/CircuitFaces.h"
#include "editor/ParameterWrites.h"
#include "processor/ParameterIds.h"
#include "processor/dsp/CircuitRegistry.h"

#include <cmath>

namespace brovane::faces
{
namespace
{
// The first of the candidates nearest to v (a tie keeps the earlier one).
double nearestOf (double v, std::initializer_list<double> candidates)
{
    double best = *candidates.begin(), bestDistance = 1e300;
    for (auto c : candidates)
    {
        const double d = std::abs (v - c);
        if (d < bestDistance)
        {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

// Applied before limiting, because a NaN compares false with both limits and would pass through
// juce::jlimit.
double finiteOr (double v, double fallback) { return std::isfinite (v) ? v : fallback; }

// The cast cuts off the fraction, so callers that want rounding do it first. The value has to be
// finite and within the integer's range.
juce::String integerText (double v) { return juce::String ((juce::int64) v); }

std::function<double (double)> clampTo (double lo, double hi)
{
    // The limits are captured by value, so the function can outlive this call inside a knob.
    // Anything not finite becomes the lower limit.
    return [lo, hi] (double v) { return juce::jlimit (lo, hi, finiteOr (v, lo)); };
}

std::vector<float> positionsOf (std::initializer_list<double> values, const std::function<double (double)>& position)
{
    std::vector<float> result;
    for (auto v : values)
        result.push_back ((float) position (v));
    return result;
}

juce::StringArray zeroToTen()
{
    static const juce::StringArray labels = [] {
        juce::StringArray l;
        for (int i = 0; i <= 10; ++i)
            l.add (juce::String (i));
        return l;
    }();
    return labels;
}

const juce::String infinity = juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e"));
const juce::String micro = juce::String (juce::CharPointer_UTF8 ("\xc2\xb5"));

// An empty list of positions is allowed: applyKnobFace then hands over the labels alone.
KnobFace ticksAt (juce::StringArray labels, std::vector<float> positions)
{
    KnobFace f;
    f.setTicks = true;
    f.ticks = std::move (labels);
    f.tickPositions = std::move (positions);
    return f;
}

KnobFace& withText (KnobFace& f, std::function<juce::String (double)> text)
{
    // The flag is set even for an empty function. That is how a face takes away a format left by
    // another circuit, rather than leaving it in place; withClamp works the same way.
    f.setText = true;
    f.valueText = std::move (text);
    return f;
}

KnobFace& withClamp (KnobFace& f, std::function<double (double)> clamp)
{
    f.setClamp = true;
    f.clamp = std::move (clamp);
    return f;
}

// Values and positions belong together by index. An empty list of positions is passed on as it is
// for stepped knobs.
KnobFace& withMap (KnobFace& f, KnobFace::Map map, std::vector<double> values, std::vector<float> positions)
{
    f.map = map;
    f.values = std::move (values);
    f.positions = std::move (positions);
    return f;
}

// Above 100 ms the shown attack runs ahead of the parameter: 133.33 shows as 150, 166.67 as 200
// and 200 as 250. Both the knob's positions and attackKvD1 go through here, so the pointer and the
// text agree.
double kvD1AttackStretch (double v) { return v <= 100.0 ? v : 100.0 + (v - 100.0) * 1.5; }

using PositionsOf = std::function<std::vector<float> (const char*, const std::vector<float>&)>;

KnobFace ratioFace (int c, const PositionsOf& param)
{
    KnobFace f;
    using M = KnobFace::Map;
    if (c == circuitTT1B)
    {
        // One list serves the ticks and the map, so each label stands exactly at its value.
        const std::vector<float> at { 0.0f, 0.1765f, 0.4118f, 0.6471f, 1.0f };
        f = ticksAt ({ "1.5", "3", "5", "7", "10" }, at);
        withMap (f, M::continuous, { 1.5, 3.0, 5.0, 7.0, 10.0 }, at);
        withText (f, text::ratioKv1B);
        withClamp (f, clampTo (1.5, 10.0));
    }
    else if (c == circuitVintageVCA)
    {
        f = ticksAt ({ "2", "4", "10" }, {});
        // The three steps sit close around the middle of the dial, 0.1111 apart, instead of
        // spreading over its whole travel.
        withMap (f, M::stepped, { 2.0, 4.0, 10.0 }, { 0.3889f, 0.5f, 0.6111f });
        withText (f, text::ratioKv4K);
        withClamp (f, {});
    }
    else if (isFetCircuit (c))
    {
        f = ticksAt ({ "4", "8", "12", "20", "", "", "", "", "", "ALL" }, {});
        // The values from 22 to 34 are codes for button combinations, not ratios, and 40 stands
        // for ALL; ratioFet turns them into text. The blank labels keep the list as long as the
        // ten steps.
        withMap (f, M::stepped, { 4.0, 8.0, 12.0, 20.0, 22.0, 25.0, 28.0, 31.0, 34.0, 40.0 }, {});
        withText (f, text::ratioFet);
        withClamp (f, {});
    }
    else if (c == circuitKVEL8)
    {
        f = ticksAt ({ "1", "2", "3", "4", "6", "10", "20", "Nuke" }, {});
        // The last step holds 40 and reads "Nuke", because ratioKvDst finds 40 nearer to its entry
        // of 50 than to 20.
        withMap (f, M::stepped, { 1.0, 2.0, 3.0, 4.0, 6.0, 10.0, 20.0, 40.0 }, {});
        withText (f, text::ratioKvDst);
        withClamp (f, {});
    }
    else if (c == circuitClassicVCA)
    {
        // The labels are the ratios as shown, while the positions come from the raw parameter
        // values behind them: the raw value 4.28 carries the label 4.2. The map is cleared, so the
        // knob follows the parameter's own range.
        f = ticksAt ({ "1", "3", "4.2", "6", "9.5", infinity }, param ("ratio", { 1.0f, 1.92f, 4.28f, 9.37f, 18.6f, 40.0f }));
        f.map = M::clear;
        withText (f, text::ratioKv160);
        withClamp (f, {});
    }
    else // BrovaneDigital, TT2A, KV670
    {
        // Equal ratios take equal travel: 1 lies at 0, 40 at 1, and 2 at about 0.19.
        const auto logPosition = [] (double v) { return std::log (v) / std::log (40.0); };
        f = ticksAt ({ "1", "2", "4", "8", "20", "40" }, positionsOf ({ 1, 2, 4, 8, 20, 40 }, logPosition));
        withMap (f, M::continuous, { 1, 1.25, 1.5, 2, 3, 4, 6, 8, 12, 20, 40 },
                 positionsOf ({ 1, 1.25, 1.5, 2, 3, 4, 6, 8, 12, 20, 40 }, logPosition));
        withText (f, text::ratioPlain);
        withClamp (f, {});
    }
    return f;
}

void attackReleaseFaces (int c, const PositionsOf& param, KnobFace& attack, KnobFace& release)
{
    using M = KnobFace::Map;
    if (c == circuitTT1B)
    {
        const std::vector<float> a { 0.0f, 0.299f, 0.5f, 0.7684f, 1.0f };
        attack = ticksAt ({ ".5", "3", "10", "50", "300" }, a);
        withMap (attack, M::continuous, { 0.5, 3, 10, 50, 200 }, a);
        withText (attack, text::attackKv1B);
        withClamp (attack, clampTo (0.5, 300.0));

        const std::vector<float> r { 0.0f, 0.301f, 0.573f, 0.801f, 1.0f };
        // The labels are in seconds but the parameter is in milliseconds, so 700 stands at the
        // tick ".7".
        release = ticksAt ({ ".05", ".2", ".7", "2", "10" }, r);
        withMap (release, M::continuous, { 50, 200, 700, 2000, 5000 }, r);
        withText (release, text::releaseKv1B);
        withClamp (release, clampTo (50.0, 5000.0));
    }
    else if (c == circuitVintageVCA)
    {
        attack = ticksAt ({ ".1", ".3", "1", "3", "10", "30" }, {});
        // Six steps an equal 0.1333 apart, leaving a sixth of the travel unused at each end.
        withMap (attack, M::stepped, { 0.1, 0.3, 1, 3, 10, 30 }, { 0.1667f, 0.3f, 0.4333f, 0.5667f, 0.7f, 0.8333f });
        withText (attack, text::attackKv4K);
        withClamp (attack, {});

        release = ticksAt ({ "100", "300", "600", "1.2k" }, {});
        withMap (release, M::stepped, { 100, 300, 600, 1200 }, { 0.3333f, 0.4444f, 0.5556f, 0.6667f });
        withText (release, text::releaseKv4K);
        withClamp (release, {});
    }
    else if (isFetCircuit (c))
    {
        // The span 0.02 to 0.8 ms is a factor of 40, hence the divisor; 0.1 ms lands at about
        // 0.44. The blank labels stand for the points between FAST and SLOW.
        const auto a = positionsOf ({ 0.02, 0.05, 0.1, 0.2, 0.4, 0.8 }, [] (double v) { return std::log (v / 0.02) / std::log (40.0); });
        attack = ticksAt ({ "FAST", "", "", "", "", "SLOW" }, a);
        withMap (attack, M::continuous, { 0.02, 0.05, 0.1, 0.2, 0.4, 0.8 }, a);
        withText (attack, text::attackFet);
        withClamp (attack, {});

        // Logarithmic again, with 90 ms at 0 and 1100 ms at 1; 300 ms comes to about 0.48.
        const auto r = positionsOf ({ 90, 150, 300, 600, 1100 }, [] (double v) { return std::log (v / 90.0) / std::log (1100.0 / 90.0); });
        release = ticksAt ({ "FAST", "", "", "", "SLOW" }, r);
        withMap (release, M::continuous, { 90, 150, 300, 600, 1100 }, r);
        withText (release, text::releaseFet);
        withClamp (release, {});
    }
    else if (c == circuitBrovaneDigital)
    {
        // The scale is laid out in shown milliseconds, 0.01 to 250, a factor of 25000. Ticks use
        // it directly, whereas the map's parameter values are stretched first, so the parameter's
        // 200 meets the tick "250" at position 1.
        const auto attackPosition = [] (double v) { return std::log (v / 0.01) / std::log (25000.0); };
        // Used for both the values and their positions, which keeps the two lists equally long.
        // The points above 100 are those that show as 150, 200 and 250.
        const std::initializer_list<double> steps { 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 133.3333, 166.6667, 200 };
        attack = ticksAt ({ ".01", "1", "10", "100", "250" }, positionsOf ({ 0.01, 1, 10, 100, 250 }, attackPosition));
        withMap (attack, M::continuous, steps, positionsOf (steps, [&] (double v) { return attackPosition (kvD1AttackStretch (v)); }));
        withText (attack, text::attackKvD1);
        withClamp (attack, clampTo (0.01, 200.0));

        // 20 to 2000 ms is a factor of 100, so 200 ms sits exactly in the middle.
        const auto releasePosition = [] (double v) { return std::log (v / 20.0) / std::log (100.0); };
        release = ticksAt ({ "20", "100", "300", "1k", "2k" }, positionsOf ({ 20, 100, 300, 1000, 2000 }, releasePosition));
        withMap (release, M::continuous, { 20, 50, 100, 200, 500, 1000, 2000 },
                 positionsOf ({ 20, 50, 100, 200, 500, 1000, 2000 }, releasePosition));
        withText (release, text::releaseKvD1);
        withClamp (release, clampTo (20.0, 2000.0));
    }
    else // ClassicVCA, TT2A, KV670, KVEL8: the parameters' own ranges and formats
    {
        attack = ticksAt ({ "0", "1", "10", "50", "200" }, param ("attack", { 0, 1, 10, 50, 200 }));
        attack.map = M::clear;
        // Empty functions here drop the format and the clamp that another circuit may have put on
        // this knob.
        withText (attack, {});
        withClamp (attack, {});
        release = ticksAt ({ "5", "100", "500", "2k", "5k" }, param ("release", { 5, 100, 500, 2000, 5000 }));
        release.map = M::clear;
        withText (release, {});
        withClamp (release, {});
    }
}

void setVisible (juce::Component& c, bool visible)
{
    if (c.isVisible() != visible)
        c.setVisible (visible);
}
} // namespace

//==================================================================================================
namespace text
{
juce::String ratioKv1B (double v)
{
    return juce::String (juce::jlimit (1.5, 10.0, finiteOr (v, 1.5)), 1) + ":1";
}

juce::String ratioKv4K (double v)
{
    // A value between two settings reads as the nearest one, the lower on a tie: 3 gives "2:1" and
    // 7 gives "4:1".
    return integerText (nearestOf (finiteOr (v, 2.0), { 2, 4, 10 })) + ":1";
}

juce::String ratioFet (double v)
{
    v = finiteOr (v, 4.0);
    if (v >= 38.5)
        return "ALL";
    if (v > 20.5)
    {
        static const char* const combos[] = { "4+8", "8+12", "12+20", "4+8+12", "8+12+20" };
        const double n = nearestOf (v, { 22, 25, 28, 31, 34 });
        // The codes are 3 apart, so 28 gives index 2, "12+20". Snapping to a code first keeps the
        // index within 0..4.
        return combos[(int) std::lround ((n - 22.0) / 3.0)];
    }
    // Below the codes the value is a real ratio and is shown as a whole number.
    return integerText (std::round (juce::jlimit (4.0, 20.0, v))) + ":1";
}

juce::String ratioKvDst (double v)
{
    // Distances are taken between logarithms, which puts the border between two ratios at their
    // geometric mean: 14.5 reads "20:1", though it is nearer to 10 on a plain scale. Limiting to 1
    // first keeps the logarithm defined.
    const double x = std::log (std::max (finiteOr (v, 1.0), 1.0));
    double best = 1.0, bestDistance = 1e300;
    for (double c : { 1.0, 2.0, 3.0, 4.0, 6.0, 10.0, 20.0, 50.0 })
    {
        const double d = std::abs (x - std::log (c));
        if (d < bestDistance)
        {
            best = c;
            bestDistance = d;
        }
    }
    return best == 50.0 ? juce::String ("Nuke") : integerText (best) + ":1";
}

juce::String ratioKv160 (double v)
{
    // The parameter holds the knob's value, not the ratio, so it is converted first. From 60
    // upwards the ratio reads as infinite.
    const double r = ratioFromKnob (v);
    if (r >= 60.0)
        return infinity + ":1";
    return juce::String (r, 1) + ":1";
}

juce::String ratioPlain (double v)
{
    const double r = juce::jlimit (1.0, 40.0, finiteOr (v, 1.0));
    return juce::String (r, r < 10.0 ? 2 : 1) + ":1";
}

juce::String attackKv1B (double v)
{
    const double a = juce::jlimit (0.5, 300.0, finiteOr (v, 0.5));
    // From 10 ms the fraction is cut off, not rounded: 10.9 gives "10 ms", while 3 gives "3.0 ms".
    return (a >= 10.0 ? integerText (std::trunc (a)) : juce::String (a, 1)) + " ms";
}

juce::String releaseKv1B (double v)
{
    return juce::String (juce::jlimit (50.0, 10000.0, finiteOr (v, 50.0)) / 1000.0, 2) + " s";
}

juce::String attackKv4K (double v)
{
    const double a = nearestOf (finiteOr (v, 0.1), { 0.1, 0.3, 1, 3, 10, 30 });
    return (a < 1.0 ? juce::String (a, 1) : integerText (a)) + " ms";
}

juce::String releaseKv4K (double v)
{
    const double r = nearestOf (finiteOr (v, 100.0), { 100, 300, 600, 1200 });
    // Only 1200 reaches the seconds form, as "1.2 s"; the other settings stay in whole
    // milliseconds.
    return r >= 1000.0 ? juce::String (r / 1000.0, 1) + " s" : integerText (r) + " ms";
}

juce::String attackFet (double v)
{
    // The parameter is in milliseconds and the text in microseconds, so 0.02 reads as 20. Rounding
    // matters because the product may come out just below a whole number, which integerText would
    // cut down by one.
    return integerText (std::round (juce::jlimit (0.02, 0.8, finiteOr (v, 0.02)) * 1000.0)) + " " + micro + "s";
}

juce::String releaseFet (double v)
{
    const double b = juce::jlimit (90.0, 1100.0, finiteOr (v, 90.0));
    // Cutting off the fraction means 999.9 reads "999 ms" and never "1000 ms"; 1100 reads "1.10
    // s".
    return b >= 1000.0 ? juce::String (b / 1000.0, 2) + " s" : integerText (std::trunc (b)) + " ms";
}

juce::String attackKvD1 (double v)
{
    // Limits the parameter value first and stretches it afterwards, so 150 reads "175 ms" and the
    // largest reading is "250 ms". The number of decimals follows the stretched value.
    const double a = kvD1AttackStretch (juce::jlimit (0.01, 200.0, finiteOr (v, 0.01)));
    if (a < 1.0)
        return juce::String (a, 2) + " ms";
    if (a < 10.0)
        return juce::String (a, 1) + " ms";
    return integerText (std::round (a)) + " ms";
}

// Keeps roughly three digits: 50 gives "50.0 ms", 250 gives "250 ms" and 1500 gives "1.50 s".
juce::String releaseKvD1 (double v)
{
    const double a = juce::jlimit (20.0, 2000.0, finiteOr (v, 20.0));
    if (a >= 1000.0)
        return juce::String (a / 1000.0, 2) + " s";
    if (a >= 100.0)
        return integerText (std::round (a)) + " ms";
    return juce::String (a, 1) + " ms";
}

juce::String peakReduction (double v)
{
    // The threshold runs the other way round from the reading: 0 dB gives "PR 0", -30 gives "PR
    // 50" and -60 gives "PR 100".
    return "PR " + integerText (std::nearbyint (-finiteOr (v, 0.0) / 60.0 * 100.0) + 0.0);
}

juce::String fetInput (double v)
{
    // Mirrors the threshold around -30 dB: -60 reads "+30.0 dB", -30 reads "+0.0 dB" and 0 reads
    // "-30.0 dB".
    const double x = -(finiteOr (v, -30.0) + 30.0) + 0.0; // + 0.0: no "-0.0"
    return (x >= 0.0 ? "+" : "") + juce::String (x, 1) + " dB";
}
} // namespace text

//==================================================================================================
FaceVisibility faceVisibility (int circuit, const CircuitTraits& t, bool sidechainOpen, bool expanded)
{
    const int c = clampCircuitIndex (circuit);
    const bool fet = isFetCircuit (c);
    FaceVisibility v;
    // The ratio knob and the ratio block exclude each other: circuits of the FET kind get the
    // block, the others the knob if they have a ratio at all.
    v.ratioKnob = t.hasRatio && ! fet;
    v.ratioBlock = fet;
    v.attack = t.hasAttack;
    v.release = t.hasRelease;
    v.knee = t.hasKnee;
    v.autoRelease = t.hasRelease && t.hasAutoRelease;
    v.compLimit = t.hasOptoMode;
    v.allIn = false;
    v.timeConstant = t.hasTimeConstant;
    v.dcTrims = t.hasDcTrims;
    v.arSelect = t.hasArSelect;
    v.linkedPair = t.hasLinkedPair;
    // A circuit with an audio mode gets the two-way stereo selector in place of the four-way one,
    // so the two are not shown together.
    v.stereoFourWay = t.hasStereoMode && ! t.hasAudioMode;
    v.stereoTwoWay = t.hasStereoMode && t.hasAudioMode;
    v.audioMode = t.hasAudioMode;
    v.sidechain = sidechainOpen && ! expanded;
    // Tied to the sidechain flag, so it disappears with the other sidechain controls when they are
    // closed or the page is expanded.
    v.scLowPass = v.sidechain && t.hasScLowPass;
    return v;
}

CircuitFace describeCircuitFace (int circuit, const CircuitTraits& traits, juce::AudioProcessorValueTreeState& tree,
                                 int slot, bool sidechainOpen, bool expanded)
{
    const int c = clampCircuitIndex (circuit);
    // Captures by reference, which is fine because it is called only while this function runs; the
    // faces keep the resulting positions, not the function. Those positions come from this slot's
    // parameters.
    const PositionsOf param = [&] (const char* baseId, const std::vector<float>& values) {
        return normalisedPositions (tree, slotParameterId (baseId, slot), values);
    };
    using M = KnobFace::Map;

    CircuitFace face;
    face.circuit = c;
    face.visible = faceVisibility (c, traits, sidechainOpen, expanded);
    face.ratioCaptionBelow = c == circuitVintageVCA || c == circuitKVEL8;
    face.attackReleaseCaptionBelow = c == circuitVintageVCA;
    face.attackReleaseDotRadius = isFetCircuit (c) ? 0.7f : 1.0f;
    face.capScale = isFetCircuit (c) ? 1.065f : 1.0f;

    face.ratio = ratioFace (c, param);
    attackReleaseFaces (c, param, face.attack, face.release);

    // Both threshold knobs start without maps and with their own format.
    face.threshold.map = M::clear;
    withText (face.threshold, {});
    face.thresholdB.map = M::clear;
    withText (face.thresholdB, {});

    const std::vector<double> dialValues (dialTableX().begin(), dialTableX().end());
    const std::vector<float>& dialPositions = dialTableY();

    // The first matching branch wins, so the peak reduction trait takes precedence over the
    // circuit checks below it.
    if (traits.peakReductionCaption)
    {
        face.thresholdCaption = "PEAK REDUCTION";
        face.threshold.setTicks = true;
        face.threshold.ticks = { "0", "25", "50", "75", "100" };
        // The map is reversed: turning the knob up lowers the threshold. Position 1 is -60 dB,
        // where the last tick "100" stands and the text reads "PR 100".
        withMap (face.threshold, M::continuous, { -60.0, 0.0 }, { 1.0f, 0.0f });
        withText (face.threshold, text::peakReduction);
    }
    else if (c == circuitKV670)
    {
        for (auto* k : { &face.threshold, &face.thresholdB })
        {
            withMap (*k, M::continuous, dialValues, dialPositions);
            k->setTicks = true;
            k->ticks = zeroToTen();
            withText (*k, [] (double v) { return dialText (v); });
        }
        face.makeupB.setTicks = true;
        face.makeupB.ticks = zeroToTen();
        face.channelCaptions = true;
        // Taken once, when the face is described, with 0 when the parameter is missing. applyFace
        // uses it only together with channelCaptions.
        face.stereoMode = (int) std::lround (wiring::plainValue (tree, "stereoMode", slot).value_or (0.0));
    }
    else if (traits.inputCaption)
    {
        face.thresholdCaption = "INPUT";
        face.threshold.setTicks = true;
        face.threshold.ticks = { "-30", "-15", "0", "+15", "+30" };
        // Reversed as well, so fully up is -60 dB, which fetInput shows as "+30.0 dB" to match the
        // last tick.
        withMap (face.threshold, M::continuous, { -60.0, 0.0 }, { 1.0f, 0.0f });
        withText (face.threshold, text::fetInput);
    }
    else if (c == circuitVintageVCA)
    {
        face.threshold.setTicks = true;
        face.threshold.ticks = { "-60", "-30", "0" };
        face.threshold.tickPositions = { 0.0f, 0.5f, 1.0f };
    }
    else
    {
        face.threshold.setTicks = true;
        face.threshold.ticks = { "-60", "-50", "-40", "-30", "-20", "-10", "0" };
        face.threshold.tickPositions = param ("threshold", { -60, -50, -40, -30, -20, -10, 0 });
    }

    if (c == circuitKV670)
        face.makeup = ticksAt (zeroToTen(), {});
    else if (c == circuitVintageVCA)
        face.makeup = ticksAt ({ "-20", "15", "50" }, { 0.0f, 0.5f, 1.0f });
    else
        face.makeup = ticksAt ({ "-20", "0", "50" }, param ("makeupGain", { -20, 0, 50 }));

    // A filter that reaches 2 kHz uses the parameter's own range. The others get a map that ends
    // at 500 Hz.
    if (traits.scHighPassMax >= 1999.0)
    {
        face.scHpf = ticksAt ({ "20", "100", "500", "2k" }, param ("scHPF", { 20, 100, 500, 2000 }));
        face.scHpf.map = M::clear;
    }
    else
    {
        face.scHpf = ticksAt ({ "20", "100", "200", "500" }, { 0.0f, 0.5f, 0.75f, 1.0f });
        // Each of the four stretches takes a quarter of the travel, so 100 Hz is in the middle; 50
        // Hz has a position but no label.
        withMap (face.scHpf, M::continuous, { 20, 50, 100, 200, 500 }, { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f });
    }
    return face;
}

//==================================================================================================
void applyVisibility (wiring::EditorControls& k, const FaceVisibility& v)
{
    setVisible (k.ratio, v.ratioKnob);
    setVisible (k.ratioBlock, v.ratioBlock);
    setVisible (k.attack, v.attack);
    setVisible (k.release, v.release);
    setVisible (k.knee, v.knee);
    setVisible (k.autoRelease, v.autoRelease);
    k.comp.setButtonText ("COMP");
    k.limit.setButtonText ("LIMIT");
    setVisible (k.comp, v.compLimit);
    setVisible (k.limit, v.compLimit);
    setVisible (k.allIn, v.allIn);
    setVisible (k.timeConstant, v.timeConstant);
    setVisible (k.dcTrim, v.dcTrims);
    setVisible (k.dcTrimB, v.dcTrims);
    setVisible (k.arSelect, v.arSelect);
    for (juce::Component* c : { (juce::Component*) &k.thresholdB, (juce::Component*) &k.timeConstantB,
                                (juce::Component*) &k.makeupB, (juce::Component*) &k.link })
        setVisible (*c, v.linkedPair);
    // The selectors are held as pointers and may be null, in which case they are skipped.
    for (auto [selector, visible] : { std::pair { k.stereoFourWay, v.stereoFourWay }, { k.stereoTwoWay, v.stereoTwoWay }, { k.audioMode, v.audioMode } })
        if (selector != nullptr)
            setVisible (*selector, visible);
    for (juce::Component* c : { (juce::Component*) &k.scHpf, (juce::Component*) &k.scInt, (juce::Component*) &k.scExt,
                                (juce::Component*) &k.scListen, (juce::Component*) &k.scOff })
        setVisible (*c, v.sidechain);
    setVisible (k.scLpf, v.scLowPass);
}

void applyKnobFace (LabeledKnob& knob, const KnobFace& f)
{
    // Keep leaves whatever map the knob has, which is different from clear. A continuous map is
    // set on a knob that has just been cleared.
    switch (f.map)
    {
        case KnobFace::Map::keep: break;
        case KnobFace::Map::clear: knob.clearValueMaps(); break;
        case KnobFace::Map::continuous:
            knob.clearValueMaps();
            knob.setContinuousMap (f.values, f.positions);
            break;
        case KnobFace::Map::stepped: knob.setSteppedValues (f.values, f.positions); break;
    }
    if (f.setTicks)
    {
        if (f.tickPositions.empty())
            knob.setTickLabels (f.ticks);
        else
            knob.setTickLabels (f.ticks, f.tickPositions);
    }
    if (f.setText)
        knob.setValueTextFunction (f.valueText);
    if (f.setClamp)
        knob.setValueClampFunction (f.clamp);
}

void applyFace (wiring::EditorControls& k, const CircuitFace& face)
{
    applyVisibility (k, face.visible);

    // Undoes any disabling or dimming left on the ratio knob before the new face goes on.
    k.ratio.slider.setEnabled (true);
    k.ratio.setAlpha (1.0f);
    k.ratio.setCaptionBelow (face.ratioCaptionBelow);
    k.attack.setCaptionBelow (face.attackReleaseCaptionBelow);
    k.release.setCaptionBelow (face.attackReleaseCaptionBelow);
    k.attack.dotRadiusScale = face.attackReleaseDotRadius;
    k.release.dotRadiusScale = face.attackReleaseDotRadius;

    if (face.circuit == circuitTT1B)
    {
        k.ratio.clearValueMaps();
        k.attack.clearValueMaps();
        k.release.clearValueMaps();
    }
    applyKnobFace (k.ratio, face.ratio);
    applyKnobFace (k.attack, face.attack);
    applyKnobFace (k.release, face.release);

    // The plain captions have to come before updateLinkedChannelCaptions, which replaces those of
    // threshold, make-up and time constant with versions that name the channel. In the other order
    // the channel names would be lost.
    k.makeup.setCaption ("MAKE UP");
    k.timeConstant.setCaption ("TIME CONSTANT");

    applyKnobFace (k.scHpf, face.scHpf);
    k.threshold.setCaption (face.thresholdCaption);
    applyKnobFace (k.threshold, face.threshold);
    applyKnobFace (k.thresholdB, face.thresholdB);
    applyKnobFace (k.makeupB, face.makeupB);
    if (face.channelCaptions)
        updateLinkedChannelCaptions (k, k.link.getToggleState(), face.stereoMode);

    for (auto* knob : { &k.threshold, &k.ratio, &k.makeup })
    {
        // The scale is a bare field, so the knob is told to repaint here, and only when the value
        // really changes.
        if (knob->kind1CapScale != face.capScale)
        {
            knob->kind1CapScale = face.capScale;
            knob->repaint();
        }
    }
    applyKnobFace (k.makeup, face.makeup);
}

//==================================================================================================
std::pair<juce::String, juce::String> channelSuffixes (int stereoMode)
{
    // Modes 0 and 1 are labelled left and right, 2 and above lateral and vertical. The leading
    // blank is part of the suffix because it is appended straight to the caption.
    if (stereoMode >= 2)
        return { " LAT", " VERT" };
    return { " L", " R" };
}

void updateLinkedChannelCaptions (wiring::EditorControls& k, bool linked, int stereoMode)
{
    // Channel B's make-up follows channel A's enabled state and is dimmed with it.
    const bool makeupEnabled = k.makeup.slider.isEnabled();
    k.makeupB.slider.setEnabled (makeupEnabled);
    k.makeupB.setAlpha (makeupEnabled ? 1.0f : 0.35f);

    const auto [a, b] = channelSuffixes (stereoMode);
    k.threshold.setCaption ("THRESHOLD" + a);
    k.timeConstant.setCaption ("TIME CONST." + a);
    k.makeup.setCaption ("MAKE UP" + a);
    k.thresholdB.setCaption ("THRESHOLD" + b);
    k.timeConstantB.setCaption ("TIME CONST." + b);
    k.makeupB.setCaption ("MAKE UP" + b);
    k.dcTrim.setCaption ("KNEE" + a);
    k.dcTrimB.setCaption ("KNEE" + b);

    if (linked)
        syncLinkedKnobs (k);
}

// Goes from A to B only and without notifying the sliders' listeners, so it just brings B's
// display into line; writing B's parameters is the job of copyChannelAToB.
void syncLinkedKnobs (wiring::EditorControls& k)
{
    const std::pair<juce::Slider*, juce::Slider*> pairs[] = {
        { &k.threshold.slider, &k.thresholdB.slider },
        { &k.timeConstant.slider, &k.timeConstantB.slider },
        { &k.makeup.slider, &k.makeupB.slider },
        { &k.dcTrim.slider, &k.dcTrimB.slider },
    };
    for (auto [a, b] : pairs)
        if (b->getValue() != a->getValue())
            b->setValue (a->getValue(), juce::dontSendNotification);
}

void copyParameterAToB (juce::AudioProcessorValueTreeState& tree, int slot, const juce::String& aBaseId, const juce::String& bBaseId)
{
    auto* a = wiring::slotParameter (tree, aBaseId, slot);
    auto* b = wiring::slotParameter (tree, bBaseId, slot);
    if (a != nullptr && b != nullptr)
        wiring::gestureWrite (b, a->getValue());
}

// The same four pairs as in syncLinkedKnobs; a pair added to one belongs in the other too, or B's
// knobs and parameters drift apart.
void copyChannelAToB (juce::AudioProcessorValueTreeState& tree, int slot)
{
    copyParameterAToB (tree, slot, "threshold", "thresholdB");
    copyParameterAToB (tree, slot, "timeConstant", "timeConstantB");
    copyParameterAToB (tree, slot, "makeupGain", "makeupGainB");
    copyParameterAToB (tree, slot, "dcThreshold", "dcThresholdB");
}

juce::StringArray characterLabels (int circuit, int audioMode)
{
    // Audio modes 1 and 2 override the circuit's own labels; other modes use those. The blank
    // middle entry keeps three ticks.
    if (audioMode == 1)
        return { "STOCK", "", "DIST 2+" };
    if (audioMode == 2)
        return { "STOCK", "", "DIST 3+" };
    return editorlayout::characterTickLabels (circuit);
}
} // namespace brovane::faces
