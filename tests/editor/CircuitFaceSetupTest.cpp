// The per-circuit faces on the real processor's parameters and the real knobs: the value texts
// of every circuit's maps, which controls each circuit shows, circuit 6's channel captions and
// the CHARACTER labels by audio mode.
#include "WiringFixture.h"

#include "circuits/ClassicVCA/ClassicVcaRatio.h"
#include "controls/DialFunctions.h"
#include "editor/CircuitFaceSetup.h"
#include "editor/SlotBindings.h"
#include "processor/dsp/CircuitRegistry.h"
#include "processor/dsp/ICompressorCircuit.h"
#include "processor/slot/CompressorSlot.h"

#include <gtest/gtest.h>

using namespace wiringtest;
namespace faces = brovane::faces;
namespace wiring = brovane::wiring;

namespace
{
// The text holds UTF-8 bytes, so it goes through CharPointer_UTF8; juce::String's plain char
// pointer constructor is meant for ASCII only.
const juce::String infinityRatio = juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e:1"));

// A slot shown with a circuit's face and bound to its parameters, as the editor rebuilds it.
struct FaceBench
{
    // The member order matters: the controls are built on the processor's parameters and the
    // bindings on all of the members before them. Destruction runs backwards, so the bindings go
    // while the controls, attachments and processor still exist.
    TarnelCompressorProcessor p;
    Controls c { p.parameters };
    wiring::SlotAttachments attachments;
    wiring::SlotBindings bindings { p.parameters, c.view, attachments, c.state };

    CircuitTraits traits (int circuit) { return p.getSlot (0).getCircuit (circuit).getTraits(); }

    // Switches slot 0 to a circuit the way a rebuild does: parameter first, then detach, new face,
    // attach. The bindings are off while the face replaces maps and texts, and they bind again
    // only once the new face is complete.
    void show (int circuit, bool sidechainOpen = false)
    {
        // Nine circuits share the normalised range in steps of 1/8, so circuit 6 is written as
        // 0.75 and circuit 8 as 1.0.
        param (p, "circuitType").setValueNotifyingHost ((float) circuit * 0.125f);
        bindings.detach();
        faces::applyFace (c.view, faces::describeCircuitFace (circuit, traits (circuit), p.parameters, 0, sidechainOpen, false));
        bindings.attach (0);
    }
};

// A name other than the three tested here falls through to the threshold knob, so a new knob in
// the case table needs its own line first.
LabeledKnob& knobNamed (Controls& c, const std::string& name)
{
    if (name == "ratio") return c.ratio;
    if (name == "attack") return c.attack;
    if (name == "release") return c.release;
    return c.threshold;
}
} // namespace

// One bench serves the whole table, and the rows jump between circuits. A formatter or map left
// over from the previous circuit would therefore show up as a wrong text in the next row.
TEST (CircuitFaces, ValueTextsOverTheCircuits)
{
    struct Case
    {
        int circuit;
        std::string knob;
        double value;
        juce::String text;
    };
    // The threshold rows show three readings of one parameter. Circuit 3 shows -30 minus the
    // value, so -60 gives +30.0 dB and 0 gives -30.0 dB. Circuit 6 divides the negated value by 6,
    // so -30 gives 5.0. Circuit 5's -45 reads 75, which is 45/60 of 100.
    const Case cases[] = {
        { 8, "ratio", 10.0, "10.0:1" },
        { 8, "ratio", 12.0, "10.0:1" }, // the top of the map: 12 lands on 10
        { 8, "attack", 200.0, "200 ms" },
        { 8, "release", 5000.0, "5.00 s" },
        { 2, "attack", 0.3, "0.3 ms" },
        { 2, "release", 1200.0, "1.2 s" },
        { 2, "ratio", 4.0, "4:1" },
        { 7, "ratio", 40.0, "Nuke" },
        { 7, "ratio", 6.0, "6:1" },
        { 3, "ratio", 25.0, "8+12" },
        { 4, "ratio", 40.0, "ALL" },
        { 3, "attack", 0.8, juce::String (juce::CharPointer_UTF8 ("800 \xc2\xb5s")) },
        { 3, "release", 1100.0, "1.10 s" },
        { 1, "ratio", 40.0, infinityRatio },
        { 1, "ratio", 1.0, "1.0:1" },
        { 0, "attack", 150.0, "175 ms" },
        { 0, "attack", 0.5, "0.50 ms" },
        { 0, "release", 1500.0, "1.50 s" },
        { 0, "ratio", 4.0, "4.00:1" },
        { 0, "ratio", 20.0, "20.0:1" },
        { 5, "threshold", -45.0, "PR 75" },
        { 3, "threshold", -60.0, "+30.0 dB" },
        { 3, "threshold", 0.0, "-30.0 dB" },
        { 3, "threshold", -30.0, "+0.0 dB" },
        { 6, "threshold", -30.0, "5.0" },
        { 6, "threshold", -60.0, "10.0" },
    };
    FaceBench bench;
    for (const auto& k : cases)
    {
        bench.show (k.circuit);
        auto& knob = knobNamed (bench.c, k.knob);
        // Set without notification, so the attachment's listener does not run and the parameter is
        // not written; only the slider's own value, as its current map limits it, reaches the
        // formatter.
        knob.slider.setValue (k.value, juce::dontSendNotification);
        EXPECT_EQ (knob.formatValue(), k.text) << "circuit " << k.circuit << " " << k.knob << " " << k.value;
    }
}

