// The parallel mixer on a real processor: strips and layout for every chain size, the SEND
// knobs, value texts, typed entry, the mouse and keyboard rules, structure changes and the
// fader drag as one undo step.
#include "controls/MixerPanel.h"

#include "controls/FaderArt.h"
#include "controls/FaderLaw.h"
#include "controls/MeterTestSupport.h"
#include "controls/MixerBackground.h"
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"
#include "skin/CircuitSkin.h"
#include "skin/ImageProbes.h"

#include <gtest/gtest.h>

using namespace brovane;
using Kind = MixerStrip::Kind;

namespace
{
// Each test gets a fresh processor with a docked panel on it. The panel is declared after the
// processor, so it is destroyed first and never outlives what it was built on. Tests run
// synchronously: they change parameters or send mouse events by hand and then read the panel's
// state.
struct MixerFixture : ::testing::Test
{
    TarnelCompressorProcessor processor;
    MixerPanel panel { processor };
    // Time in milliseconds as the panel sees it. Tests advance it themselves, so checks on
    // timeouts need no real waiting.
    juce::uint32 clock = 100000;

    MixerFixture()
    {
        // The lambda reads the member at each call, so a test that raises clock is seen at the
        // next timer callback.
        panel.setClock ([this] { return clock; });
        // The pixel positions expected in the tests below hold for this docked size.
        panel.setSize (1120, 782);
    }

    // The id must exist: getParameter returns null for an unknown one, and the result is
    // dereferenced here.
    juce::RangedAudioParameter& param (const juce::String& id) { return *processor.parameters.getParameter (id); }

    // Sets a parameter in its own units, as one complete gesture. The undo tests count on this:
    // each such edit outside a drag adds a step of its own.
    void setPlain (const juce::String& id, float v)
    {
        auto& p = param (id);
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 (v));
        p.endChangeGesture();
    }

    // Reads the value in the parameter's own units, the counterpart of setPlain, whereas getValue
    // gives the normalised 0 to 1 value.
    float plain (const juce::String& id) { return processor.parameters.getRawParameterValue (id)->load(); }

    // Sets the chain size and the lane of each slot, then refreshes the panel. Lane 0 means in
    // series, 1 to 6 a parallel lane.
    void setChain (int n, std::vector<int> lanes)
    {
        setPlain ("chainSize", (float) n);
        // All ten slots are written, not just the first n, so lanes left by an earlier call cannot
        // linger: slots beyond the given list go back to lane 0.
        for (int s = 0; s < 10; ++s)
            setPlain (slotParameterId ("slotLane", s), (float) (s < (int) lanes.size() ? lanes[(size_t) s] : 0));
        // Callers read the strips straight after this, so the panel has to be brought up to date
        // here.
        panel.refreshFromParameters (false);
    }

    // The strip kinds in panel order, as ints so that they compare directly with the expected
    // lists.
    std::vector<int> kinds() const
    {
        std::vector<int> k;
        for (const auto& s : panel.getStrips())
            k.push_back (s.kind);
        return k;
    }

    // Index of the first strip of the kind; a negative slot matches any slot. Gives -1 when there
    // is none, which must not be passed on to strip().
    int indexOf (Kind kind, int slot = -1) const
    {
        const auto& strips = panel.getStrips();
        for (size_t i = 0; i < strips.size(); ++i)
            if (strips[i].kind == kind && (slot < 0 || strips[i].slot == slot))
                return (int) i;
        return -1;
    }

    // No range check: the index must be valid. The reference points into the panel's own list, so
    // tests fetch it again after changing the chain.
    const MixerStrip& strip (int index) const { return panel.getStrips()[(size_t) index]; }

    // Sends only the mouse-down. A drag it starts stays open until the test sends mouseUp itself.
    void press (juce::Point<float> p, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        panel.mouseDown (metertest::mouseAt (panel, p, mods, clicks));
    }

    // Goes through the panel's own path for typed values: open the editor on the strip, replace
    // its text, commit. The ASSERT leaves only this helper, not the calling test.
    void typeInto (int stripIndex, const juce::String& text)
    {
        panel.beginEdit (stripIndex);
        ASSERT_NE (panel.getValueEditor(), nullptr);
        panel.getValueEditor()->setText (text, false);
        panel.commitEdit (true);
    }
};

