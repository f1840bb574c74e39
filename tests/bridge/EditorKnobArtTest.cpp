// "knob?" against the real editor: the controller's requests reach the processor's bridge over
// 127.0.0.1, the editor lends its own knob, and every strip is decoded back from its Base64 and
// measured. The knob is left as it was and the host hears of no parameter change.
#include "FakeController.h"
#include "bridge/art/ArtReplyProbes.h"

#include "bridge/art/ArtRequest.h"
#include "bridge/art/KnobStripArt.h"
#include "editor/TarnelCompressorEditor.h"
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"

using namespace bridgetest;
using arttest::decodeBytes;
using arttest::decodeImage;

namespace
{
// Counts every value change and gesture of every parameter of the processor.
struct ParameterNotifications : juce::AudioProcessorParameter::Listener
{
    // Zeroed by showCircuit, so a test's closing check of the count covers what happened after its
    // latest call.
    int count = 0;
    void parameterValueChanged (int, float) override { ++count; }
    void parameterGestureChanged (int, bool) override { ++count; }
};

// Each test gets a fresh fixture, so a circuit, a moved knob or expand mode left behind by one
// test does not reach the next.
class EditorKnobArt : public ::testing::Test
{
protected:
    EditorKnobArt()
    {
        // The controller member has already started in its own constructor, so its port is known
        // here and can be written before the processor and its bridge exist.
        controller.writeSettings();
        processor = std::make_unique<TarnelCompressorProcessor>();
        // The wait pumps the message loop until the "state" line arrives, for at most 5 seconds.
        // Checks here are EXPECT because googletest's ASSERT macros cannot be used in a
        // constructor.
        EXPECT_TRUE (controller.waitForHandshake());
        // The caller owns the editor that JUCE returns; the processor only remembers it. The
        // destructor below therefore deletes it by hand.
        editor = dynamic_cast<TarnelCompressorEditor*> (processor->createEditorIfNeeded());
        EXPECT_NE (editor, nullptr);
        // Listening starts once processor and editor are built, so parameter changes made during
        // their set-up are not counted.
        for (auto* p : processor->getParameters())
            p->addListener (&notifications);
    }

    // Teardown runs in a fixed order: listeners off, editor forgotten and deleted, then the
    // processor. The controller, declared first among the members, is destroyed last and so
    // outlives the bridge.
    ~EditorKnobArt() override
    {
        for (auto* p : processor->getParameters())
            p->removeListener (&notifications);
        // As a host closes the editor: the processor forgets it before it goes.
        processor->editorBeingDeleted (editor);
        // The editor has to go before the processor it was created by, which is reset on the next
        // line.
        delete editor;
        processor.reset();
    }

    // The editor shows the circuit on slot 1; the change itself is not counted.
    void showCircuit (int circuit)
    {
        // Slot parameters are indexed from 0, so index 0 is the slot the editor calls 1.
        auto* p = processor->parameters.getParameter (slotParameterId ("circuitType", 0));
        // The host-facing setter takes a normalised value from 0 to 1, so the circuit number is
        // converted first.
        p->setValueNotifyingHost (p->convertTo0to1 ((float) circuit));
        // Called directly so that the controls match the new circuit before the next line of a
        // test looks at them.
        editor->updateControlVisibility();
        // The setter above notifies the listeners before it returns, so zeroing the count here
        // removes exactly that change.
        notifications.count = 0;
    }

    // Sends one "knob?" request and returns its reply (undefined after the time-out).
    juce::var ask (const juce::String& json)
    {
        // Taken before sending, so that the wait skips the "knob" replies to earlier requests and
        // cannot return one of them.
        const int from = controller->getLineCount();
        EXPECT_TRUE (controller->sendLine (json));
        brovane::ctl::ReceivedLine line;
        // The wait pumps the message loop through the controller's whileWaiting hook, which lets
        // the bridge and the art queue work on this same thread. A blocking wait would starve
        // them.
        return controller->waitForType ("knob", 20000, from, &line) >= 0 ? line.message : juce::var();
    }

    FakeController controller;
    std::unique_ptr<TarnelCompressorProcessor> processor;
    TarnelCompressorEditor* editor = nullptr;
    ParameterNotifications notifications;
};

// Works only for strips of the default frame height, 112: frame 2 starts at row 224. The copy
// gives the frame pixels of its own instead of a view into the strip.
juce::Image frameOf (const juce::Image& strip, int i)
{
    return strip.getClippedImage ({ 0, i * 112, strip.getWidth(), 112 }).createCopy();
}
} // namespace

