// Every circuit's face, on the normal page, in GRAPH and on the EXPAND page, read from the
// texts its controls say they draw: no two texts (captions, scale labels, key faces) run into
// each other, none reaches past the bounds that clip it, none lies under its dial; on EXPAND
// the chain bar is gone after one tick.
#include "controls/DrawnText.h"
#include "editor/TarnelCompressorEditor.h"
#include "processor/TarnelCompressorProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Box = juce::Rectangle<float>;

enum class Page
{
    normal,
    graph,
    expand
};

const char* pageName (Page p)
{
    return p == Page::normal ? "normal" : p == Page::graph ? "GRAPH"
                                                           : "EXPAND";
}

// One thing drawn on the plate: the glyphs of a text, or the face of a key (which is solid, so
// nothing may stand on it), with the bounds that clip it. Plate coordinates.
struct Drawn
{
    juce::String name;
    Box bounds;
    Box clip;
    const juce::Component* owner = nullptr;
    bool key = false;
};

// Whether c and every parent up to the plate are visible.
bool visibleOnPlate (const juce::Component& c, const juce::Component& plate)
{
    for (auto* p = &c; p != nullptr && p != &plate; p = p->getParentComponent())
        if (! p->isVisible())
            return false;
    return true;
}

Box onPlate (const juce::Component& plate, const juce::Component& c, Box local)
{
    return plate.getLocalArea (&c, local);
}

struct FaceBench
{
    // stereoMode: the normalised value of the stereo mode (KV-670's channel captions follow it);
    // sidechain opens the side-chain panel.
    FaceBench (int circuit, Page page, float stereoMode = 1.0f / 3.0f, bool sidechain = false)
    {
        p.editorScale = 1.0f;
        p.parameters.getParameter ("circuitType")->setValueNotifyingHost ((float) circuit / 8.0f);
        p.parameters.getParameter ("stereoMode")->setValueNotifyingHost (stereoMode);
        editor = std::make_unique<TarnelCompressorEditor> (p);
        editor->timerCallback();
        if (sidechain)
            editor->sidechainButton.setToggleState (true, juce::sendNotificationSync);
        if (page == Page::graph)
            editor->graphTab.setToggleState (true, juce::sendNotificationSync);
        if (page == Page::expand)
            editor->expandTab.setToggleState (true, juce::sendNotificationSync);
        editor->timerCallback();
    }

    std::vector<Drawn> drawn() const
    {
        std::vector<Drawn> items;
        auto& plate = editor->plate;
        const auto addTexts = [&] (const juce::Component& c, const std::vector<brovane::DrawnText>& texts) {
            if (! visibleOnPlate (c, plate))
                return;
            for (const auto& t : texts)
            {
                const auto ink = brovane::inkBounds (t);
                const auto clip = t.clip.isEmpty() ? c.getLocalBounds().toFloat() : t.clip;
                if (! ink.isEmpty())
                    items.push_back ({ c.getName() + " \"" + t.text + "\"", onPlate (plate, c, ink), onPlate (plate, c, clip), &c, false });
            }
        };

        for (auto* knob : editor->allKnobs())
            addTexts (*knob, knob->drawnTexts());
        for (auto* trim : { &editor->dcTrim, &editor->dcTrimB })
            addTexts (*trim, trim->drawnTexts());
        addTexts (editor->ratioBlock, editor->ratioKeys.drawnTexts());
        addTexts (editor->vuMeter, editor->vuMeter.drawnTexts());
        addTexts (editor->historyPanel, editor->historyPanel.drawnTexts());
        for (auto* selector : editor->allSelectors())
            if (selector != nullptr && visibleOnPlate (*selector, plate))
            {
                addTexts (*selector, { selector->captionText() });
                items.push_back ({ "selector " + selector->captionText().text, onPlate (plate, *selector, selector->keyRow()),
                                   plate.getLocalBounds().toFloat(), selector, true });
            }

        // Keys: every visible button on the plate, in the ratio block and in the chain bar.
        std::function<void (const juce::Component&, Box)> addKeys = [&] (const juce::Component& parent, Box clip) {
            for (auto* child : parent.getChildren())
            {
                if (! visibleOnPlate (*child, plate))
                    continue;
                if (auto* button = dynamic_cast<const juce::Button*> (child))
                {
                    const auto bounds = onPlate (plate, *child, child->getLocalBounds().toFloat());
                    items.push_back ({ "key \"" + button->getButtonText() + "\"", bounds, clip, child, true });
                }
            }
        };
        addKeys (plate, plate.getLocalBounds().toFloat());
        addKeys (editor->ratioBlock, onPlate (plate, editor->ratioBlock, editor->ratioBlock.getLocalBounds().toFloat()));
        addKeys (editor->chainContent, onPlate (plate, editor->chainViewport, editor->chainViewport.getLocalBounds().toFloat()));
        return items;
    }

