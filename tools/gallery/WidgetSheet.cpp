/*
    Contact sheet "widgets": the editor's own controls, painted by the components themselves at
    scale 2, one row per circuit skin and the default: a continuous knob with tick labels, a
    stepped knob (1, 2, 4), a highlighted knob, a caption-below knob with its leader line (each
    in the skin's own scale style), a step selector, screw trims at 0, 0.5 and 1 and the
    settings button.
*/
#include "SheetRegistry.h"

#include "controls/LabeledKnob.h"
#include "controls/ScrewTrim.h"
#include "controls/StepSelector.h"
#include "controls/WrenchButton.h"
#include "skin/BrovaneLookAndFeel.h"
#include "skin/Typefaces.h"

namespace
{
constexpr float pixelScale = 2.0f;
// A knob is drawn 4 pixels below the top of its row, so 4 + 166 fills the 170 exactly; a taller
// knob would reach into the next row.
constexpr int rowHeight = 170, labelWidth = 120, knobWidth = 140, knobHeight = 166;

// Just enough of a processor to give the step selector a parameter tree.
class SheetProcessor : public juce::AudioProcessor
{
public:
    // The tree adds the parameter to this processor, which then owns it. Choice index 1 is the
    // default, so the selector has "Linked L/R" to show.
    SheetProcessor()
        : tree (*this, nullptr, "sheet",
                { std::make_unique<juce::AudioParameterChoice> (juce::ParameterID ("mode", 1), "Mode",
                                                                juce::StringArray { "Dual Mono", "Linked L/R", "Dual M/S" }, 1) })
    {
    }

    const juce::String getName() const override { return "sheet"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState tree;
};

// Paints the component straight into the sheet at x, y; its own position isn't used. Going through
// the caller's transform renders it at double resolution instead of enlarging a finished image,
// and the saved state puts the origin back for the next widget.
void paintAt (juce::Graphics& g, juce::Component& c, int x, int y)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (x, y);
    c.paintEntireComponent (g, true);
}

// One row's four knobs, set up alike and then varied one by one. The look-and-feel is borrowed and
// must outlive the row.
struct KnobRow
{
    explicit KnobRow (const brovane::CircuitSkin* skin, juce::LookAndFeel& lookAndFeel)
    {
        for (auto* k : { &continuous, &stepped, &highlighted, &below })
        {
            k->setLookAndFeel (&lookAndFeel);
            k->setSkin (skin);
            k->setKnobSize (50.0f);
            k->setBounds (0, 0, knobWidth, knobHeight);
            // The range comes before the values set further down, because a slider limits its
            // value to its range.
            k->slider.setRange (0.0, 10.0);
            // A fixed clock and a fixed hover answer keep the picture independent of when it is
            // drawn and where the mouse is.
            k->setClock ([] { return (juce::uint32) 1000; });
            k->setHoverTest ([] { return false; });
            k->knobTopOffset = 10.0f;
        }
        continuous.setTickLabels ({ "0", "2", "4", "6", "8", "10" });
        continuous.slider.setValue (3.0, juce::dontSendNotification);

        stepped.setSteppedValues ({ 1.0, 2.0, 4.0 }, {});
        stepped.setTickLabels ({ "1", "2", "4" });
        stepped.slider.setValue (2.0, juce::dontSendNotification);

        highlighted.setTickLabels ({ "0", "5", "10" });
        // Replaces the loop's answer for this knob only, so it takes the mouse to be over it.
        highlighted.setHoverTest ([] { return true; });
        // Sent synchronously so that the slider's listeners have run before the knob is painted;
        // an asynchronous message would wait for the message loop.
        highlighted.slider.setValue (7.5, juce::sendNotificationSync);

        below.setCaptionBelow (true);
        below.setTickLabels ({ "SLOW", "", "FAST" });
        below.slider.setValue (6.0, juce::dontSendNotification);
    }