TEST_F (EditorKnobArt, ThresholdStripOfEveryCircuit)
{
    for (int circuit = 0; circuit < numCircuits; ++circuit)
    {
        SCOPED_TRACE ("circuit " + std::to_string (circuit));
        showCircuit (circuit);

        // With only a role given, the defaults apply: 31 frames of 176 by 112 on an opaque ground,
        // so the strip is 31 * 112 = 3472 rows tall.
        const auto plain = ask (R"({"t": "knob?", "role": "threshold"})");
        ASSERT_TRUE ((bool) plain["ok"]) << juce::JSON::toString (plain).substring (0, 200);
        EXPECT_EQ ((int) plain["circuit"], circuit);
        EXPECT_EQ (plain["format"].toString(), "jpeg");
        EXPECT_EQ ((int) plain["frames"], 31);
        // Looks at the leading bytes of the decoded file, so a wrong encoding is caught even when
        // the format field says "jpeg".
        EXPECT_TRUE (arttest::isJpeg (decodeBytes (plain, "strip")));
        EXPECT_EQ (decodeImage (plain, "strip").getBounds(), juce::Rectangle<int> (0, 0, 176, 3472));

        // The cap by the row rule: the same size and centre in every frame.
        const auto bare = ask (R"({"t": "knob?", "role": "threshold", "alpha": true, "label": ""})");
        // Asked for with alpha and an empty label, so that neither faceplate nor caption stands
        // around the cap when it is measured.
        const auto strip = decodeImage (bare, "strip");
        // Fatal, because the loop below cuts frames at fixed offsets and would measure nonsense in
        // a strip of another size.
        ASSERT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 0, 176, 3472));
        // Style 6 has a cap 1.12 times as wide as the others: 77 * 1.12 = 86.24 pixels.
        const float capWidth = brovane::circuitSkin (circuit)->style == 6 ? 86.24f : 77.0f;
        for (int i = 0; i < 31; ++i)
        {
            const auto cap = brovane::art::findCap (frameOf (strip, i));
            ASSERT_TRUE (cap.found) << "frame " << i;
            EXPECT_NEAR ((float) cap.width, capWidth, 1.0f) << "frame " << i;
            // The expected centre is the middle of a frame: 176 / 2 = 88 across and 112 / 2 = 56
            // down.
            EXPECT_NEAR (cap.centre.x, 88, 1) << "frame " << i;
            EXPECT_NEAR (cap.centre.y, 56, 1) << "frame " << i;
        }
    }
    EXPECT_EQ (notifications.count, 0);
}

TEST_F (EditorKnobArt, ExactFramesAndRolesWithoutAKnob)
{
    showCircuit (2);
    // A "pos" key replaces the filmstrip by one frame drawn at that position, so the image is a
    // single 112 rows tall.
    const auto exact = ask (R"({"t": "knob?", "role": "threshold", "pos": 0.3})");
    EXPECT_TRUE ((bool) exact["exact"]);
    EXPECT_DOUBLE_EQ ((double) exact["pos"], 0.3);
    EXPECT_EQ ((int) exact["frames"], 1);
    EXPECT_EQ (decodeImage (exact, "strip").getBounds(), juce::Rectangle<int> (0, 0, 176, 112));
    // A position past the end is still an exact request, and the reply echoes the number as it was
    // received, not limited to 1.
    const auto beyond = ask (R"({"t": "knob?", "role": "threshold", "pos": 1.7})");
    EXPECT_DOUBLE_EQ ((double) beyond["pos"], 1.7);
    EXPECT_EQ ((int) beyond["frames"], 1);

    // Not a knob role has no knob; every knob role is lent, whether the face shows the knob,
    // hides it (attack on KV-160, ratio on KV-76, the B side off KV-670, the low-pass where the
    // circuit has none) or the closed side-chain panel does.
    struct Case
    {
        int circuit;
        const char* role;
        // Whether the request should succeed; it is compared with the reply's "ok".
        bool lent;
    };
    // Role names are case-sensitive: "Threshold" is refused although "threshold" is a knob role.
    for (const auto& c : { Case { 2, "bypass", false }, Case { 2, "Threshold", false }, Case { 1, "attack", true },
                           Case { 3, "ratio", true }, Case { 4, "ratio", true }, Case { 5, "threshold_b", true },
                           Case { 1, "sc_lpf", true }, Case { 0, "time_constant", true }, Case { 6, "threshold_b", true },
                           Case { 1, "sc_hpf", true }, Case { 0, "sc_lpf", true } })
    {
        showCircuit (c.circuit);
        // Two frames are the fewest a filmstrip can have, which keeps these requests short. The
        // role is spliced into the JSON text, so the closing quote and brace are added by hand.
        const auto reply = ask (R"({"t": "knob?", "frames": 2, "role": ")" + juce::String (c.role) + "\"}");
        EXPECT_EQ ((bool) reply["ok"], c.lent) << c.role << " on circuit " << c.circuit;
        if (! c.lent)
        {
            // A refusal carries these keys in this order and nothing else, so no empty strip or
            // format field comes with it.
            EXPECT_EQ (arttest::keysOf (reply), juce::StringArray ({ "t", "role", "ok", "error" }));
            EXPECT_EQ (reply["error"].toString(), "no knob for this role");
        }
    }
    EXPECT_EQ (notifications.count, 0);
}