// Cap centre of a strip's fader at its present fraction.
float capY (MixerPanel& panel, const MixerStrip& s)
{
    // The fraction runs linearly from 0 at the track's bottom to 1 at its top. For a DRIVE track
    // from y 284 to 572 at fraction 0.5 this gives 572 - 288 * 0.5 = 428.
    return s.faderTrack.getBottom() - s.faderTrack.getHeight() * panel.stripFraction (s);
}
} // namespace

TEST_F (MixerFixture, StripKindsByChainSize)
{
    // Plain ints, to match the element type of kinds().
    const int D = Kind::Drive, S = Kind::Slot, Y = Kind::Dry, A = Kind::Add, M = Kind::Master;
    setChain (1, { 1 });
    EXPECT_EQ (kinds(), (std::vector<int> { D, S, A, Y, M }));
    setChain (5, { 1, 2, 3, 4, 5 });
    EXPECT_EQ (kinds(), (std::vector<int> { D, S, S, S, S, S, A, Y, M }));
    // The ADD strip gives way to the sixth slot, so five slots with ADD and six without it both
    // make nine strips.
    setChain (6, { 1, 2, 3, 4, 5, 6 });
    EXPECT_EQ (kinds(), (std::vector<int> { D, S, S, S, S, S, S, Y, M }));
    setChain (7, { 1, 2, 3, 4, 5, 6, 1 });
    EXPECT_EQ (kinds(), (std::vector<int> { D, S, S, S, S, S, S, S, Y, M }));
    setChain (10, { 1, 2, 3, 4, 5, 6, 1, 2, 3, 4 });
    // DRIVE, ten slots, DRY and MASTER: 1 + 10 + 2 = 13.
    EXPECT_EQ (kinds().size(), 13u);
    EXPECT_EQ (panel.chainCount, 10);
    // DRIVE takes index 0, so slot s stands at index s + 1.
    EXPECT_EQ (strip (10).slot, 9);
    EXPECT_EQ (strip (10).lane, 4);
}

TEST_F (MixerFixture, StripsNeverOverlapAndAreReachable)
{
    for (bool detached : { false, true })
    {
        // Both the flag and the size belong to the mode, so they are set before contentBounds is
        // read. The detached size, 1040 x 560, equals the content area of the docked panel.
        panel.detached = detached;
        panel.setSize (detached ? 1040 : 1120, detached ? 560 : 782);
        const auto content = panel.contentBounds();
        for (int n = 1; n <= 10; ++n)
        {
            std::vector<int> lanes;
            // Runs through series (0) and all six lanes; from the eighth slot on the values
            // repeat, so long chains also have slots sharing a lane.
            for (int s = 0; s < n; ++s)
                lanes.push_back (s % 7);
            setChain (n, lanes);

            const auto& strips = panel.getStrips();
            for (size_t i = 0; i < strips.size(); ++i)
            {
                const auto& s = strips[i];
                EXPECT_TRUE (content.contains (s.bounds)) << n << " " << i;
                // The hit test must find the strip itself at its centre, or the mouse could not
                // reach it.
                EXPECT_EQ (panel.stripAt (s.bounds.getCentre()), (int) i) << n << " " << i;
                EXPECT_TRUE (s.bounds.contains (s.header) && s.bounds.contains (s.faderTrack)
                             && s.bounds.contains (s.valueBox))
                    << n << " " << i;
                // Starting at i + 1 checks each pair once. Strips that merely touch pass, since
                // intersects needs a shared area.
                for (size_t j = i + 1; j < strips.size(); ++j)
                    EXPECT_FALSE (s.bounds.intersects (strips[j].bounds)) << n << " " << i << " " << j;
            }
        }
    }
}