// Calls the text functions directly, without a slider whose range could limit the input first.
// Values beyond a map's ends and exact ties between steps can be reached only this way.
TEST (CircuitFaces, ValueTextFunctionsAtTheirEdges)
{
    namespace t = faces::text;
    // The FET ratio values above 20 are codes for button combinations, not ratios. The nearest
    // code wins: 23.5 lies 1.5 from both 22 and 25, and the tie goes to 22.
    EXPECT_EQ (t::ratioFet (25.0), "8+12");
    EXPECT_EQ (t::ratioFet (23.5), "4+8"); // equally near 22 and 25: the lower
    // ControlActions' RatioKnobRuleOnTheFetCircuits clears allButtonsIn at 38.4, so the text and
    // that rule have to change over at matching values.
    EXPECT_EQ (t::ratioFet (38.5), "ALL");
    EXPECT_EQ (t::ratioFet (20.4), "20:1");
    EXPECT_EQ (t::ratioFet (34.0), "8+12+20");
    EXPECT_EQ (t::ratioKv4K (3.0), "2:1"); // a tie keeps the earlier step
    EXPECT_EQ (t::ratioKvDst (40.0), "Nuke");
    // Below the first step the text stays at that step instead of showing a ratio under 1:1.
    EXPECT_EQ (t::ratioKvDst (0.2), "1:1");

    // KV-160: infinity from the knob value where the effective ratio reaches 60.
    double firstInfinite = 0.0;
    // Searches for the boundary with ratioFromKnob instead of fixing a knob value here, so the
    // test keeps following the ratio map if its curve changes.
    for (double v = 1.0; v <= 40.0; v += 0.01)
        if (ratioFromKnob (v) >= 60.0)
        {
            firstInfinite = v;
            break;
        }
    // Stops the test both when the scan found nothing, which leaves 0.0, and when the very first
    // value, 1.0, is already infinite. The two checks below need a finite value beneath the
    // boundary.
    ASSERT_GT (firstInfinite, 1.0);
    EXPECT_EQ (t::ratioKv160 (firstInfinite), infinityRatio);
    // Two scan steps back rather than one, which keeps the value clearly on the finite side
    // despite the rounding that repeated additions of 0.01 collect.
    EXPECT_NE (t::ratioKv160 (firstInfinite - 0.02), infinityRatio);

    EXPECT_EQ (t::attackKvD1 (150.0), "175 ms");
    EXPECT_EQ (t::attackKvD1 (0.5), "0.50 ms");
    EXPECT_EQ (t::attackKvD1 (200.0), "250 ms");
    EXPECT_EQ (t::peakReduction (-45.0), "PR 75");
    EXPECT_EQ (t::fetInput (-60.0), "+30.0 dB");
    EXPECT_EQ (t::fetInput (0.0), "-30.0 dB");
    // The dial runs against the threshold and holds at its ends: -90 reads like -60, as 10.0, and
    // 6 reads like 0, as 0.0.
    EXPECT_EQ (brovane::dialText (-90.0), "10.0");
    EXPECT_EQ (brovane::dialText (-30.0), "5.0");
    EXPECT_EQ (brovane::dialText (6.0), "0.0");

    // Non-finite values read as the range's start, never as garbage.
    EXPECT_EQ (t::ratioKv1B (std::nan ("")), "1.5:1");
    // Positive infinity gives the lower end as well, so it is caught as non-finite before any
    // clamping could turn it into the upper end.
    EXPECT_EQ (t::releaseKvD1 (std::numeric_limits<double>::infinity()), "20.0 ms");
}