TEST_F (EditorKnobArt, EveryRoleNamesItsOwnKnobOnTheGrid)
{
    using Member = LabeledKnob TarnelCompressorEditor::*;
    // Pairs each role with a pointer to the editor's member, so the loop can compare the address
    // of the knob that was lent with the one expected.
    const std::pair<const char*, Member> knobs[] = {
        { "threshold", &TarnelCompressorEditor::thresholdKnob },
        { "ratio", &TarnelCompressorEditor::ratioKnob },
        { "makeup", &TarnelCompressorEditor::makeupKnob },
        { "knee", &TarnelCompressorEditor::kneeKnob },
        { "attack", &TarnelCompressorEditor::attackKnob },
        { "release", &TarnelCompressorEditor::releaseKnob },
        { "character", &TarnelCompressorEditor::characterKnob },
        { "mix", &TarnelCompressorEditor::mixKnob },
        { "input", &TarnelCompressorEditor::inputKnob },
        { "output", &TarnelCompressorEditor::outputKnob },
        { "sc_hpf", &TarnelCompressorEditor::scHpfKnob },
        { "sc_lpf", &TarnelCompressorEditor::scLpfKnob },
        { "time_constant", &TarnelCompressorEditor::timeConstantKnob },
        { "ar_select", &TarnelCompressorEditor::arSelectKnob },
        { "threshold_b", &TarnelCompressorEditor::thresholdBKnob },
        { "time_constant_b", &TarnelCompressorEditor::timeConstantBKnob },
        { "makeup_b", &TarnelCompressorEditor::makeupBKnob },
    };
    // Ties the table to the bridge's role list by size: a role added there fails here until it
    // gets a row.
    ASSERT_EQ (std::size (knobs), (size_t) brovane::art::knobRoles().size());

    // Counts, per role, the circuits that lend its knob. Looking up a role that was never lent
    // creates a zero, which the last loop reports.
    std::map<juce::String, int> lentOn;
    for (int circuit = 0; circuit < numCircuits; ++circuit)
    {
        showCircuit (circuit);
        for (const auto& [role, member] : knobs)
        {
            // Asks the editor directly, without the bridge, because the lent pointer and its grid
            // place can only be seen on this side.
            const auto source = editor->exportKnobArt (role);
            EXPECT_EQ (source.circuit, circuit);
            EXPECT_FALSE (source.expanded);
            EXPECT_TRUE (source.plate.isValid());
            // The checks above hold even when no knob is lent: circuit, expand state and plate are
            // filled in regardless of the role.
            if (source.knob == nullptr)
                continue;
            ++lentOn[role];
            EXPECT_EQ (source.knob, &(editor->*member)) << role;
            // Outside expand mode the grid place must equal the knob's current bounds, also for
            // knobs the circuit hides.
            EXPECT_EQ (source.knobOnGrid, (editor->*member).getBounds()) << role;
        }
    }
    // Without this check a role that is refused everywhere would pass, since the loop above simply
    // skips it.
    for (const auto& [role, member] : knobs)
        EXPECT_GT (lentOn[role], 0) << role << " is lent on no circuit";

    // The threshold knob's place on the grid, and the plate of the circuit's style.
    showCircuit (4);
    const auto source = editor->exportKnobArt ("threshold");
    EXPECT_EQ (source.knobOnGrid, juce::Rectangle<int> (297, 364, 159, 175));
    // Compares the shared pixel data by identity, so an equal-looking copy would fail. Circuit 4
    // is expected to use style 3; circuit and style numbers are separate.
    EXPECT_TRUE (source.plate.getPixelData() == brovane::plates::plateImageForStyle (3).getPixelData());
}