    // Runs at the end of each row, while the look-and-feel is still alive; JUCE expects no
    // component to refer to a look-and-feel that is being destroyed.
    ~KnobRow()
    {
        for (auto* k : { &continuous, &stepped, &highlighted, &below })
            k->setLookAndFeel (nullptr);
    }

    LabeledKnob continuous { "THRESHOLD", " dB" }, stepped { "RATIO", ":1" }, highlighted { "RELEASE", " ms" }, below { "ATTACK", " ms" };
};

juce::Image drawWidgetSheet()
{
    BrovaneLookAndFeel lookAndFeel;
    SheetProcessor processor;

    // Label 120, four knobs 560, selector 150, three trims 210 and 60 for the button make 1100.
    // Ten rows of 170 make 1700, and the image is twice that each way, 2200 x 3400.
    const int width = labelWidth + 4 * knobWidth + 150 + 3 * 70 + 60;
    const int height = rowHeight * gallery::numSkins;
    juce::Image sheet (juce::Image::ARGB, (int) (width * pixelScale), (int) (height * pixelScale), true);
    juce::Graphics g (sheet);
    g.addTransform (juce::AffineTransform::scale (pixelScale));

    for (int row = 0; row < gallery::numSkins; ++row)
    {
        const auto* skin = brovane::circuitSkin (row);
        // One look-and-feel serves all the rows, so its skin must be switched before the row's
        // widgets are painted.
        lookAndFeel.skin = skin;
        const int top = row * rowHeight;

        // Skins with dark ink get a light background and the others a dark one, so the row label
        // stands out.
        g.setColour (skin->darkInk ? juce::Colour (0xffc9c3b4) : juce::Colour (0xff2a2b2e));
        g.fillRect (0, top, width, rowHeight);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRect (0, top, width, 1);
        g.setColour (skin->ink);
        g.setFont (brovane::getFont (13.0f / 1.22f, 700));
        g.drawText (gallery::skinName (row) + "  style " + juce::String (skin->style),
                    10, top, labelWidth - 10, rowHeight, juce::Justification::centredLeft, true);

        KnobRow knobs (skin, lookAndFeel);
        int x = labelWidth;
        for (auto* k : { &knobs.continuous, &knobs.stepped, &knobs.highlighted, &knobs.below })
        {
            paintAt (g, *k, x, top + 4);
            x += knobWidth;
        }

        // The labels repeat the choices of the "mode" parameter in the same order, so change both
        // together.
        StepSelector selector (processor.tree, "mode", { "Dual Mono", "Linked L/R", "Dual M/S" }, "STEREO");
        selector.setLookAndFeel (&lookAndFeel);
        selector.skin = skin;
        selector.setBounds (0, 0, 140, 40);
        paintAt (g, selector, x, top + 60);
        selector.setLookAndFeel (nullptr);
        x += 150;

        // Captions carry one decimal, giving "DC 0.0", "DC 0.5" and "DC 1.0".
        for (double value : { 0.0, 0.5, 1.0 })
        {
            ScrewTrim trim;
            trim.setCaption ("DC " + juce::String (value, 1));
            trim.setEndCaptions ("-", "+");
            trim.setBounds (0, 0, 70, 50);
            trim.slider.setValue (value, juce::dontSendNotification);
            paintAt (g, trim, x, top + 55);
            x += 70;
        }

        WrenchButton wrench;
        wrench.setLookAndFeel (&lookAndFeel);
        wrench.getProperties().set ("style", "capsule");
        wrench.getProperties().set ("flat", true);
        wrench.getProperties().set ("icon", "dots");
        wrench.setBounds (0, 0, 34, 24);
        // By now x is 120 + 560 + 150 + 210 = 1040, so the 34-pixel button covers 1050 to 1084 of
        // the 1100.
        paintAt (g, wrench, x + 10, top + 68);
        wrench.setLookAndFeel (nullptr);
    }
    return sheet;
}

const gallery::SheetRegistration registration ("widgets", [] { return drawWidgetSheet(); });
} // namespace