// Asks snapValue directly what the slider makes of a dragged value, so no mouse event has to be
// simulated.
TEST (CircuitFaces, DragClampsOfTheirCircuits)
{
    FaceBench bench;
    bench.show (8);
    // Circuit 8's ratio drag stays inside 1.5..10; circuit 2's knob has no clamp.
    EXPECT_DOUBLE_EQ (bench.c.ratio.slider.snapValue (12.0, juce::Slider::absoluteDrag), 10.0);
    EXPECT_DOUBLE_EQ (bench.c.release.slider.snapValue (9000.0, juce::Slider::absoluteDrag), 5000.0);
    // The same sliders now belong to circuit 2, so this also proves that a new face removes
    // circuit 8's clamps: 12.0 and 9000.0 come back unchanged.
    bench.show (2);
    EXPECT_DOUBLE_EQ (bench.c.ratio.slider.snapValue (12.0, juce::Slider::absoluteDrag), 12.0);
    EXPECT_DOUBLE_EQ (bench.c.release.slider.snapValue (9000.0, juce::Slider::absoluteDrag), 9000.0);
}

TEST (CircuitFaces, VisibilityPerCircuit)
{
    // ratio: 'k' knob, 'b' button block, '-' none; then attack/release, then the other controls shown.
    struct Row
    {
        int circuit;
        char ratio;
        bool attackRelease, knee, autoRelease, compLimit, timeConstant, dcTrims, linkedPair, fourWay, twoWay, audio, arSelect;
    };
    // Each row lists the full set of controls for one circuit, so a control that wrongly stays
    // visible from the row before fails just like a missing one.
    const Row rows[] = {
        { 0, 'k', true, true, true, false, false, false, false, false, false, false, false },
        { 1, 'k', false, false, false, false, false, false, false, false, false, false, false },
        { 2, 'k', true, false, true, false, false, false, false, false, false, false, false },
        { 3, 'b', true, false, false, false, false, false, false, false, false, false, false },
        { 4, 'b', true, false, false, false, false, false, false, false, false, false, false },
        { 5, '-', false, false, false, true, false, false, false, false, false, false, false },
        { 6, '-', false, false, false, false, true, true, true, true, false, false, false },
        { 7, 'k', true, false, false, false, false, false, false, false, true, true, false },
        { 8, 'k', true, false, false, false, false, false, false, false, false, false, true },
    };
    FaceBench bench;
    auto& c = bench.c;
    for (const auto& r : rows)
    {
        // The side-chain panel is open here because the filter checks at the end of the loop need
        // it; the other columns do not concern the panel.
        bench.show (r.circuit, true);
        SCOPED_TRACE (r.circuit);
        EXPECT_EQ (c.ratio.isVisible(), r.ratio == 'k');
        EXPECT_EQ (c.ratioBlock.isVisible(), r.ratio == 'b');
        EXPECT_EQ (c.attack.isVisible(), r.attackRelease);
        EXPECT_EQ (c.release.isVisible(), r.attackRelease);
        EXPECT_EQ (c.knee.isVisible(), r.knee);
        EXPECT_EQ (c.autoRelease.isVisible(), r.autoRelease);
        EXPECT_EQ (c.comp.isVisible(), r.compLimit);
        EXPECT_EQ (c.limit.isVisible(), r.compLimit);
        // Has no column in the table because it stays hidden on all nine circuits; on circuits 3
        // and 4 the button block takes the ratio knob's place.
        EXPECT_FALSE (c.allIn.isVisible());
        EXPECT_EQ (c.timeConstant.isVisible(), r.timeConstant);
        EXPECT_EQ (c.dcTrim.isVisible(), r.dcTrims);
        EXPECT_EQ (c.dcTrimB.isVisible(), r.dcTrims);
        // The casts give the list a single element type, since it mixes knobs with a button.
        for (juce::Component* b : { (juce::Component*) &c.thresholdB, (juce::Component*) &c.timeConstantB,
                                    (juce::Component*) &c.makeupB, (juce::Component*) &c.link })
            EXPECT_EQ (b->isVisible(), r.linkedPair);
        EXPECT_EQ (c.stereoFourWay.isVisible(), r.fourWay);
        EXPECT_EQ (c.stereoTwoWay.isVisible(), r.twoWay);
        EXPECT_EQ (c.audioMode.isVisible(), r.audio);
        EXPECT_EQ (c.arSelect.isVisible(), r.arSelect);
        EXPECT_TRUE (c.scHpf.isVisible());
        EXPECT_EQ (c.scLpf.isVisible(), r.circuit == circuitBrovaneDigital); // the side-chain panel is open
    }

    // The captions of the threshold by circuit.
    bench.show (5);
    EXPECT_EQ (c.threshold.getCaption(), "PEAK REDUCTION");
    bench.show (3);
    EXPECT_EQ (c.threshold.getCaption(), "INPUT");
    bench.show (0);
    EXPECT_EQ (c.threshold.getCaption(), "THRESHOLD");

    // Side-chain controls: closed panel or the expanded view hide them all.
    const auto closed = faces::faceVisibility (0, bench.traits (0), false, false);
    // Joined with "or", so either of the two flags being set fails the check.
    EXPECT_FALSE (closed.sidechain || closed.scLowPass);
    const auto expanded = faces::faceVisibility (0, bench.traits (0), true, true);
    EXPECT_FALSE (expanded.sidechain || expanded.scLowPass);
}