TEST_F (EditorKnobArt, AHiddenKnobIsDrawnAtItsNormalPlaceAndLeftAsItWas)
{
    showCircuit (3); // the FET circuits set their ratio by keys: the ratio knob is hidden
    auto& knob = editor->ratioKnob;
    // Precondition of the whole test: with a visible knob, the checks below would say nothing
    // about hidden ones.
    ASSERT_FALSE (knob.isVisible());
    const auto source = editor->exportKnobArt ("ratio");
    EXPECT_EQ (source.knob, &knob);
    EXPECT_TRUE (source.hidden);
    EXPECT_EQ (source.knobOnGrid, juce::Rectangle<int> (481, 364, 159, 175));

    // Wherever the knob was left, the strip shows it as its place on the normal page would.
    for (const auto left : { knob.getBounds(), juce::Rectangle<int>(), juce::Rectangle<int> (5, 5, 40, 30) })
    {
        // The list of places was built before the loop, so its first entry remains the original
        // bounds. The others are an empty rectangle and one far smaller than the normal 159 by
        // 175.
        knob.setBounds (left);
        // Read after the move, because the size to be restored is the one belonging to these
        // bounds.
        const auto size = knob.getKnobSize();
        const auto reply = ask (R"({"t": "knob?", "role": "ratio", "alpha": true, "label": "", "frames": 3})");
        ASSERT_TRUE ((bool) reply["ok"]) << left.toString();
        const auto strip = decodeImage (reply, "strip");
        for (int i = 0; i < 3; ++i)
        {
            const auto cap = brovane::art::findCap (frameOf (strip, i));
            ASSERT_TRUE (cap.found) << i;
            EXPECT_NEAR ((float) cap.width, 77.0f, 1.0f) << i;
            EXPECT_NEAR (cap.centre.x, 88, 1) << i;
            EXPECT_NEAR (cap.centre.y, 56, 1) << i;
        }
        // Drawing may borrow the knob's bounds, size and flags, but has to put them back by the
        // time the reply arrives.
        EXPECT_EQ (knob.getBounds(), left);
        EXPECT_FLOAT_EQ (knob.getKnobSize(), size);
        EXPECT_FALSE (knob.isVisible());
        EXPECT_FALSE (knob.hideScale);
        EXPECT_FALSE (knob.bareKnob);
    }
    EXPECT_EQ (notifications.count, 0);
}

TEST_F (EditorKnobArt, WithoutALabelTheBottomRowsAreTheFaceplate)
{
    showCircuit (5);
    const auto source = editor->exportKnobArt ("threshold");
    ASSERT_NE (source.knob, nullptr);
    // The context is filled by hand and rendered directly, so no image encoding comes between and
    // the pixels can be compared exactly.
    brovane::art::KnobStripContext context;
    context.role = "threshold";
    context.strip = brovane::art::readFilmstripRequest (arttest::request (R"({"frames": 4})"), false);
    context.circuit = source.circuit;
    context.plate = source.plate;
    context.knobOnGrid = source.knobOnGrid;

    juce::Image strip;
    brovane::art::renderKnobStrip (*source.knob, context, strip);
    const auto tile = brovane::art::knobBackgroundTile (context);
    // Rows 99 to 111 are the last 13 of a 112-row frame, the strip where the caption is drawn.
    const auto tileRows = tile.getClippedImage ({ 0, 99, 176, 13 }).createCopy();
    // Of the 176 * 13 = 2288 pixels, more than 2000 must differ from this one colour. Otherwise
    // the comparison below could succeed on a flat fill.
    EXPECT_GT (arttest::countDiffering (tileRows, tileRows.getBounds(), juce::Colour (0xff1a1a1a)), 2000); // the plate's picture
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (arttest::largestDifference (strip.getClippedImage ({ 0, i * 112 + 99, 176, 13 }).createCopy(), tileRows), 0) << i;

    // The counter-check: with a label the same rows must change clearly, which shows that the test
    // looks where the caption goes.
    context.label = "PEAK REDUCTION";
    brovane::art::renderKnobStrip (*source.knob, context, strip);
    EXPECT_GT (arttest::largestDifference (strip.getClippedImage ({ 0, 99, 176, 13 }).createCopy(), tileRows), 40);
}

