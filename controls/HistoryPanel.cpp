/*
 * Draws a scrolling graph of input, output and gain reduction peaks read from a ring of level
 * records, with zoom and pause. A timer eases the shown span toward its target and asks for a
 * repaint when something the graph depends on has changed. Painting blits a cached background,
 * turns the ring into one value per device column, smooths the columns, then draws traces, fade,
 * labels and glass in that order. Pausing copies the ring, so the frozen picture can still be
 * zoomed while the live one moves on.
 */
#include "controls/HistoryPanel.h"

#include "controls/LevelGraph.h"
#include "controls/PaintCaching.h"
#include "skin/CircuitSkin.h"
#include "skin/VuFaces.h"

#include <algorithm>

namespace brovane
{
namespace
{
// Face and graph area of a panel of w x h pixels.
juce::Rectangle<float> faceOf (int w, int h) noexcept
{
    // A panel less than 32 px wide or high gives an empty face, never a negative size.
    return { 16.0f, 16.0f, (float) juce::jmax (w - 32, 0), (float) juce::jmax (h - 32, 0) };
}

juce::Rectangle<float> graphOf (juce::Rectangle<float> face) noexcept
{
    return { face.getX(), face.getY() + 29.0f, face.getWidth(), juce::jmax (face.getHeight() - 29.0f, 0.0f) };
}

HistoryFade::Area fadeAreaOf (juce::Rectangle<float> face, juce::Rectangle<float> graph) noexcept
{
    // The fade's full cover runs from here to the face's right edge. With a panel 400 px wide the
    // face spans 16 to 384, so the cover begins at 371 and the first strip at 276.
    return { juce::roundToInt (face.getRight() - 13.0f), juce::roundToInt (graph.getY()), juce::roundToInt (graph.getHeight()) };
}

void drawCaptionPlate (juce::Graphics& g, juce::Rectangle<float> plate)
{
    g.setColour (juce::Colour (0xff231a0c).withAlpha (0.25f));
    g.fillRoundedRectangle (plate, 3.0f);
    g.setColour (juce::Colour (0xff4a3a20));
    g.drawRoundedRectangle (plate, 3.0f, 1.5f);
}

struct Peaks
{
    float input = 0.0f, output = 0.0f, reduction = 0.0f;
};

// The two overloads let the same template read a paused copy or the live ring, where each record
// is loaded once and its three fields are taken from that one load.
LevelHistoryRecord recordOf (const LevelHistoryRecord& r) noexcept { return r; }
LevelHistoryRecord recordOf (const PublishedLevelRecord& r) noexcept { return r.load(); }

// The largest of each field (and 0) over the m records ending at position e of the ring.
template <typename Record>
Peaks windowPeaks (const Record* ring, int size, long long e, int m) noexcept
{
    // Starting from 0 with a plain greater-than test also means that a NaN field is passed over.
    Peaks p;
    for (long long k = e - m + 1; k <= e; ++k)
    {
        // Positions before the ring's start are negative and % keeps their sign, so the size is
        // added and the remainder taken again: with 100 records, -3 becomes 97.
        const auto r = recordOf (ring[(size_t) (((k % size) + size) % size)]);
        p.input = r.inputPeak > p.input ? r.inputPeak : p.input;
        p.output = r.outputPeak > p.output ? r.outputPeak : p.output;
        p.reduction = r.gainReduction > p.reduction ? r.gainReduction : p.reduction;
    }
    return p;
}
} // namespace

HistoryPanel::HistoryPanel()
{
    // The housing covers every pixel: what lies below needs no painting where the panel is.
    setOpaque (true);
    // The buttons start out hidden; setExpanded shows them.
    for (auto* b : { &zoomInButton, &zoomOutButton, &pauseButton })
    {
        b->getProperties().set ("style", "ghost");
        addChildComponent (*b);
    }
    // The two factors undo each other: a target span of 9 goes to 6 and back to 9.
    zoomInButton.onClick = [this] { zoomBy (1.5f); };
    zoomOutButton.onClick = [this] { zoomBy (0.6666667f); };
    pauseButton.onClick = [this] { setPaused (! paused); };
}

HistoryPanel::~HistoryPanel()
{
    stopTimer();
}

void HistoryPanel::setPaused (bool shouldPause)
{
    // A repeated pause must not replace the frozen snapshot with newer records.
    if (shouldPause == paused)
        return;

    paused = shouldPause;
    if (paused && history != nullptr)
    {
        // The write position is kept with the records, because readColumnsFrom needs it to tell
        // which of them is the newest.
        const auto& records = history->historyRecords();
        snapshot.clear();
        snapshot.reserve (records.size());
        for (const auto& r : records)
            snapshot.push_back (r.load());
        snapshotWrite = history->historyWritePosition();
    }
    pauseButton.setButtonText (paused ? ">" : "||");
    pauseButton.setToggleState (paused, juce::dontSendNotification);
    repaint();
}

void HistoryPanel::setExpanded (bool shouldExpand)
{
    expanded = shouldExpand;
    for (auto* b : { &zoomInButton, &zoomOutButton, &pauseButton })
        b->setVisible (expanded);
    // Collapsing hides the pause button and mouseDown ignores clicks then, so a panel left paused
    // could not be resumed by hand.
    if (! expanded && paused)
        setPaused (false);
    repaint();
}

void HistoryPanel::zoomBy (float factor)
{
    if (! std::isfinite (factor))
        return;
    // A factor above 1 shortens the span. Only the target moves here; timerCallback brings the
    // span after it. Zero or negative factors count as 0.01 and so end at the longest span.
    spanTarget = juce::jlimit (0.5f, 30.0f, spanTarget / juce::jmax (factor, 0.01f));
}

void HistoryPanel::resized()
{
    const int h = getHeight();
    const int half = getWidth() / 2;
    zoomOutButton.setBounds (half - 24, h - 53, 20, 20);
    zoomInButton.setBounds (half + 4, h - 53, 20, 20);
    pauseButton.setBounds (30, h - 53, 20, 20);
}

void HistoryPanel::visibilityChanged()
{
    if (isVisible())
        startTimer (timerIntervalMs);
    else
        stopTimer();
}

void HistoryPanel::timerCallback()
{
    // The easing works on logarithms, so zooming feels even at short and long spans: each tick
    // covers 18 % of the remaining distance, taking 10 to about 8.83 on the way to 5. Within about
    // 0.2 % the span snaps to the target, which lets the inputs settle and the repaints stop.
    const double ratio = std::log ((double) span / (double) spanTarget);
    if (! std::isfinite (ratio) || std::abs (ratio) < 0.002)
        span = spanTarget;
    else
        span = (float) std::exp (std::log ((double) span) + (std::log ((double) spanTarget) - std::log ((double) span)) * 0.18);

    // Only the graph moves; housing, caption plate and the face's top band stay as they are.
    const auto inputs = frameInputs();
    if (inputs == lastAsked || ! showing (*this))
        return;
    if (const auto area = graphArea().getSmallestIntegerContainer(); ! isHiddenFromAbove (*this, area))
    {
        // Remembered only once a repaint is really asked for, so a change that comes while the
        // graph is hidden is still drawn on a later tick.
        lastAsked = inputs;
        repaint (area);
    }
}

bool HistoryPanel::FrameInputs::operator== (const FrameInputs& o) const noexcept
{
    // NaN differs from itself, so without this a NaN threshold would ask for a repaint on every
    // tick.
    const auto same = [] (float a, float b) { return a == b || (std::isnan (a) && std::isnan (b)); };
    return history == o.history && write == o.write && same (span, o.span) && same (threshold, o.threshold) && paused == o.paused
           && skin == o.skin;
}

HistoryPanel::FrameInputs HistoryPanel::frameInputs() const noexcept
{
    // The same choice of source as in readColumns. A frozen picture reports -1 in place of the
    // write position, so new records cause no repaints.
    const bool live = history != nullptr && ! (paused && ! snapshot.empty());
    return { history, live ? history->historyWritePosition() : -1, span, thresholdLevel, paused, skin };
}

juce::Rectangle<float> HistoryPanel::graphArea() const noexcept
{
    return graphOf (faceOf (getWidth(), getHeight()));
}

void HistoryPanel::mouseDown (const juce::MouseEvent& e)
{
    // The area is set by paint and leaves out the right 24 px of the graph.
    if (expanded && pauseArea.contains (e.position))
        setPaused (! paused);
}

void HistoryPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Never handed on to the parent: the wheel over the graph belongs to the graph.
    if (! expanded || ! e.mods.isCtrlDown())
        return;