    TarnelCompressorProcessor p;
    std::unique_ptr<TarnelCompressorEditor> editor;
};

// Two things run into each other when their boxes, grown by the gaps a reader needs between
// them (3 px on each side along a line, 2 px above and below), meet: closer, two labels read
// as one ("-10" and "2" as "-10" squared) or a label sits on the caption above it.
bool runTogether (const Drawn& a, const Drawn& b)
{
    if (a.key && b.key)
        return a.bounds.intersects (b.bounds) && ! a.bounds.getIntersection (b.bounds).isEmpty();
    return a.bounds.expanded (3.0f, 2.0f).intersects (b.bounds.expanded (3.0f, 2.0f));
}

bool related (const Drawn& a, const Drawn& b)
{
    // A and B are one capsule, the A drawn with the slash over the B's edge.
    const auto isAb = [] (const Drawn& d) { return d.owner->getProperties()["icon"] == "ab"; };
    if (isAb (a) && isAb (b))
        return true;
    // A key's own parent (the ratio block, the chain bar) holds it; a knob's texts are its own.
    return a.owner == b.owner || a.owner->isParentOf (b.owner) || b.owner->isParentOf (a.owner);
}
} // namespace

TEST (EditorTextLayout, NoTwoTextsRunTogetherAndNoneIsCut)
{
    struct Face
    {
        int circuit;
        float stereoMode;
        bool sidechain;
    };
    std::vector<Face> faces;
    for (int circuit = 0; circuit < numCircuits; ++circuit)
        faces.push_back ({ circuit, 1.0f / 3.0f, false });
    faces.push_back ({ 6, 1.0f, false });       // "Linked M/S": the channel captions read LAT and VERT
    faces.push_back ({ 0, 1.0f / 3.0f, true }); // the side-chain panel with both filters
    faces.push_back ({ 1, 1.0f / 3.0f, true }); // with the high-pass alone
    for (const auto page : { Page::normal, Page::graph, Page::expand })
        for (const auto& face : faces)
        {
            const FaceBench bench (face.circuit, page, face.stereoMode, face.sidechain);
            if (page == Page::expand) // after one tick on the page, no part of the chain bar shows
            {
                EXPECT_FALSE (bench.editor->chainViewport.isVisible()) << face.circuit;
                for (auto* part : bench.editor->chainContent.getChildren())
                    EXPECT_FALSE (part->isVisible()) << face.circuit;
            }
            const auto items = bench.drawn();
            const auto where = juce::String ("circuit ") + juce::String (face.circuit) + " (stereo mode "
                               + juce::String (face.stereoMode, 2) + (face.sidechain ? ", side chain open" : "") + "), "
                               + pageName (page) + ": ";
            for (size_t i = 0; i < items.size(); ++i)
            {
                const auto& a = items[i];
                EXPECT_TRUE (a.clip.contains (a.bounds)) << where << a.name << " " << a.bounds.toString() << " cut by " << a.clip.toString();
                for (size_t j = i + 1; j < items.size(); ++j)
                {
                    const auto& b = items[j];
                    if (a.key && b.key && related (a, b))
                        continue;
                    EXPECT_FALSE (runTogether (a, b)) << where << a.name << " " << a.bounds.toString() << " / " << b.name << " "
                                                      << b.bounds.toString();
                }
            }
        }
}

// Both knee trims of KV-670 run from HARD to SOFT, and each says so at its own two ends, on
// both pages: the left end caption stands left of its screw, the right one right of it.
TEST (EditorTextLayout, EachKneeTrimCarriesBothEnds)
{
    for (const auto page : { Page::normal, Page::expand })
    {
        const FaceBench bench (6, page);
        for (auto* trim : { &bench.editor->dcTrim, &bench.editor->dcTrimB })
        {
            ASSERT_TRUE (trim->isVisible());
            const auto texts = trim->drawnTexts();
            const auto inkOf = [&texts] (const juce::String& text) {
                for (const auto& t : texts)
                    if (t.text == text)
                        return brovane::inkBounds (t);
                return Box();
            };
            const auto hard = inkOf ("HARD"), soft = inkOf ("SOFT");
            ASSERT_FALSE (hard.isEmpty()) << pageName (page);
            ASSERT_FALSE (soft.isEmpty()) << pageName (page);
            EXPECT_LT (hard.getRight(), trim->screwCentreX() - trim->screwDiameter() * 0.5f) << pageName (page);
            EXPECT_GT (soft.getX(), trim->screwCentreX() + trim->screwDiameter() * 0.5f) << pageName (page);
        }
    }
}