TEST_F (MixerFixture, FixedGridUpToSixSlots)
{
    setChain (3, { 1, 2, 0 });
    // Content (40, 140, 1040, 560): DRIVE at (1040 - 934) / 2 + 40 = 93, pitch 106, top 224.
    EXPECT_EQ (strip (0).bounds, juce::Rectangle<float> (93.0f, 224.0f, 96.0f, 420.0f));
    EXPECT_EQ (strip (1).bounds.getX(), 199.0f);
    // DRY and MASTER keep columns 7 and 8 however few slots there are: 93 + 7 * 106 = 835 and 93 +
    // 8 * 106 = 941.
    EXPECT_EQ (strip (indexOf (Kind::Dry)).bounds.getX(), 835.0f);
    EXPECT_EQ (strip (indexOf (Kind::Master)).bounds.getX(), 941.0f);
    // The head is inset by 4 px on the left, right and top: 199 + 4 = 203, 224 + 4 = 228, 96 - 8 =
    // 88.
    EXPECT_EQ (strip (1).header, juce::Rectangle<float> (203.0f, 228.0f, 88.0f, 38.0f));
    // The track is centred in the strip, 199 + (96 - 14) / 2 = 240. On a lane slot it starts 86 px
    // lower than on DRIVE, which leaves room for the SEND knob above it, but both end at y 572.
    EXPECT_EQ (strip (1).faderTrack, juce::Rectangle<float> (240.0f, 370.0f, 14.0f, 202.0f));
    EXPECT_EQ (strip (0).faderTrack, juce::Rectangle<float> (134.0f, 284.0f, 14.0f, 288.0f));
    EXPECT_EQ (strip (1).valueBox, juce::Rectangle<float> (209.0f, 614.0f, 76.0f, 24.0f));
    EXPECT_EQ (panel.closeButton.getBounds(), juce::Rectangle<int> (964, 160, 76, 24));
    EXPECT_EQ (panel.detachButton.getBounds(), juce::Rectangle<int> (880, 160, 76, 24));
    // Nine columns are laid out although this chain has only seven strips.
    EXPECT_EQ (panel.getColumns().x.size(), 9u);
}

TEST_F (MixerFixture, TwoSlotsOnOneLaneShareTheReturnAndTheFirstCarriesTheSend)
{
    setChain (3, { 2, 2, 0 });
    // The id ends in the lane number, not the slot number, so both strips on lane 2 name the same
    // parameter.
    EXPECT_EQ (MixerPanel::stripParameterId (strip (1)), "sectionRet1_2");
    EXPECT_EQ (MixerPanel::stripParameterId (strip (2)), "sectionRet1_2");
    EXPECT_TRUE (strip (1).hasFader() && strip (2).hasFader());
    EXPECT_FALSE (strip (3).hasFader()); // the serial slot

    auto& send = panel.sendKnob (2);
    EXPECT_TRUE (send.isVisible());
    // The knob stands in the column of the lane's first slot, x 199, and ends at y 356, above that
    // strip's track at 370.
    EXPECT_EQ (send.getBounds(), juce::Rectangle<int> (199, 270, 96, 86));
    for (int lane : { 1, 3, 4, 5, 6 })
        EXPECT_FALSE (panel.sendKnob (lane).isVisible()) << lane;

    // One return parameter moves both faders.
    setPlain ("sectionRet1_2", 0.5f);
    EXPECT_FLOAT_EQ (panel.stripFraction (strip (1)), panel.stripFraction (strip (2)));
}

TEST_F (MixerFixture, ValueTexts)
{
    setChain (1, { 1 });
    const auto& ret = strip (1);
    // Returns are stored as linear gain and shown in dB: 0 has no finite level, 2 is 20 * log10(2)
    // = 6.02 dB and the top of the fader, 0.5 is -6.02 dB. No refresh is called in between, so the
    // text must follow the parameter by itself.
    setPlain ("sectionRet1_1", 0.0f);
    EXPECT_EQ (panel.valueText (ret), "-inf");
    EXPECT_EQ (panel.stripFraction (ret), 0.0f);
    setPlain ("sectionRet1_1", 2.0f);
    EXPECT_EQ (panel.valueText (ret), "6.0 dB");
    EXPECT_EQ (panel.stripFraction (ret), 1.0f);
    setPlain ("sectionRet1_1", 0.5f);
    EXPECT_EQ (panel.valueText (ret), "-6.0 dB");

    // DRIVE and MASTER are stored in dB already, and DRIVE shows a plus sign where a return does
    // not.
    setPlain ("sectionDrive1", 3.5f);
    EXPECT_EQ (panel.valueText (strip (0)), "+3.5 dB");
    setPlain ("sectionOut1", -2.0f);
    EXPECT_EQ (panel.valueText (strip (indexOf (Kind::Master))), "-2.0 dB");

    // The SEND knobs, through their attachments.
    auto& send = panel.sendKnob (1);
    EXPECT_EQ (send.formatValue(), "+0.0 dB");
    // These two values pin the edge of the display: -59.4 still reads as a number, -59.5 already
    // as -inf.
    setPlain ("sectionSend1_1", -59.4f);
    EXPECT_EQ (send.formatValue(), "-59.4 dB");
    setPlain ("sectionSend1_1", -59.5f);
    EXPECT_EQ (send.formatValue(), "-inf");
    EXPECT_DOUBLE_EQ (send.slider.getDoubleClickReturnValue(), 0.0);
}