TEST_F (EditorKnobArt, ExpandModeStripsShowTheNormalKnobAndLeaveItAsItWas)
{
    showCircuit (3); // THRESHOLD is 94 in the normal layout of this plate
    auto& knob = editor->thresholdKnob;
    // One request text serves both modes, so the two strips differ only in what the editor's state
    // contributes.
    const auto bare = R"({"t": "knob?", "role": "threshold", "alpha": true, "label": "", "frames": 5})";
    const auto normal = decodeImage (ask (bare), "strip");

    // Sent synchronously, so the editor has switched its layout before the next line reads it.
    editor->expandTab.setToggleState (true, juce::sendNotificationSync);
    ASSERT_TRUE (editor->expanded);
    // From here on the knob's expand-mode state is recorded, to be compared after the requests.
    const auto size = knob.getKnobSize();
    const auto bounds = knob.getBounds();
    const auto offset = knob.getCaptionOffset();
    const auto value = knob.slider.getValue();
    const auto caption = knob.getCaption();
    const auto before = knob.createComponentSnapshot (knob.getLocalBounds());
    // The knob is 64 here against 94 in the normal layout, so a strip drawn from its current size
    // would show a different picture.
    EXPECT_FLOAT_EQ (size, 64.0f);

    const auto expanded = decodeImage (ask (bare), "strip");
    // A difference of up to 2 levels per channel is accepted. Strips of unequal size fail too,
    // since the helper then returns 256.
    EXPECT_LE (arttest::largestDifference (expanded, normal), 2);
    // A second request with faceplate and caption, so that this way of drawing also has to restore
    // the knob.
    EXPECT_TRUE ((bool) ask (R"({"t": "knob?", "role": "threshold", "frames": 3})")["ok"]);

    EXPECT_FLOAT_EQ (knob.getKnobSize(), size);
    EXPECT_EQ (knob.getBounds(), bounds);
    EXPECT_FLOAT_EQ (knob.getCaptionOffset(), offset);
    EXPECT_TRUE (knob.isCaptionBelowSuppressed());
    EXPECT_EQ (knob.slider.getBounds(), knob.knobArea().toNearestInt());
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), value);
    EXPECT_EQ (knob.getCaption(), caption);
    EXPECT_FALSE (knob.hideScale);
    EXPECT_FALSE (knob.bareKnob);
    // A snapshot without a single changed pixel also covers visible state that the checks above do
    // not name.
    EXPECT_EQ (arttest::largestDifference (knob.createComponentSnapshot (knob.getLocalBounds()), before), 0);
    // The count has run since showCircuit, so it also shows that switching to expand mode changes
    // no parameter.
    EXPECT_EQ (notifications.count, 0);
}

TEST_F (EditorKnobArt, EveryLentKnobIsFramedByItsCap)
{
    // The probe's middle position and both ends, for every knob of every circuit, shown or not.
    for (int circuit = 0; circuit < numCircuits; ++circuit)
    {
        showCircuit (circuit);
        const float capWidth = brovane::circuitSkin (circuit)->style == 6 ? 86.24f : 77.0f;
        for (const auto& role : brovane::art::knobRoles())
        {
            if (editor->exportKnobArt (role).knob == nullptr)
                continue;
            // Kept as text because they are spliced into the JSON as numbers.
            for (const char* pos : { "0", "0.5", "1" })
            {
                const auto reply = ask (R"({"t": "knob?", "alpha": true, "label": "", "role": ")" + role + R"(", "pos": )" + pos + "}");
                // An exact request returns one frame, so the whole image is measured without
                // cutting it.
                const auto cap = brovane::art::findCap (decodeImage (reply, "strip"));
                const auto where = role + " at " + pos + " on circuit " + juce::String (circuit);
                ASSERT_TRUE (cap.found) << where;
                // The probe measures the cap in whole pixels before it is scaled: the small
                // A/R knob (62 units) is drawn up to 1.5 times larger, and its pixel with it.
                EXPECT_NEAR ((float) cap.width, capWidth, role == "ar_select" ? 1.5f : 1.0f) << where;
                EXPECT_NEAR (cap.centre.x, 88, 1) << where;
                EXPECT_NEAR (cap.centre.y, 56, 1) << where;
            }
        }
    }
}
