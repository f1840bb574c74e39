/*
 * Builds the list of drawable images once and hands out the same list afterwards. Knob records get
 * a paint closure from painterFor, and the append functions then add their own sets.
 */
#include "ArtRegistry.h"

#include "BridgePlateArt.h"
#include "DialArtPainter.h"
#include "KnobStripPainter.h"
#include "MixerArtPainter.h"
#include "PlateArt.h"

#include "skin/KnobArtTable.h"

namespace artgen
{
namespace
{
const KnobDesign& designFor (int kind)
{
    for (const auto& d : knobDesigns)
        if (d.kind == kind)
            return d;
    // The assertion acts in debug builds; otherwise an unknown kind goes on with the first design.
    jassertfalse;
    return knobDesigns.front();
}

std::function<juce::Image()> painterFor (const brovane::KnobArtRecord& r)
{
    using brovane::KnobArtImage;
    switch (r.image)
    {
        case KnobArtImage::dialBack:
            return [w = r.width] { return paintDialBack (w); };
        case KnobArtImage::dialCap:
            return [w = r.width] { return paintDialCap (w); };
        case KnobArtImage::steppedDialCap:
            return [w = r.width] { return paintSteppedDialCap (w); };
        case KnobArtImage::dialTop:
            return [w = r.width] { return paintDialTop (w); };
        case KnobArtImage::backdrop:
            return [w = r.width] { return paintKnobBackdrop (w); };
        default:
            break;
    }
    const auto& design = designFor (r.kind);
    // For example, 91 frames of 256 pixels need a record 256 wide and 23296 high.
    jassert (design.frameSize == r.width && design.frameSize * design.frames == r.height);
    // The captured reference names an element of knobDesigns, which has static storage, so the
    // closure stays valid after this function returns.
    return [&design] { return paintKnobStrip (design); };
}
} // namespace

const std::vector<ArtItem>& artItems()
{
    static const std::vector<ArtItem> items = [] {
        std::vector<ArtItem> list;
        for (const auto& r : brovane::knobArtRecords)
            list.push_back ({ "knobs", r.fileName, r.width, r.height, r.image == brovane::KnobArtImage::dialCap, painterFor (r) });
        appendMixerArt (list);
        appendPlateAndLogoArt (list);
        appendBridgePlateArt (list);
        return list;
    }();
    return items;
}
} // namespace artgen