TEST_F (MixerFixture, TypedEntry)
{
    setChain (1, { 1 });
    const int ret = 1, drive = 0;
    auto& retParam = param ("sectionRet1_1");
    auto& driveParam = param ("sectionDrive1");

    for (const auto* text : { "inf", "-INF", "\xe2\x88\x9e" })
    {
        // Starts from unity gain, so the 0 found below must come from this entry and not from the
        // pass before.
        setPlain ("sectionRet1_1", 1.0f);
        // One of the texts is not ASCII, so it has to be read explicitly as UTF-8.
        typeInto (ret, juce::String (juce::CharPointer_UTF8 (text)));
        EXPECT_EQ (retParam.getValue(), 0.0f) << text;
        EXPECT_EQ (panel.valueText (strip (ret)), "-inf");

        // Cleared by hand, so that the flash checked below can only come from the entry on DRIVE.
        // DRIVE has no minus infinity: its value stays, yet the strip still flashes.
        panel.flashIndex = -1;
        const float before = driveParam.getValue();
        typeInto (drive, juce::String (juce::CharPointer_UTF8 (text)));
        EXPECT_EQ (driveParam.getValue(), before) << text;
        EXPECT_EQ (panel.flashIndex, drive) << text;
    }

    // One typed entry and the normalised value, 0 to 1, its parameter should end up with.
    struct Case
    {
        int strip;
        const char* text;
        const char* id;
        float normalised;
    };
    // Returns are gain / 2: +3 dB is 1.413 / 2 = 0.706. An entry of 12 ends at the value of +6 dB,
    // 1.995 / 2 = 0.998, and -80 is expected at that of -60 dB, 0.001 / 2 = 0.0005. The DRIVE
    // numbers fit a range of -24 to +24 dB: a comma counts as the decimal point, (1.5 + 24) / 48 =
    // 0.531, 99 is limited to the top, and -3.5 gives 20.5 / 48 = 0.427.
    for (auto c : { Case { ret, "+3", "sectionRet1_1", 0.706f }, Case { ret, "12", "sectionRet1_1", 0.998f },
                    Case { ret, "-80 dB", "sectionRet1_1", 0.0005f }, Case { drive, "1,5", "sectionDrive1", 0.531f },
                    Case { drive, "99", "sectionDrive1", 1.0f }, Case { drive, "-3.5", "sectionDrive1", 0.427f } })
    {
        typeInto (c.strip, c.text);
        EXPECT_NEAR (param (c.id).getValue(), c.normalised, 0.001f) << c.text;
        // A commit also closes the editor and clears the strip being edited, so the next entry
        // starts afresh.
        EXPECT_EQ (panel.getValueEditor(), nullptr);
        EXPECT_EQ (panel.editStrip, -1);
    }

    // Unparseable text and a cancelled entry change nothing.
    const float before = driveParam.getValue();
    // None of these texts holds a digit, so there is no number to take over.
    for (const auto* text : { "-", ".", "", "dB" })
    {
        typeInto (drive, text);
        EXPECT_EQ (driveParam.getValue(), before) << text;
    }
    panel.beginEdit (drive);
    // The editor opens with the bare number, without the unit. The value is the one left by the
    // last case above.
    EXPECT_EQ (panel.getValueEditor()->getText(), "-3.5");
    panel.getValueEditor()->setText ("9", false);
    // Passing false drops the typed 9 instead of applying it.
    panel.commitEdit (false);
    EXPECT_EQ (driveParam.getValue(), before);

    panel.beginEdit (99); // no such strip: the open editor is dropped, none opens
    EXPECT_EQ (panel.getValueEditor(), nullptr);
}

