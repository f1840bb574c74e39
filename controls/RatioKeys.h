/*
    The FET circuits' ratio keys: four push keys labelled 20, 12, 8 and 4 in place of the
    ratio knob, where adjacent keys pressed together give further ratios. This is the logic
    behind the editor's ratio block: the ratio/key-mask tables, the click rule (Shift extends
    or trims a run of keys), the write to the ratio parameter in one gesture, the keys'
    states and looks following the parameter, and the block's painting.

    Key mask: bit 3 is key 0 (20), bit 2 key 1 (12), bit 1 key 2 (8), bit 0 key 3 (4).
*/
#pragma once

#include "controls/DrawnText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <vector>

class PainterComponent;

namespace brovane
{
struct CircuitSkin;

// The key mask that shows a ratio: 15 from 38.5 up, else the nearest of the single and
// combined ratios (a tie goes to the smaller ratio).
int ratioToButtonMask (double ratio) noexcept;

// The ratio of a key mask; 0 for the masks that have none (0, 5, 9, 10, 11, 13).
double ratioForButtonMask (int mask) noexcept;

// The mask a click on key 0..3 asks for, given the mask shown: the key alone; with Shift a
// pressed key is taken out, another one extends the run to the smallest contiguous one.
int ratioClickMask (int shownMask, int keyIndex, bool shift) noexcept;

class RatioKeys
{
public:
    using Keys = std::array<juce::TextButton*, 4>;

    // The four keys, top to bottom (or left to right); they must outlive this object. Gives
    // them their look properties and stops them toggling by themselves.
    explicit RatioKeys (Keys keysToUse);

    // Brings the keys' toggle states in line with the ratio parameter (null: nothing
    // happens) and restyles them when a state changed or they were never styled.
    void refresh (juce::RangedAudioParameter* ratio);

    // A click on key 0..3: writes the new ratio in one change gesture, then refreshes.
    void click (juce::RangedAudioParameter* ratio, int keyIndex, bool shift);

    // The block's well, shadows, heading and labels, in the coordinates of the keys' parent.
    void paint (juce::Graphics& g, const CircuitSkin& skin) const;
    // The heading, then the four key labels, as drawn, in the same coordinates.
    std::vector<DrawnText> drawnTexts() const;

    // Makes the keys children of the block (the editor's ratio block) and installs the
    // block's paint function, which paints with the skin the getter returns (circuit 0's
    // while it returns null). This object must outlive the block's painting.
    void attachTo (PainterComponent& block, std::function<const CircuitSkin*()> skinGetter);

    // Plain value of the ratio parameter, snapped to a legal value.
    static double plainRatio (const juce::RangedAudioParameter& ratio);

    bool compact = false; // keys side by side (row) instead of stacked (column)
    bool styled = false;  // the keys have had their "topShadow" set once
    bool writing = false; // set while a click writes the parameter

    const Keys keys;
};
} // namespace brovane