// A scale label is painted under the knob: none may lie where the dial then covers it (the
// chrome bezel of the kind-14 dials reaches further out than the generic clearance). Each
// label's glyph box must look different from the same knob painted without its scale.
TEST (EditorTextLayout, NoScaleLabelIsHiddenUnderItsDial)
{
    const auto paint = [] (LabeledKnob& knob) {
        juce::Image image (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
        juce::Graphics g (image);
        knob.paintEntireComponent (g, false);
        return image;
    };
    for (const auto page : { Page::normal, Page::expand })
        for (int circuit = 0; circuit < numCircuits; ++circuit)
        {
            const FaceBench bench (circuit, page);
            for (auto* knob : bench.editor->allKnobs())
            {
                if (! visibleOnPlate (*knob, bench.editor->plate))
                    continue;
                const auto texts = knob->drawnTexts();
                const auto withScale = paint (*knob);
                knob->hideScale = true;
                const auto withoutScale = paint (*knob);
                knob->hideScale = false;

                for (size_t i = 1; i < texts.size(); ++i) // the first is the caption
                {
                    // Where the label's glyphs fall, drawn alone.
                    juce::Image glyphs (juce::Image::ARGB, knob->getWidth(), knob->getHeight(), true);
                    {
                        juce::Graphics g (glyphs);
                        g.setColour (juce::Colours::white);
                        g.setFont (texts[i].font);
                        g.addTransform (juce::AffineTransform::rotation (texts[i].rotation, texts[i].pivot.x, texts[i].pivot.y));
                        g.drawText (texts[i].text, texts[i].area, texts[i].justification, texts[i].ellipsis);
                    }
                    int covered = 0, inked = 0;
                    for (int y = 0; y < glyphs.getHeight(); ++y)
                        for (int x = 0; x < glyphs.getWidth(); ++x)
                            if (glyphs.getPixelAt (x, y).getAlpha() > 128)
                            {
                                ++inked;
                                const auto a = withScale.getPixelAt (x, y), b = withoutScale.getPixelAt (x, y);
                                covered += std::abs (a.getBrightness() - b.getBrightness()) < 0.03f ? 1 : 0;
                            }
                    EXPECT_LE (covered, inked / 50) << "circuit " << circuit << ", " << pageName (page) << ": " << knob->getCaption()
                                                    << " \"" << texts[i].text << "\" " << covered << " of " << inked << " pixels covered";
                }
            }
        }
}

// The EXPAND rail draws its knobs at 64 / 86 of their size; the text labels at the ends of
// KV-670's CHARACTER dial stay as close to it, in proportion, as on the normal page instead of
// standing off the small knob.
TEST (EditorTextLayout, ExpandKeepsTextLabelsCloseToTheirSmallerDials)
{
    const auto reach = [] (Page page) {
        const FaceBench bench (6, page);
        const auto& knob = bench.editor->characterKnob;
        const auto centre = knob.knobArea().getCentre();
        float furthest = 0.0f;
        for (const auto& t : knob.drawnTexts())
            if (t.text == "CLEAN" || t.text == "GLOW")
                furthest = std::max (furthest, centre.getDistanceFrom (t.area.getCentre()));
        return furthest / knob.getKnobSize();
    };
    const auto normal = reach (Page::normal), expand = reach (Page::expand);
    EXPECT_GT (normal, 0.0f);
    EXPECT_LE (expand, normal);
}

// Where a caption has to rise clear of its scale, the captions of its row rise with it: the
// shown knobs of one row keep their captions level on every face and page.
TEST (EditorTextLayout, CaptionsOfARowStandLevel)
{
    for (const auto page : { Page::normal, Page::expand })
        for (int circuit = 0; circuit < numCircuits; ++circuit)
        {
            const FaceBench bench (circuit, page);
            std::map<int, std::vector<const LabeledKnob*>> rows;
            for (auto* knob : bench.editor->allKnobs())
                if (visibleOnPlate (*knob, bench.editor->plate) && (! knob->isCaptionBelow() || knob->isCaptionBelowSuppressed()))
                    rows[knob->getY()].push_back (knob);
            for (const auto& [y, knobs] : rows)
                for (auto* knob : knobs)
                    EXPECT_NEAR (knob->captionArea().getY(), knobs.front()->captionArea().getY(), 0.01f)
                        << "circuit " << circuit << ", " << pageName (page) << ", row at " << y << ": " << knob->getCaption() << " / "
                        << knobs.front()->getCaption();
        }
}
