#pragma once

// A circuit's face: which of the editor's generic controls a circuit shows, how each knob's
// travel maps to values (continuous maps, stepped values), its scale labels, value texts and
// drag clamps, the threshold caption, and circuit 6's two-channel captions and mirroring.
// describeCircuitFace computes the face as data from the circuit and its traits; applyFace
// puts it on the controls. Message thread only.

#include "editor/EditorControls.h"
#include "processor/dsp/CircuitTraits.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace brovane::faces
{
// Which controls a face shows.
struct FaceVisibility
{
    bool ratioKnob = false, ratioBlock = false, attack = false, release = false, knee = false;
    bool autoRelease = false, compLimit = false, allIn = false, timeConstant = false;
    bool dcTrims = false, arSelect = false, linkedPair = false;
    bool stereoFourWay = false, stereoTwoWay = false, audioMode = false;
    bool sidechain = false; // SC HPF, INT, EXT, LISTEN, OFF
    bool scLowPass = false;
};

FaceVisibility faceVisibility (int circuit, const CircuitTraits& traits, bool sidechainOpen, bool expanded);

// What one knob gets. The map is applied first, then the ticks, the value text and the clamp.
struct KnobFace
{
    enum class Map
    {
        keep,       // left as it is
        clear,      // clearValueMaps
        continuous, // setContinuousMap (values, positions)
        stepped     // setSteppedValues (values, positions; empty positions: spread evenly)
    };

    Map map = Map::keep;
    std::vector<double> values;
    std::vector<float> positions;

    bool setTicks = false;
    juce::StringArray ticks;
    std::vector<float> tickPositions; // empty: evenly spaced

    bool setText = false;
    std::function<juce::String (double)> valueText; // empty: the knob's own format

    bool setClamp = false;
    std::function<double (double)> clamp; // empty: no clamp
};

struct CircuitFace
{
    int circuit = 0;
    FaceVisibility visible;
    KnobFace ratio, attack, release, threshold, thresholdB, makeup, makeupB, scHpf;
    juce::String thresholdCaption { "THRESHOLD" };
    bool ratioCaptionBelow = false, attackReleaseCaptionBelow = false;
    float attackReleaseDotRadius = 1.0f;
    float capScale = 1.0f;        // kind1CapScale of THRESHOLD, RATIO and MAKE UP
    bool channelCaptions = false; // circuit 6: updateLinkedChannelCaptions after the maps
    int stereoMode = 0;           // the slot's stereoMode, for those captions
};

// The face of a circuit (clamped to 0..8) on the selected slot: the parameter positions of the
// scale labels are read from the slot's parameters in the tree.
CircuitFace describeCircuitFace (int circuit, const CircuitTraits& traits, juce::AudioProcessorValueTreeState& tree,
                                 int slot, bool sidechainOpen, bool expanded);

// Shows and hides the controls of a face.
void applyVisibility (wiring::EditorControls& controls, const FaceVisibility& visible);

// Steps 5 and 7 to 15 of rebuilding a face, in that order: visibility, RATIO enabled, caption
// placement, dot sizes, the ratio, attack and release maps, the MAKE UP and TIME CONSTANT
// captions, the threshold and SC HPF maps, the cap size and the make-up ticks (and, for
// circuit 6, the channel captions). The caller detaches before and attaches after.
void applyFace (wiring::EditorControls& controls, const CircuitFace& face);
void applyKnobFace (LabeledKnob& knob, const KnobFace& face);

// Circuit 6's channel suffixes (" L"/" R", or " LAT"/" VERT" from stereoMode 2), MAKE UP B's
// dimming, and, when linked, syncLinkedKnobs.
void updateLinkedChannelCaptions (wiring::EditorControls& controls, bool linked, int stereoMode);
// The B knobs and trim show the A values (no notification, only where they differ).
void syncLinkedKnobs (wiring::EditorControls& controls);
// " L"/" R" or " LAT"/" VERT".
std::pair<juce::String, juce::String> channelSuffixes (int stereoMode);

// Copies side A's normalised value into side B of the slot inside a change gesture; nothing
// when either parameter is missing.
void copyParameterAToB (juce::AudioProcessorValueTreeState& tree, int slot, const juce::String& aBaseId, const juce::String& bBaseId);
// threshold, timeConstant, makeupGain and dcThreshold into their B sides, in that order.
void copyChannelAToB (juce::AudioProcessorValueTreeState& tree, int slot);

// The CHARACTER knob's labels: audio mode 1 "STOCK", "", "DIST 2+"; 2 "STOCK", "", "DIST 3+";
// otherwise "CLEAN", "", the circuit's voicing name.
juce::StringArray characterLabels (int circuit, int audioMode);

// Value texts of the faces, in the knob's units.
namespace text
{
juce::String ratioKv1B (double v);  // circuit 8
juce::String ratioKv4K (double v);  // circuit 2
juce::String ratioFet (double v);   // circuits 3, 4
juce::String ratioKvDst (double v); // circuit 7
juce::String ratioKv160 (double v); // circuit 1
juce::String ratioPlain (double v); // circuits 0, 5, 6
juce::String attackKv1B (double v);
juce::String releaseKv1B (double v);
juce::String attackKv4K (double v);
juce::String releaseKv4K (double v);
juce::String attackFet (double v);
juce::String releaseFet (double v);
juce::String attackKvD1 (double v);
juce::String releaseKvD1 (double v);
juce::String peakReduction (double v); // circuit 5's threshold
juce::String fetInput (double v);      // circuits 3 and 4's threshold
} // namespace text
} // namespace brovane::faces