    const float a = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    // The exponential makes opposite turns cancel: a delta of 0.25 zooms by about 1.65, and -0.25
    // by its reciprocal, about 0.61.
    if (a != 0.0f)
        zoomBy (std::exp (2.0f * a));
}

float HistoryPanel::historyDb (float peak) noexcept
{
    // Written as a negated test so that NaN, as well as zero, lands on the floor and never reaches
    // the logarithm.
    if (! (peak > 0.00001f))
        return -60.0f;
    return juce::jlimit (-60.0f, 3.0f, 20.0f * std::log10 (peak));
}

// Widens peaks with a sliding maximum, then rounds them with a triangular mean. With radius 1 the
// values 0 0 6 0 0 become 0 6 6 6 0, then 1.5 4.5 6 4.5 1.5: a peak one column wide keeps its full
// height, which a mean alone would lower.
void HistoryPanel::smoothColumns (std::vector<float>& column, int radius)
{
    const int n = (int) column.size();
    if (n == 0 || radius <= 0)
        return;

    // Indices past either end repeat the end value.
    const auto at = [n] (const std::vector<float>& v, int i) { return v[(size_t) juce::jlimit (0, n - 1, i)]; };

    std::vector<float> maxima ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        float m = at (column, i - radius);
        for (int k = -radius + 1; k <= radius; ++k)
            m = juce::jmax (m, at (column, i + k));
        maxima[(size_t) i] = m;
    }

    // Reads only the maxima, so the column can be overwritten in place.
    for (int i = 0; i < n; ++i)
    {
        float sum = 0.0f, weights = 0.0f;
        for (int k = -radius; k <= radius; ++k)
        {
            const float w = (float) (radius + 1 - std::abs (k));
            sum += w * at (maxima, i + k);
            weights += w;
        }
        column[(size_t) i] = sum / weights;
    }
}