TEST_F (MixerFixture, ClickRules)
{
    setChain (1, { 0 });
    int closes = 0, adds = 0, removes = 0;
    panel.onClose = [&] { ++closes; };
    panel.onAddSlot = [&] { ++adds; };
    panel.onRemoveSlot = [&] (int) { ++removes; };

    // One point just outside each side of the content area, which covers x 40 to 1079 and y 140 to
    // 699. The right and bottom edges, 1080 and 700, already count as outside; the two presses
    // further down hit the corner pixels that are still inside.
    for (auto p : { juce::Point<float> (39.0f, 300.0f), juce::Point<float> (500.0f, 139.0f),
                    juce::Point<float> (1080.0f, 300.0f), juce::Point<float> (500.0f, 700.0f) })
        press (p);
    EXPECT_EQ (closes, 4);
    press ({ 40.0f, 140.0f });
    press ({ 1079.0f, 699.0f });
    EXPECT_EQ (closes, 4);

    press (strip (indexOf (Kind::Add)).bounds.getCentre());
    EXPECT_EQ (adds, 1);

    // A serial slot has no fader: a press on its track starts nothing.
    const auto& serial = strip (1);
    const float before = param ("sectionRet1_1").getValue();
    press (serial.faderTrack.getCentre());
    EXPECT_EQ (panel.dragStrip, -1);
    EXPECT_EQ (param ("sectionRet1_1").getValue(), before);

    // The last slot is never removed: no badge zone, Delete not consumed.
    press ({ serial.header.getRight() - 1.0f, serial.header.getY() - 1.0f });
    EXPECT_EQ (removes, 0);
    // Returning false leaves the key to the parent components.
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 5);
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));

    setChain (2, { 0, 1 });
    int removed = -1, selected = -1;
    panel.onRemoveSlot = [&] (int s) { removed = s; };
    panel.onSelectSlot = [&] (int s) { selected = s; };
    // Strip 2 carries slot 1, and the callbacks report slot numbers, not strip indices.
    press (strip (2).header.getCentre());
    EXPECT_EQ (selected, 1);
    EXPECT_EQ (panel.selectedSlot, 1);
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (removed, 1);
    // The remove callback above only records, so the chain still has two slots and the badge of
    // the first one is live. Reporting 0 here tells the badge apart from Delete, which reported
    // the selected slot 1.
    press ({ strip (1).header.getRight() - 1.0f, strip (1).header.getY() - 1.0f });
    EXPECT_EQ (removed, 0);
}

