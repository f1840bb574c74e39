/*
    A probe snapshot at the middle of the travel finds the cap: the widest rows of opaque
    pixels give its width and its centre. Every frame is then a fresh snapshot of the knob at
    the final scale, drawn so the cap centre lands on the frame centre. Opaque strips keep the
    knob out of the bottom 13 rows, where the label goes, and lie on the piece of faceplate
    that surrounds the knob on the editor.
*/
#include "KnobStripArt.h"

#include "ArtEncoding.h"

#include "controls/ControlRoles.h"
#include "controls/LabeledKnob.h"
#include "skin/EngravedText.h"
#include "skin/Typefaces.h"

#include <limits>

namespace brovane::art
{
// The list is built from the role table on the first call, in table order, and the same array is
// returned from then on.
const juce::StringArray& knobRoles()
{
    static const juce::StringArray roles = [] {
        juce::StringArray names;
        for (const auto& row : controlRoleTable())
            if ((row.uses & roleOfKnob) != 0)
                names.add (row.name);
        return names;
    }();
    return roles;
}

bool isKnobRole (const juce::String& role)
{
    // The comparison is case-sensitive.
    return knobRoles().contains (role, false);
}

// The shared shape of the failures, with "ok" false and a text in "error"; it serves a role
// without a knob, a knob without a layout and an editor closed during the drawing.
juce::var knobErrorReply (const juce::String& role, const juce::String& error)
{
    auto* reply = new juce::DynamicObject();
    reply->setProperty ("t", "knob");
    reply->setProperty ("role", role);
    reply->setProperty ("ok", false);
    reply->setProperty ("error", error);
    return juce::var (reply);
}

juce::var noKnobReply (const juce::String& role)
{
    return knobErrorReply (role, "no knob for this role");
}

// The order of the tests matters: "ar_select" is 62 in every style, before the style is looked at.
// "threshold" is 94 in styles 0 and 3 but falls through to 86 in the others, and the two
// side-chain filter roles keep the size they have now.
float normalKnobSize (const juce::String& role, int style, float knobNow) noexcept
{
    if (role == "ar_select")
        return 62.0f;
    if (style == 0 || style == 3)
    {
        if (role == "threshold" || role == "makeup")
            return 94.0f;
        if (role == "attack" || role == "release")
            return 80.0f;
    }
    if (role == "sc_hpf" || role == "sc_lpf")
        return knobNow;
    return 86.0f;
}

// Keeps the first and last opaque column of each row, then measures twice: rows at least 60 % as
// wide as the widest give the left and right edges, and rows at least 97 % as wide give the
// vertical middle. With a widest row of 80 the thresholds are 48 and 77; if rows 30 to 50 reach
// 77, the centre lies at y = 40.
CapPosition findCap (const juce::Image& probe)
{
    const juce::Image::BitmapData data (probe, juce::Image::BitmapData::readOnly);
    std::vector<int> starts ((size_t) probe.getHeight(), -1), ends ((size_t) probe.getHeight(), -1);
    int widest = 0;
    for (int y = 0; y < probe.getHeight(); ++y)
    {
        for (int x = 0; x < probe.getWidth(); ++x)
            if (data.getPixelColour (x, y).getAlpha() > 200)
            {
                // Only the outermost opaque pixels count, so a transparent gap inside a row does
                // not make it narrower.
                if (starts[(size_t) y] < 0)
                    starts[(size_t) y] = x;
                ends[(size_t) y] = x;
            }
        if (starts[(size_t) y] >= 0)
            widest = juce::jmax (widest, ends[(size_t) y] - starts[(size_t) y] + 1);
    }

    CapPosition cap;
    // Without a pixel above alpha 200 there is nothing to measure; probe then falls back to the
    // knob size and the middle of the snapshot.
    if (widest <= 0)
        return cap;

    const auto rowWidth = [&] (int y) { return starts[(size_t) y] < 0 ? 0 : ends[(size_t) y] - starts[(size_t) y] + 1; };
    const int wideEnough = (int) ((float) widest * 0.6f), nearlyWidest = (int) ((float) widest * 0.97f);
    int left = probe.getWidth(), right = -1, first = -1, last = -1;
    for (int y = 0; y < probe.getHeight(); ++y)
    {
        const int w = rowWidth (y);
        // For a widest row of 1 the threshold truncates to 0, so the test for w > 0 is what keeps
        // empty rows out.
        if (w >= wideEnough && w > 0)
        {
            left = juce::jmin (left, starts[(size_t) y]);
            right = juce::jmax (right, ends[(size_t) y]);
        }
        if (w >= nearlyWidest && w > 0)
        {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    cap.found = true;
    cap.width = right - left + 1;
    // Half the widest row is taken off here and added again below, so the centre's y is the middle
    // of first and last.
    const int top = (first + last) / 2 - widest / 2;
    cap.centre = { cap.width / 2 + left, widest / 2 + top };
    return cap;
}

namespace
{
// Everything the export changes on the knob, put back when it goes out of scope.
class KnobStateRestorer
{
public:
    // Has to be constructed before exportState runs, since it records the knob as it finds it.
    KnobStateRestorer (LabeledKnob& k, bool geometryChanges)
        : knob (k)
        , geometry (geometryChanges)
        , bounds (k.getBounds())
        , knobSize (k.getKnobSize())
        , topOffset (k.knobTopOffset)
        , captionOffset (k.getCaptionOffset())
        , belowSuppressed (k.isCaptionBelowSuppressed())
        , value (k.slider.getValue())
        , caption (k.getCaption())
        , hideScale (k.hideScale)
        , bareKnob (k.bareKnob)
    {
    }

    ~KnobStateRestorer()
    {
        // Geometry is put back only where exportState changed it, so an ordinary export does not
        // lay the knob out again.
        if (geometry)
        {
            knob.knobTopOffset = topOffset;
            knob.setCaptionBelowSuppressed (belowSuppressed);
            knob.setCaptionOffset (captionOffset);
            knob.setKnobSize (knobSize);
            knob.setBounds (bounds);
            // setBounds calls resized only when the size changes, so the explicit call applies the
            // restored knob size and offsets in the other case too.
            knob.resized();
        }
        // Without a notification the slider's listeners never hear of the positions the export
        // went through.
        knob.slider.setValue (value, juce::dontSendNotification);
        knob.hideScale = hideScale;
        knob.bareKnob = bareKnob;
        knob.invalidateLayers();
        knob.setCaption (caption);
        knob.repaint();
    }

    KnobStateRestorer (const KnobStateRestorer&) = delete;
    KnobStateRestorer& operator= (const KnobStateRestorer&) = delete;

private:
    LabeledKnob& knob;
    const bool geometry;
    const juce::Rectangle<int> bounds;
    const float knobSize, topOffset, captionOffset;
    const bool belowSuppressed;
    const double value;
    const juce::String caption;
    const bool hideScale, bareKnob;
};

// Goes through the slider's own mapping, so 0.5 is the middle of the travel even when the value
// range is skewed. No listener is notified.
void setPosition (LabeledKnob& knob, double proportion)
{
    knob.slider.setValue (knob.slider.proportionOfLengthToValue (proportion), juce::dontSendNotification);
}
} // namespace

// Gives a transparent tile for alpha strips, plain dark grey without a plate, and otherwise the
// plate around the knob's centre. The plate counts as 1120 grid units wide: at 2240 pixels k is 2,
// so a knob at x = 100 with width 120 and a frame 176 wide read from column (100 + 60 - 88) x 2 =
// 144, 352 columns across.
juce::Image knobBackgroundTile (const KnobStripContext& context)
{
    const int w = context.strip.width, h = context.strip.height;
    if (context.strip.alpha)
        return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());

    juce::Image tile (juce::Image::RGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (tile);
    if (! context.plate.isValid())
    {
        g.fillAll (juce::Colour (0xff1a1a1a));
        return tile;
    }
    const auto& plate = context.plate;
    const float k = (float) plate.getWidth() / 1120.0f;
    const auto& K = context.knobOnGrid;
    const juce::Rectangle<int> source ((int) (((float) K.getX() + (float) K.getWidth() / 2.0f - (float) w / 2.0f) * k),
                                       (int) (((float) K.getY() + (float) K.getHeight() / 2.0f - (float) h / 2.0f) * k),
                                       (int) ((float) w * k), (int) ((float) h * k));
    // Near the plate's edge only the part inside it is read, and that part is stretched over the
    // whole tile. When nothing overlaps, the tile stays black as it was cleared.
    const auto within = source.getIntersection (plate.getBounds());
    if (! within.isEmpty())
        g.drawImage (plate, 0, 0, w, h, within.getX(), within.getY(), within.getWidth(), within.getHeight());
    return tile;
}

// A hidden knob is judged by its place on the grid, because exportState gives it those bounds
// before drawing; its present bounds say nothing about the export.
bool isLaidOut (const LabeledKnob& knob, const KnobStripContext& context) noexcept
{
    const auto bounds = context.hidden ? context.knobOnGrid : knob.getBounds();
    return bounds.getWidth() >= 8 && bounds.getHeight() >= 8;
}

namespace
{
// Draws a knob strip over several render calls, using the live knob of the editor. The first call
// takes the probe, which fixes scale, placement, tile and strip image, and the calls after it go
// on at nextFrame. Each call sets the knob up for export and restores it before returning, so
// between slices the editor shows its usual state.
class KnobStripWork final : public ArtWork
{
public:
    KnobStripWork (LabeledKnob& k, const KnobStripContext& c)
        : knob (&k)
        , context (c)
        , skin (*circuitSkin (c.circuit))
    {
        reply = juce::var (new juce::DynamicObject());
        reply.getDynamicObject()->setProperty ("t", "knob");
        reply.getDynamicObject()->setProperty ("role", context.role);
        // Counts the strip and the single background tile, both held while drawing.
        bytes = pictureBytes (c.strip.width, c.strip.stripHeight()) + pictureBytes (c.strip.width, c.strip.height);
    }

    bool render (double deadlineMs) override
    {
        // The editor can close between two slices; the SafePointer is then null. The reply is
        // replaced by an error, and pictures is still empty because only complete fills it.
        if (knob == nullptr)
        {
            reply = knobErrorReply (context.role, "editor closed");
            return true;
        }

        {
            // The inner scope puts the knob back before complete runs, and also when drawing
            // throws. As this undoes the export state after each slice, exportState has to run
            // again at the start of the next.
            const KnobStateRestorer restorer (*knob, context.expanded || context.hidden);
            exportState();
            // The probe or one frame is drawn whatever the deadline says, so every call makes
            // progress.
            if (nextFrame < 0)
                probe();
            else
                drawFrame (nextFrame++);
            while (nextFrame < context.strip.frames && juce::Time::getMillisecondCounterHiRes() < deadlineMs)
                drawFrame (nextFrame++);
        }
        if (nextFrame < context.strip.frames)
            return false;

        complete();
        return true;
    }

private:
    // The knob as the export draws it: its normal-layout geometry in EXPAND mode and where the
    // face hides it (then at its place on the normal page), no caption, no scale, the bare knob.
    void exportState()
    {
        if (context.hidden)
            knob->setBounds (context.knobOnGrid);
        if (context.expanded || context.hidden)
        {
            // These settings come before the resized call below, which lays the knob out with
            // them. It is called directly because setBounds is skipped in EXPAND mode when the
            // knob is not hidden.
            knob->knobTopOffset = context.role == "ar_select" ? 22.2f : 0.0f;
            knob->setCaptionBelowSuppressed (false);
            knob->setCaptionOffset (0.0f);
            knob->setKnobSize (normalKnobSize (context.role, skin.style, knob->getKnobSize()));
            knob->resized();
        }
        knob->setCaption ({});
        knob->hideScale = true;
        knob->bareKnob = true;
        knob->invalidateLayers();
    }

    // The cap's size and centre from a snapshot at the middle of the travel, and from them
    // where each frame's snapshot goes.
    void probe()
    {
        const auto& strip = context.strip;
        const int w = strip.width, h = strip.height;
        // The snapshot area is a square centred across the knob, with 2 pixels to spare on each
        // side. A knob size of 86 in a component 200 wide gives a box of 159.1, so the area starts
        // at x = 18 and is 163 wide.
        const float box = knob->getKnobSize() * 1.85f;
        capture = { juce::roundToInt ((float) knob->getWidth() / 2.0f - box / 2.0f - 2.0f),
                    juce::roundToInt (14.0f + knob->knobTopOffset), juce::roundToInt (box + 4.0f),
                    juce::roundToInt (box + 4.0f) };

        setPosition (*knob, 0.5);
        // Taken at scale 1, so the cap is measured in the component's own units. Clipping is off,
        // so the area keeps its full size and the cap's coordinates hold even where it reaches
        // past the component.
        const auto cap = findCap (knob->createComponentSnapshot (capture, false, 1.0f));
        const float capWidth = cap.found ? (float) cap.width : knob->getKnobSize();
        const juce::Point<float> centre = cap.found ? cap.centre.toFloat()
                                                    : juce::Point<float> ((float) capture.getWidth() / 2.0f,
                                                                          (float) capture.getHeight() / 2.0f);

        // Makes the cap 77/112 of the frame height wide, and 12 % more in style 6. With h = 112
        // and a cap of 70 the scale is 1.1, or 1.232 in style 6. The lower limit of 8 keeps a tiny
        // cap from blowing the scale up.
        scale = ((float) h * 77.0f / 112.0f) * (skin.style == 6 ? 1.12f : 1.0f) / juce::jmax (capWidth, 8.0f);
        // Puts the cap centre at half the frame's width and height. With a 176 x 112 frame, scale
        // 1.1 and a centre of (80, 80), the snapshot goes to x = 88 - 88 = 0 and y = 56 - 88 =
        // -32; what lies outside the frame is cut off by the clip in drawFrame.
        drawn = { juce::roundToInt ((float) (w / 2) - centre.x * scale),
                  juce::roundToInt ((float) juce::roundToInt ((float) h * 56.0f / 112.0f) - centre.y * scale),
                  juce::roundToInt ((float) capture.getWidth() * scale), juce::roundToInt ((float) capture.getHeight() * scale) };
        tile = knobBackgroundTile (context);
        labelFont = getFont (10.5f / 1.22f, 500).withExtraKerningFactor (0.06f);
        // Not cleared here: a strip of 128 large frames is over 100 MB, and each frame clears its
        // own rows when it is drawn, so that no piece pays for all of them.
        image = juce::Image (strip.alpha ? juce::Image::ARGB : juce::Image::RGB, w, strip.stripHeight(), false,
                             juce::SoftwareImageType());
        // Set last, because a value of 0 or more tells render that the frames can be drawn.
        nextFrame = 0;
    }

    // Needs the probe's results and the export state of the current render call. Frames share
    // nothing but the strip image, each writing its own h rows.
    void drawFrame (int i)
    {
        const auto& strip = context.strip;
        const int w = strip.width, h = strip.height;
        setPosition (*knob, strip.framePosition (i));
        const auto snapshot = knob->createComponentSnapshot (capture, false, scale);
        const int top = i * h;

        // On an alpha strip the tile is transparent and drawing it changes nothing, so this clear
        // is what empties the rows.
        image.clear ({ 0, top, w, h });
        juce::Graphics g (image);
        g.drawImageAt (tile, 0, top);
        {
            juce::Graphics::ScopedSaveState saved (g);
            // Without the clip a snapshot taller than the frame would paint over the neighbouring
            // frames. For an opaque strip with h = 112, frame 2 lets the knob into rows 224 to 322
            // and leaves 323 to 335 for the label.
            g.reduceClipRegion (0, top, w, strip.alpha ? h : h - 13);
            g.drawImage (snapshot, drawn.getX(), top + drawn.getY(), drawn.getWidth(), drawn.getHeight(), 0, 0,
                         snapshot.getWidth(), snapshot.getHeight());
        }
        // Comes after the saved state is restored, since the knob's clip would shut the label out
        // of an opaque strip.
        if (context.label.isNotEmpty())
            drawEngravedText (g, skin, context.label, juce::Rectangle<float> (0.0f, (float) (top + h - 13), (float) w, 12.0f),
                              juce::Justification::centred, labelFont, 1.0f);
    }

    // Runs once, after the last frame, when the knob is already back in its own state.
    void complete()
    {
        const auto& strip = context.strip;
        auto* object = reply.getDynamicObject();
        object->setProperty ("ok", true);
        if (strip.exact)
        {
            object->setProperty ("exact", true);
            object->setProperty ("pos", strip.pos);
        }
        // Uses the same alpha flag and height that stripPicture chooses the encoder by, and has to
        // read the height before the image is released below.
        object->setProperty ("format", formatName (strip.alpha, image.getHeight()));
        object->setProperty ("frames", strip.frames);
        object->setProperty ("w", strip.width);
        object->setProperty ("h", strip.height);
        object->setProperty ("circuit", context.circuit);
        object->setProperty ("ink", colourHex (skin.ink));
        // The picture has to be a software image, as an encoder thread may read it. Dropping image
        // and tile afterwards leaves the strip owned by pictures alone.
        pictures = { stripPicture (juce::SoftwareImageType().convert (image), strip.alpha) };
        image = {};
        tile = {};
    }

    juce::Component::SafePointer<LabeledKnob> knob;
    // A copy, so the caller's context may go while the work waits in the queue.
    const KnobStripContext context;
    const CircuitSkin& skin;
    int nextFrame = -1; // -1 until the probe is taken
    // capture is in the knob's coordinates; drawn is in strip pixels, counted from the top left of
    // a frame.
    juce::Rectangle<int> capture, drawn;
    float scale = 1.0f;
    juce::Font labelFont;
    juce::Image tile, image;
};
} // namespace

// Does not test the layout itself: the caller checks isLaidOut first, as renderKnobStrip does.
std::unique_ptr<ArtWork> makeKnobStripArt (LabeledKnob& knob, const KnobStripContext& context)
{
    return std::make_unique<KnobStripWork> (knob, context);
}

// Draws the whole strip at once and hands it over as an image; the reply comes back without the
// encoded picture, as writePictures is not called. On an error stripImage is left null.
juce::var renderKnobStrip (LabeledKnob& knob, const KnobStripContext& context, juce::Image& stripImage)
{
    stripImage = {};
    if (! isLaidOut (knob, context))
        return knobErrorReply (context.role, "knob not laid out");

    auto work = makeKnobStripArt (knob, context);
    while (! work->render (std::numeric_limits<double>::max()))
    {
    }
    if (! work->pictures.empty())
        stripImage = work->pictures.front().image;
    return work->reply;
}
} // namespace brovane::art