float HistoryPanel::windowBrightnessAt (float x, float y, float x0, float y0) const
{
    if (! windowImage.isValid())
        return 0.0f;
    // The window image has one pixel per panel pixel whatever the scale, and points outside it
    // take the nearest edge pixel.
    const int px = juce::jlimit (0, windowImage.getWidth() - 1, (int) (x - x0));
    const int py = juce::jlimit (0, windowImage.getHeight() - 1, (int) (y - y0));
    return perceivedBrightness (windowImage.getPixelAt (px, py));
}

void HistoryPanel::rebuildLayers (const CircuitSkin& s, juce::Rectangle<float> face, juce::Rectangle<float> graph, float scale)
{
    const int w = getWidth(), h = getHeight();

    cachedScale = scale;
    // Stores the member pointer, which may be null, and not the fallback skin, because paint
    // compares against the member.
    cachedSkin = skin;
    cachedExpanded = expanded;

    // Must be drawn before the static layer, whose grid drawing probes its brightness through
    // windowBrightnessAt.
    windowImage = juce::Image (juce::Image::RGB, juce::jmax (1, (int) face.getWidth()), juce::jmax (1, (int) face.getHeight()), true);
    {
        juce::Graphics wg (windowImage);
        drawMeterWindow (wg, s, windowImage.getBounds().toFloat());
    }

    const auto palette = graphPaletteFor (s);
    staticLayer = renderLayer (
        w, h, scale, [&] (juce::Graphics& sg) {
            drawMeterLadder (sg, s, { 0.0f, 0.0f, (float) w, (float) h });
            drawMeterBezel (sg, face);
            juce::Graphics::ScopedSaveState saved (sg);
            sg.reduceClipRegion (face.toNearestInt());
            drawMeterWindow (sg, s, face);
            drawCaptionPlate (sg, { (float) (w / 2) - 97.5f, face.getY() + 9.5f, 195.0f, 21.0f });
            const auto probe = [this, face] (float x, float y) { return windowBrightnessAt (x, y, face.getX(), face.getY()); };
            drawLevelGraph (sg, graph, palette, nullptr, nullptr, nullptr, 2, 0, 0.0f, 0, true,
                            std::numeric_limits<float>::quiet_NaN(), probe, graphGrid, false);
        },
        true);

    // Needs the finished static layer, grid included, since the fade lays those same pixels over
    // the traces.
    fade.prepare (staticLayer, scale, fadeAreaOf (face, graph));

    glassLayer = renderLayer (w, h, scale, [&] (juce::Graphics& gg) { drawNeedle (gg, face); });
    glassParts = visibleParts (glassLayer, scale);
}

// Expects a history to be set, which paint checks. A pause that captured no records falls back to
// the live ring.
void HistoryPanel::readColumns (int n)
{
    if (paused && ! snapshot.empty())
        readColumnsFrom (snapshot.data(), (int) snapshot.size(), snapshotWrite, n);
    else
    {
        const auto& records = history->historyRecords();
        readColumnsFrom (records.data(), (int) records.size(), history->historyWritePosition(), n);
    }
}