TEST (CircuitFaces, KV670ChannelCaptionsFollowTheStereoMode)
{
    FaceBench bench;
    auto& c = bench.c;
    // Set before the face is shown, so that the rebuild already finds mode 2 and gives the LAT and
    // VERT captions.
    setPlain (bench.p, "stereoMode", 2.0f);
    bench.show (6);
    EXPECT_EQ (c.threshold.getCaption(), "THRESHOLD LAT");
    EXPECT_EQ (c.thresholdB.getCaption(), "THRESHOLD VERT");
    EXPECT_EQ (c.makeupB.getCaption(), "MAKE UP VERT");
    EXPECT_EQ (c.timeConstant.getCaption(), "TIME CONST. LAT");

    // Renames the captions without a rebuild. The stereoMode parameter still holds 2 here, so L
    // and R come from the mode passed in, not from the parameter.
    faces::updateLinkedChannelCaptions (c.view, false, 1);
    EXPECT_EQ (c.threshold.getCaption(), "THRESHOLD L");
    EXPECT_EQ (c.thresholdB.getCaption(), "THRESHOLD R");

    // The dial ticks on both threshold knobs and on MAKE UP B.
    EXPECT_EQ (c.thresholdB.getTickLabels().size(), 11);
    // Eleven labels put the last one at index 10, where the dial reads 10.
    EXPECT_EQ (c.makeupB.getTickLabels()[10], "10");

    // Linked, the B knobs show the A values without writing the B parameters.
    const float before = bench.p.parameters.getParameter ("thresholdB")->getValue();
    // Moves A silently, so that syncLinkedKnobs alone can be what brings B to -20. The normalised
    // B value is then compared exactly, because even a tiny write would break the rule.
    c.threshold.slider.setValue (-20.0, juce::dontSendNotification);
    faces::syncLinkedKnobs (c.view);
    EXPECT_DOUBLE_EQ (c.thresholdB.slider.getValue(), -20.0);
    EXPECT_EQ (bench.p.parameters.getParameter ("thresholdB")->getValue(), before);

    // MAKE UP B dims with a disabled MAKE UP.
    c.makeup.slider.setEnabled (false);
    faces::updateLinkedChannelCaptions (c.view, false, 1);
    EXPECT_FALSE (c.makeupB.slider.isEnabled());
    // The tolerance is needed because JUCE keeps a component's alpha in 8 bits: 0.35 becomes
    // 89/255, about 0.349.
    EXPECT_NEAR (c.makeupB.getAlpha(), 0.35f, 0.005f);
}

// The second argument is the audio mode. On circuit 7 it replaces the outer two labels and leaves
// the middle one empty; mode 0 gives the same labels as characterTickLabels (7).
TEST (CircuitFaces, CharacterLabelsByAudioMode)
{
    EXPECT_EQ (faces::characterLabels (7, 1), juce::StringArray ({ "STOCK", "", "DIST 2+" }));
    EXPECT_EQ (faces::characterLabels (7, 2), juce::StringArray ({ "STOCK", "", "DIST 3+" }));
    EXPECT_EQ (faces::characterLabels (7, 0), juce::StringArray ({ "CLEAN", "", "CRUSH" }));
    EXPECT_EQ (faces::characterLabels (12, 0)[2], "VELVET"); // clamped circuit index
}

TEST (CircuitFaces, TickPositionsFromTheSlotsParameters)
{
    FaceBench bench;
    bench.show (0);
    // KV-D1's threshold ticks stand at the threshold parameter's positions of -60 .. 0.
    const auto expected = brovane::normalisedPositions (bench.p.parameters, "threshold", { -60, -50, -40, -30, -20, -10, 0 });
    EXPECT_EQ (bench.c.threshold.getTickPositions(), expected);
    // KV-4K's 500 Hz side-chain filter gets its own map and ticks.
    bench.show (2);
    EXPECT_EQ (bench.c.scHpf.getTickLabels(), juce::StringArray ({ "20", "100", "200", "500" }));
    bench.c.scHpf.slider.setValue (500.0, juce::dontSendNotification);
    // 500 must sit at the very end of the knob's travel, which holds only if the slider took over
    // circuit 2's map and not just its labels.
    EXPECT_NEAR (bench.c.scHpf.slider.valueToProportionOfLength (500.0), 1.0, 1e-6);
}