TEST_F (MixerFixture, MuteTogglesBypassInOneGesture)
{
    setChain (2, { 1, 1 });
    const auto id = slotParameterId ("slotBypass", 1);
    // Counted after setChain, whose own edits add undo steps too.
    const int steps = processor.getNumUndoSteps();
    press (strip (2).valueBox.getCentre());
    EXPECT_GT (plain (id), 0.5f);
    EXPECT_EQ (processor.getNumUndoSteps(), steps + 1);
    // A right press on the track toggles the bypass as well, and must not start a fader drag.
    press (strip (2).faderTrack.getCentre(), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_LT (plain (id), 0.5f);
    EXPECT_EQ (processor.getNumUndoSteps(), steps + 2);
    EXPECT_EQ (panel.dragStrip, -1);
}

TEST_F (MixerFixture, PressNearTheCapDragsRelativelyAndFarAwayJumps)
{
    setChain (1, { 1 });
    const auto& drive = strip (0);
    const float h = drive.faderTrack.getHeight();
    const float cap = capY (panel, drive); // 0 dB: half way
    ASSERT_FLOAT_EQ (panel.stripFraction (drive), 0.5f);

    const float x = drive.faderTrack.getCentreX();
    // 15 px off the cap's centre is still near enough to grab it, so the value stays until the
    // mouse moves.
    press ({ x, cap + 15.0f });
    EXPECT_EQ (panel.dragStrip, 0);
    EXPECT_FLOAT_EQ (panel.stripFraction (drive), 0.5f); // no jump
    // The move counts from the press, not from the cap: 48 px up a track of 288 px adds 0.167.
    panel.mouseDrag (metertest::mouseAt (panel, { x, cap + 15.0f - 48.0f }));
    EXPECT_NEAR (param ("sectionDrive1").getValue(), 0.5f + 48.0f / h, 0.002f);
    // The pointer has not moved, only Shift is now down. The whole distance since the press then
    // counts a quarter, 48 / 4 = 12 px, so the value falls back to about 0.542.
    panel.mouseDrag (metertest::mouseAt (panel, { x, cap + 15.0f - 48.0f }, juce::ModifierKeys (juce::ModifierKeys::shiftModifier)));
    EXPECT_NEAR (param ("sectionDrive1").getValue(), 0.5f + 12.0f / h, 0.002f);
    panel.mouseUp (metertest::mouseAt (panel, { x, cap }));
    EXPECT_EQ (panel.dragStrip, -1);
    EXPECT_EQ (panel.flashIndex, 0);

    // The flash ends 1000 ms later.
    panel.timerCallback();
    EXPECT_EQ (panel.flashIndex, 0);
    // The timer callback compares against the panel's clock, so one millisecond past the limit is
    // enough to end the flash.
    clock += 1001;
    panel.timerCallback();
    EXPECT_EQ (panel.flashIndex, -1);

    // Back to 0 dB, which puts the cap at the height measured at the start, so cap is valid again.
    setPlain ("sectionDrive1", 0.0f);
    // 100 px away is too far to grab the cap: the value jumps to the pointer at once, 0.5 + 100 /
    // 288 = 0.847.
    press ({ x, cap - 100.0f });
    EXPECT_NEAR (param ("sectionDrive1").getValue(), 0.5f + 100.0f / h, 0.002f);
    panel.mouseUp (metertest::mouseAt (panel, { x, cap - 100.0f }));

    // A double click on the fader resets it.
    press ({ x, cap - 100.0f }, {}, 2);
    EXPECT_FLOAT_EQ (param ("sectionDrive1").getValue(), 0.5f);
    // A return resets to a gain of 1, which is 0 dB, even though the click lands at the top of its
    // track.
    press ({ strip (1).faderTrack.getCentreX(), strip (1).faderTrack.getY() }, {}, 2);
    EXPECT_NEAR (plain ("sectionRet1_1"), 1.0f, 0.001f);

    // Outside the grown track nothing starts.
    press ({ x + 30.0f, cap });
    EXPECT_EQ (panel.dragStrip, -1);
}

TEST_F (MixerFixture, ADragOfManyMovesIsOneUndoStep)
{
    setChain (1, { 1 });
    // Two separate edits come before the drag, so the undo calls below can show where its step
    // begins.
    setPlain ("sectionDry1", 0.25f);
    setPlain ("sectionOut1", 3.0f);
    const int steps = processor.getNumUndoSteps();
    ASSERT_GE (steps, 2);

    const auto& dry = strip (indexOf (Kind::Dry));
    const float x = dry.faderTrack.getCentreX(), y = capY (panel, dry);
    // Pressing right on the cap makes the drag relative, so the first move does not jump.
    press ({ x, y });
    for (int i = 1; i <= 30; ++i)
        panel.mouseDrag (metertest::mouseAt (panel, { x, y - (float) i * 3.0f }));
    panel.mouseUp (metertest::mouseAt (panel, { x, y - 90.0f }));
    EXPECT_EQ (processor.getNumUndoSteps(), steps + 1);
    EXPECT_GT (plain ("sectionDry1"), 0.5f);

    processor.undo();
    // The first undo takes back all thirty moves together. The second reaches the MASTER edit and
    // leaves DRY at 0.25, so the drag was merged with neither earlier edit.
    EXPECT_NEAR (plain ("sectionDry1"), 0.25f, 0.001f);
    processor.undo();
    EXPECT_NEAR (plain ("sectionOut1"), 0.0f, 0.001f);
    EXPECT_NEAR (plain ("sectionDry1"), 0.25f, 0.001f);
}

TEST_F (MixerFixture, PanelDestroyedMidDragClosesItsGesture)
{
    setChain (1, { 1 });
    const int steps = processor.getNumUndoSteps();
    {
        // A second panel on the same processor, in its own scope so that it is destroyed before
        // the checks. No mouseUp is sent: its destructor has to end the open gesture.
        MixerPanel other (processor);
        other.setSize (1120, 782);
        // A copy of the strip, not a reference into the panel's list.
        const auto drive = other.getStrips()[0];
        const float x = drive.faderTrack.getCentreX(), y = capY (other, drive);
        other.mouseDown (metertest::mouseAt (other, { x, y }));
        other.mouseDrag (metertest::mouseAt (other, { x, y - 40.0f }));
    }
    EXPECT_EQ (processor.getNumUndoSteps(), steps + 1);
    setPlain ("sectionOut1", 2.0f); // a later edit is a step of its own
    EXPECT_EQ (processor.getNumUndoSteps(), steps + 2);
}

TEST_F (MixerFixture, CollidingStructureChangeRebuildsTheStrip)
{
    // Circuit 0 on lane 6 bypassed, then circuit 1 in series not bypassed: the same sum in a
    // weighted hash of the three, so only comparing them catches the change.
    setChain (1, { 6 });
    // The ids of the first slot carry no number, so these settings change strip 1.
    setPlain ("circuitType", 0.0f);
    setPlain ("slotBypass", 1.0f);
    panel.refreshFromParameters (false);
    EXPECT_EQ (strip (1).lane, 6);
    EXPECT_EQ (panel.slotLabel (strip (1)), "1 KV-D1");

    // All three settings change before the one refresh; a refresh in between would compare other
    // states than the colliding pair.
    setPlain ("circuitType", 1.0f);
    setPlain ("slotLane", 0.0f);
    setPlain ("slotBypass", 0.0f);
    panel.refreshFromParameters (false);
    EXPECT_EQ (strip (1).lane, 0);
    EXPECT_EQ (panel.slotLabel (strip (1)), "1 KV-160");
    // No slot is left on lane 6, so its SEND knob must go too.
    EXPECT_FALSE (panel.sendKnob (6).isVisible());
}

TEST_F (MixerFixture, PaintsEveryStripAtChainSizeTen)
{
    setChain (10, { 1, 2, 3, 4, 5, 6, 1, 0, 2, 3 });
    // Calling paint directly draws the panel itself without its child components, so the knobs and
    // buttons cannot add to the pixel counts.
    const auto image = kittest::render (1120, 782, [&] (juce::Graphics& g) { panel.paint (g); });
    // Each strip's label area carries engraved text on the plate.
    for (const auto& s : panel.getStrips())
    {
        const auto label = juce::Rectangle<float> (s.bounds.getX(), s.faderTrack.getBottom() + 18.0f, s.bounds.getWidth(), 16.0f).toNearestInt();
        // The reference colour is taken one pixel in from the area's corner; pixels that differ
        // from it count as text.
        const auto base = image.getPixelAt (label.getX() + 1, label.getY() + 1);
        EXPECT_GT (kittest::countDiffering (image, base, label), 20) << s.kind << " " << s.slot;
    }
}

TEST_F (MixerFixture, OpaqueAreaHidesWhatLiesBelow)
{
    // Inside the area the panel names as opaque, what lay below never shows: the panel painted
    // over black and over white gives the same pixels there, docked and detached.
    for (const bool detached : { false, true })
    {
        panel.detached = detached;
        // The flag was set directly, so the panel is refreshed before its area is read.
        panel.refreshFromParameters (true);
        const auto area = panel.opaqueArea();
        EXPECT_TRUE (panel.contentBounds().toNearestInt().contains (area));
        const auto overBlack = kittest::render (
            1120, 782, [&] (juce::Graphics& g) { panel.paint (g); }, juce::Colours::black);
        const auto overWhite = kittest::render (
            1120, 782, [&] (juce::Graphics& g) { panel.paint (g); }, juce::Colours::white);
        EXPECT_TRUE (kittest::sameImage (overBlack.getClippedImage (area), overWhite.getClippedImage (area))) << detached;
        // Just outside it the rounded corners let the background through.
        const auto corner = panel.contentBounds().getTopLeft().toInt();
        EXPECT_NE (overBlack.getPixelAt (corner.x, corner.y), overWhite.getPixelAt (corner.x, corner.y)) << detached;
    }
}

TEST (FaderArt, CapArtAndShadow)
{
    const auto& cap = faderCapImage();
    ASSERT_TRUE (cap.isValid());
    EXPECT_EQ (cap.getWidth(), 123);
    EXPECT_EQ (cap.getHeight(), 196);
    EXPECT_FALSE (cap.hasAlphaChannel());
    EXPECT_EQ (cap.getPixelAt (0, 0), juce::Colour (0xff46474c)); // a transparent corner
    // The cap is drawn 24 px wide and keeps the picture's proportions: 24 * 196 / 123 = 38.24.
    EXPECT_NEAR (faderCapHeight(), 38.24f, 0.01f);
    EXPECT_EQ (faderCapShadow().getWidth(), 36);
    EXPECT_EQ (faderCapShadow().getHeight(), 51);

    // Two pixels of four bytes each, red, green, blue, alpha. The opaque one keeps its colour; the
    // one with alpha 127 becomes the fixed fill colour, so the result needs no alpha channel.
    const juce::uint8 two[] = { 10, 20, 30, 255, 1, 2, 3, 127 };
    const auto decoded = decodeFaderCap (two, sizeof (two), 2, 1);
    EXPECT_EQ (decoded.getPixelAt (0, 0), juce::Colour (10, 20, 30));
    EXPECT_EQ (decoded.getPixelAt (1, 0), juce::Colour (0xff46474c));
    // A 2 x 1 picture needs 2 * 1 * 4 = 8 bytes; with one byte less the decoder returns an invalid
    // image and does not read past the end.
    EXPECT_FALSE (decodeFaderCap (two, sizeof (two) - 1, 2, 1).isValid());
    EXPECT_FALSE (decodeFaderCap (nullptr, 0, 0, 0).isValid());
}

TEST (FaderArt, CapFollowsTheFraction)
{
    const juce::Rectangle<float> track (30.0f, 20.0f, 14.0f, 200.0f);
    // The 260 px high image leaves room beyond both ends of the track, so neither the cap nor its
    // shadow is cut off.
    const auto draw = [&] (float f) {
        return kittest::render (80, 260, [&] (juce::Graphics& g) { renderFaderArt (g, *circuitSkin (0), track, f, true); });
    };
    const auto none = juce::Colours::transparentBlack;
    // The cap is 24 px wide; at fraction 1 it stands on the track's top, at 0 on its bottom.
    const auto top = kittest::changedBounds (draw (1.0f), none);
    const auto bottom = kittest::changedBounds (draw (0.0f), none);
    // The value point lies 0.5183 of the way down the cap. At the top of the track the cap
    // therefore starts at 20 - 19.82 = 0.18.
    EXPECT_NEAR ((float) top.getY(), 20.0f - 0.5183f * 38.24f, 1.5f);
    // Below the track hang the rest of the cap, 18.42 px, and 6 px of shadow, which gives about
    // 244.4. The shadow makes this edge less exact, hence the wider tolerance.
    EXPECT_NEAR ((float) bottom.getBottom(), 220.0f + (1.0f - 0.5183f) * 38.24f + 6.0f, 4.0f);
    // A fraction that is not a number is drawn like 0, so a bad value still gives a cap at a
    // defined place.
    EXPECT_TRUE (kittest::sameImage (draw (std::numeric_limits<float>::quiet_NaN()), draw (0.0f)));
}

TEST (MixerBackground, EvenedOutAndTexture)
{
    const auto& background = loadMixerBackground();
    ASSERT_TRUE (background.isValid());
    EXPECT_EQ (background.getWidth(), 2240);
    EXPECT_EQ (background.getHeight(), 1504);

    // A row twice as dark as the reference rows is lifted toward them.
    juce::Image image (juce::Image::RGB, 8, 100, false);
    // The image was created without clearing, so its pixels are undefined until this fills them.
    image.clear (image.getBounds(), juce::Colour (100, 100, 100));
    image.clear ({ 0, 80, 8, 20 }, juce::Colour (50, 50, 50));
    evenOutRows (image);
    EXPECT_EQ (image.getPixelAt (0, 10).getRed(), 110); // gain 1 x 1.1
    EXPECT_EQ (image.getPixelAt (0, 99).getRed(), 105); // gain 2 limited to 1.9, x 1.1
    EXPECT_EQ (image.getPixelAt (0, 40).getRed(), 110);

    const auto a = makeMixerTexture (300, 200), b = makeMixerTexture (300, 200);
    // The texture must come out the same at each call, so that it does not change when it is made
    // again.
    EXPECT_TRUE (kittest::sameImage (a, b));
    EXPECT_GT (kittest::countDiffering (a, juce::Colours::transparentBlack), 1000);
    // A width of zero is raised to 1, so even a panel without a size gets an image.
    EXPECT_EQ (makeMixerTexture (0, -5).getWidth(), 1);
}