template <typename Record>
void HistoryPanel::readColumnsFrom (const Record* ring, int size, int writeIndex, int n)
{
    if (size <= 0)
        return;

    // The write index is the slot after the newest record, so the newest is at w - 1.
    const int w = juce::jlimit (0, size - 1, writeIndex);
    // Records per column, at 1000 records for each unit of span; n is at least 2, so the divisor
    // is never zero. A span of 10 over 501 columns gives 20.
    const double q = (double) span * 1000.0 / (double) (n - 1);
    // Each window reaches back far enough to meet the one before it, so no short peak falls
    // between columns. The small subtraction keeps a rounding error just above 20 from making it
    // 21.
    const int m = juce::jmax (1, (int) std::ceil (q - 0.000001));

    for (int i = 0; i < n; ++i)
    {
        // The last column sits on the newest record and the others step back by q; floor, unlike a
        // cast, also rounds negative positions down.
        const double pos = (double) (w - 1) - (double) (n - 1 - i) * q;
        const double pf = std::floor (pos);
        const auto p = (long long) pf;
        const float t = (float) (pos - pf);
        const auto p0 = windowPeaks (ring, size, p, m);
        // Stops the blend from reading past the newest record into the slot at the write index.
        const auto p1 = p + 1 <= w - 1 ? windowPeaks (ring, size, p + 1, m) : p0;
        // Peaks are blended as linear levels and converted to dB afterwards; the reduction is
        // blended as it is.
        inputColumn[(size_t) i] = historyDb (p0.input + (p1.input - p0.input) * t);
        outputColumn[(size_t) i] = historyDb (p0.output + (p1.output - p0.output) * t);
        reductionColumn[(size_t) i] = p0.reduction + (p1.reduction - p0.reduction) * t;
    }
}

void HistoryPanel::paint (juce::Graphics& g)
{
    const auto& s = skin != nullptr ? *skin : *circuitSkin (0);
    const auto palette = graphPaletteFor (s);
    const int w = getWidth(), h = getHeight();

    const auto face = faceOf (w, h);
    const auto graph = graphOf (face);

    const float scale = pixelScaleOf (g);
    const int iw = juce::jmax (1, juce::roundToInt ((float) w * scale));
    const int ih = juce::jmax (1, juce::roundToInt ((float) h * scale));

    // These are the things the cached layers depend on; anything new that changes their look must
    // be tested here too.
    if (! staticLayer.isValid() || staticLayer.getWidth() != iw || staticLayer.getHeight() != ih || skin != cachedSkin
        || std::abs (scale - cachedScale) > 0.001f || expanded != cachedExpanded)
        rebuildLayers (s, face, graph, scale);

    drawLayer (g, staticLayer, scale);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (face.toNearestInt());

    // One column per device pixel across the face.
    const int n = juce::jmax (2, (int) std::floor (scale * face.getWidth()));
    inputColumn.resize ((size_t) n, -60.0f);
    outputColumn.resize ((size_t) n, -60.0f);
    reductionColumn.resize ((size_t) n, 0.0f);

    if (history != nullptr)
        readColumns (n);

    // The radius grows with the scale, so the smoothing spans a similar panel width on denser
    // screens.
    const int radius = juce::jlimit (1, 4, juce::roundToInt (scale));
    for (auto* column : { &inputColumn, &outputColumn, &reductionColumn })
        smoothColumns (*column, radius);

    pauseArea = { graph.getX(), graph.getY(), juce::jmax (graph.getWidth() - 24.0f, 0.0f), graph.getHeight() };

    drawLevelGraph (g, graph, palette, inputColumn.data(), outputColumn.data(), reductionColumn.data(), n, 0, 0.0f, 0,
                    true, thresholdLevel, {}, graphTraces, false);

    // The traces fade out toward the labels: the background drawn over them in strips of rising
    // opacity, then at full opacity over the last 13 px.
    fade.draw (g, staticLayer, scale, fadeAreaOf (face, graph));

    // Drawn after the fade, which would otherwise cover the labels.
    drawLevelGraph (g, graph, palette, nullptr, nullptr, nullptr, 2, 0, 0.0f, 0, true,
                    std::numeric_limits<float>::quiet_NaN(), {}, graphLabels, false);

    drawLayer (g, glassLayer, scale, glassParts);
}
std::vector<DrawnText> HistoryPanel::drawnTexts() const
{
    const int w = getWidth(), h = getHeight();
    // Repeats the geometry of faceOf and graphOf, so the reported labels match the painted ones
    // only while both agree.
    const juce::Rectangle<float> face (16.0f, 16.0f, (float) juce::jmax (w - 32, 0), (float) juce::jmax (h - 32, 0));
    const juce::Rectangle<float> graph (face.getX(), face.getY() + 29.0f, face.getWidth(), juce::jmax (face.getHeight() - 29.0f, 0.0f));
    auto labels = levelGraphLabels (graph, true);
    for (auto& label : labels)
        label.clip = face;
    return labels;
}
} // namespace brovane
