/*
 * Draws the preset browser panel and turns mouse, keyboard and text input into changes of the
 * PresetStore it holds by pointer. A tag or favourites click sets the store's filter fields, calls
 * refilter() and then refresh(), which lays out the chips, info box and list again. Painting and
 * hit testing share the geometry left by rebuildChips() (tagsTop, infoTop and the chip bounds), so
 * a change to one side must be matched in the other. The nested ListComp paints the filtered rows
 * and passes clicks back to the browser. Rows are positions in store->filtered, whose values are
 * indices into store->entries; the two must not be mixed.
 */
#include "PresetBrowser.h"

#include "skin/Typefaces.h"

namespace brovane
{
namespace
{
// The favourite marks "★" and "☆". The embedded typeface has no star glyphs (a missing glyph
// draws nothing), so the star is drawn as a path of the glyph's size, centred in its box.
void paintStar (juce::Graphics& g, juce::Rectangle<int> box, bool filled, juce::Colour colour, float fontSize)
{
    // The radius follows the font size: 14 gives about 5, so a star roughly 10 px across, whatever
    // the size of the box it is centred in.
    const float outer = fontSize * 0.36f;
    juce::Path star;
    star.addStar (box.toFloat().getCentre(), 5, outer * 0.45f, outer);
    g.setColour (colour);
    if (filled)
        g.fillPath (star);
    else
        g.strokePath (star, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved));
}

// Shared by paint() and clearFiltersBox(): the clear cross is placed by the measured width of
// "TAGS", so both must use the same font to stay aligned.
juce::Font tagFont() { return getFont (10.0f, 700, 0.12f); }

void styleEditor (juce::TextEditor& editor)
{
    editor.setFont (getFont (12.0f, 400));
    editor.setColour (juce::TextEditor::textColourId, juce::Colour (0xffe4e4e4));
    editor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff4a4a4a));
    editor.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffe4e4e4));
    // Transparent, because paint() draws the field behind the search editor and the info box
    // behind the rename editor.
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
}
} // namespace

// The store is dereferenced without a null check throughout, so it must be non-null and outlive
// the browser.
PresetBrowser::PresetBrowser (PresetStore* storeToShow)
    : store (storeToShow)
{
    setWantsKeyboardFocus (true);

    styleEditor (searchEditor);
    // The 26 px left inset keeps typed text clear of the magnifier. The editor starts at x = 12,
    // so text begins at about 38, while the magnifier drawn by paint() ends at 32.
    searchEditor.setBorder (juce::BorderSize<int> (0, 26, 0, 6));
    searchEditor.addListener (this);
    addAndMakeVisible (searchEditor);

    styleEditor (renameEditor);
    renameEditor.setBorder (juce::BorderSize<int> (0, 6, 0, 6));
    renameEditor.setJustification (juce::Justification::centred);
    renameEditor.addListener (this);
    // Added hidden; boxButton() shows it when a rename starts, and its visibility is what marks a
    // rename as in progress.
    addChildComponent (renameEditor);

    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (6);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff3a3a3a));
    // The false keeps ownership here: the list is a member, so the viewport must not delete it.
    viewport.setViewedComponent (&list, false);
    addAndMakeVisible (viewport);
}

PresetBrowser::~PresetBrowser()
{
    searchEditor.removeListener (this);
    renameEditor.removeListener (this);
}

PresetBrowser::ListComp::~ListComp() = default;

//==============================================================================================
bool PresetBrowser::anyTagFilter() const
{
    // Covers just the four tag filters that the clear cross resets. The search text and
    // favouritesOnly are left out, so they neither show the cross nor are cleared by it.
    return store->circuitFilter >= 0 || store->instrumentFilter >= 0 || store->goalFilter >= 0 || store->userOnly;
}

bool PresetBrowser::chipIsActive (const PresetChip& chip) const
{
    // The kind picks the filter a chip belongs to. Circuit chips and the User chip share the
    // default branch; User has code -2 because -1 already means "no filter".
    switch (chip.kind)
    {
        case 1: return chip.code == store->instrumentFilter;
        case 2: return chip.code == store->goalFilter;
        default: return chip.code == -2 ? store->userOnly : chip.code == store->circuitFilter;
    }
}

const PresetEntry* PresetBrowser::currentEntry() const
{
    // Null when store->current is outside the entries, which callers must handle. The pointer
    // leads into store->entries, so don't keep it across a call that may change that array.
    return juce::isPositiveAndBelow (store->current, store->entries.size()) ? &store->entries.getReference (store->current) : nullptr;
}

bool PresetBrowser::currentIsUser() const
{
    const auto* e = currentEntry();
    return e != nullptr && e->isUser;
}

juce::Rectangle<int> PresetBrowser::clearFiltersBox() const
{
    // The triangle in paint() ends 28 px right of the text width, so the box starts 4 px after it.
    return { (int) tagFont().getStringWidthFloat ("TAGS") + 32, tagsTop - 2, 20, 20 };
}

juce::Rectangle<int> PresetBrowser::boxBounds (int index) const
{
    // The 48 is two 18 px margins plus two 6 px gaps. A width of 300 gives boxes 84 wide at x =
    // 18, 108 and 198, ending at 282.
    const int r = (getWidth() - 48) / 3;
    return { 18 + index * (r + 6), infoTop + 44, r, 22 };
}

int PresetBrowser::tabAt (juce::Point<int> p) const
{
    // Must match the tab strip in paint(): 22 px high, starting 22 px below tagsTop. At a width of
    // 300 each tab is 92 px wide, so x = 110 falls in tab 1, which spans 104 to 195.
    if (p.y < tagsTop + 22 || p.y >= tagsTop + 44)
        return -1;
    const int j = (getWidth() - 24) / 3;
    for (int i = 0; i < 3; ++i)
        if (p.x >= 12 + i * j && p.x < 12 + (i + 1) * j)
            return i;
    return -1;
}

int PresetBrowser::boxAt (juce::Point<int> p) const
{
    for (int i = 0; i < 3; ++i)
        if (boxBounds (i).contains (p))
            return i;
    return -1;
}

int PresetBrowser::chipAt (juce::Point<int> p) const
{
    for (size_t i = 0; i < chips.size(); ++i)
        if (chips[i].bounds.contains (p))
            return (int) i;
    return -1;
}

juce::String PresetBrowser::footerText() const
{
    return juce::String (store->filtered.size()) + " OF " + juce::String (store->entries.size());
}

juce::String PresetBrowser::emptyListText() const
{
    return store->filtered.isEmpty() ? juce::String ("No presets match.") : juce::String();
}

juce::String PresetBrowser::boxText (int index) const
{
    switch (index)
    {
        // The label is the user's cue that a second click will delete; boxButton() sets
        // deleteArmed on the first.
        case 0: return deleteArmed ? "CONFIRM" : "DELETE";
        case 1: return "RENAME";
        default: return "SAVE";
    }
}

//==============================================================================================
void PresetBrowser::rebuildChips()
{
    // Builds two blocks: first the filters in force, whichever tab they belong to, then the
    // options of the open tab. An option in force is left out of the tab block, so it isn't shown
    // twice. The order in chips matters, because chipAt() and hoveredChip refer to chips by index.
    chips.clear();
    tagsTop = 88;

    std::vector<PresetChip> active, tab;
    if (store->circuitFilter >= 0)
        active.push_back ({ presets::presetCircuitName (store->circuitFilter), 0, store->circuitFilter, {} });
    if (store->userOnly)
        active.push_back ({ "User", 0, -2, {} });
    if (store->instrumentFilter >= 0)
        active.push_back ({ presets::instrumentName (store->instrumentFilter), 1, store->instrumentFilter, {} });
    if (store->goalFilter >= 0)
        active.push_back ({ presets::goalName (store->goalFilter), 2, store->goalFilter, {} });

    if (currentTab == 0)
    {
        for (int g = 0; g < presets::numGoals; ++g)
            if (g != store->goalFilter)
                tab.push_back ({ presets::goalName (g), 2, g, {} });
    }
    else if (currentTab == 1)
    {
        for (int i = 0; i < presets::numInstruments; ++i)
            if (i != store->instrumentFilter)
                tab.push_back ({ presets::instrumentName (i), 1, i, {} });
    }
    else
    {
        for (int c = 0; c < presets::numCircuits; ++c)
            if (c != store->circuitFilter)
                tab.push_back ({ presets::presetCircuitName (c), 0, c, {} });
        if (! store->userOnly)
            tab.push_back ({ "User", 0, -2, {} });
    }

    // Three columns with two 12 px margins and two 6 px gaps, which make up the 36. At a width of
    // 300 a chip is 88 px wide.
    const int g = (getWidth() - 36) / 3;
    auto place = [&] (std::vector<PresetChip>& block, int top) {
        for (size_t k = 0; k < block.size(); ++k)
        {
            // Fills row by row at a pitch of 30 px, 24 for the chip and 6 for the gap. With 88 px
            // chips, k = 4 lands in column 1, row 1, at x = 106 and y = top + 30.
            block[k].bounds = { 12 + (int) (k % 3) * (g + 6), top + (int) (k / 3) * 30, g, 24 };
            chips.push_back (block[k]);
        }
        // Adding 2 rounds the row count up: 7 chips take 3 rows and return top + 90. An empty
        // block returns top unchanged.
        return top + 30 * (int) ((block.size() + 2) / 3);
    };

    // The info box moves with the number of chip rows. With no filter, the 7 goal chips start at
    // 142 and infoTop becomes 230. With one goal chosen, its own row pushes the other 6 chips down
    // to 178, and infoTop becomes 236.
    int tabTop = tagsTop + 54;
    if (! active.empty())
        tabTop = place (active, tagsTop + 54) + 6;
    infoTop = place (tab, tabTop) - 2;
}

void PresetBrowser::refresh()
{
    // The order matters: rebuildChips() sets infoTop, which places the viewport and the rename
    // editor, and the list takes its width from the viewport.
    rebuildChips();
    // The info box ends 74 px below infoTop, so 82 leaves an 8 px gap. The 104 adds 22 px at the
    // bottom for the footer line.
    viewport.setBounds (10, infoTop + 82, getWidth() - 20, getHeight() - infoTop - 104);
    placeRenameEditor();
    updateListSize();
    repaint();
}

void PresetBrowser::resized()
{
    rebuildChips();
    // Placed only here, since its bounds depend on the panel width and not on the filters.
    searchEditor.setBounds (12, 46, getWidth() - 24, 28);
    viewport.setBounds (10, infoTop + 82, getWidth() - 20, getHeight() - infoTop - 104);
    placeRenameEditor();
    updateListSize();
}

void PresetBrowser::placeRenameEditor()
{
    // Does nothing while the editor is hidden, so the editor must be made visible before this is
    // called.
    if (renameEditor.isVisible())
        renameEditor.setBounds (34, infoTop + 14, juce::jmax (0, getWidth() - 68), 24);
}

void PresetBrowser::updateListSize()
{
    // The list is 8 px narrower than the viewport to leave room for the 6 px scroll bar. An empty
    // result still gives a size of at least 1 by 1.
    list.setSize (juce::jmax (1, viewport.getWidth() - 8), juce::jmax (1, rowHeight() * store->filtered.size()));
}

void PresetBrowser::scrollRowIntoView (int row)
{
    // Scrolls no further than needed. With 30 px rows and a 300 px view at 0, row 10 spans 300 to
    // 330, so the view moves to 30; a row already in full view moves nothing.
    const int top = row * rowHeight(), bottom = top + rowHeight();
    const auto area = viewport.getViewArea();
    if (bottom > area.getBottom())
        viewport.setViewPosition (0, bottom - area.getHeight());
    else if (top < area.getY())
        viewport.setViewPosition (0, top);
}

void PresetBrowser::visibilityChanged()
{
    // The store may have changed while the panel was hidden, so the layout is rebuilt on each
    // showing. Focus is taken only when the panel is really on screen, because a visible component
    // inside a hidden parent cannot hold it.
    if (isVisible())
    {
        refresh();
        if (isShowing())
            grabKeyboardFocus();
    }
}

//==============================================================================================
void PresetBrowser::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const int iw = getWidth(), ih = getHeight();

    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillRoundedRectangle (3.0f, 5.0f, w, h, 6.0f);
    g.setColour (panelColour);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);
    g.setColour (juce::Colour (0xff343434));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 6.0f, 1.0f);

    g.setColour (headerColour);
    g.fillRoundedRectangle (1.0f, 1.0f, w - 2.0f, 42.0f, 6.0f);
    g.fillRect (1.0f, 30.0f, w - 2.0f, 6.0f);
    g.setColour (juce::Colour (0xff343434));
    g.fillRect (1.0f, 36.0f, w - 2.0f, 1.0f);

    g.setFont (getFont (11.5f, 700, 0.1f));
    g.setColour (juce::Colour (0xfff0f0f0));
    g.drawText ("KV-5R PRESETS", juce::Rectangle<int> (40, 0, iw - 80, 36), juce::Justification::centred, true);

    g.setColour (juce::Colour (0xffb8b8b8));
    const juce::Rectangle<float> cross (w - 25.5f, 13.5f, 9.0f, 9.0f);
    g.drawLine (cross.getX(), cross.getY(), cross.getRight(), cross.getBottom(), 1.6f);
    g.drawLine (cross.getRight(), cross.getY(), cross.getX(), cross.getBottom(), 1.6f);

    g.setFont (getFont (13.0f, 500));
    g.setColour (juce::Colour (wideToggleHover ? 0xfff0f0f0 : 0xff8a8a8a));
    g.drawText (juce::String::fromUTF8 (wide ? "«" : "»"), juce::Rectangle<int> (iw - 58, 7, 22, 22), juce::Justification::centred, true);

    g.setColour (searchColour);
    g.fillRoundedRectangle (12.0f, 46.0f, w - 24.0f, 28.0f, 4.0f);
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawRoundedRectangle (12.5f, 46.5f, w - 25.0f, 27.0f, 4.0f, 1.0f);
    g.setColour (juce::Colour (0xff9a9a9a));
    g.drawEllipse (20.5f, 54.5f, 9.0f, 9.0f, 1.5f);
    g.drawLine (28.2f, 62.2f, 32.0f, 66.0f, 1.8f);

    const auto tags = tagFont();
    g.setFont (tags);
    g.setColour (juce::Colour (0xffe0e0e0));
    g.drawText ("TAGS", juce::Rectangle<int> (16, tagsTop, 40, 16), juce::Justification::centredLeft, true);
    {
        const float x = 16.0f + tags.getStringWidthFloat ("TAGS") + 5.0f;
        juce::Path triangle;
        triangle.addTriangle (x, (float) tagsTop + 12.0f, x + 7.0f, (float) tagsTop + 12.0f, x + 7.0f, (float) tagsTop + 5.0f);
        g.setColour (juce::Colour (0xff7a7a7a));
        g.fillPath (triangle);
    }

    if (anyTagFilter())
    {
        // Drawn inside the box that mouseUp() and mouseMove() test, and under the same
        // anyTagFilter() condition, so the cross can't be clicked while it is not shown.
        const auto box = clearFiltersBox().toFloat().reduced (4.0f);
        g.setColour (clearBoxHover ? juce::Colours::white : juce::Colour (0xffc8c8c8));
        g.drawLine (box.getX(), box.getY(), box.getRight(), box.getBottom(), 1.6f);
        g.drawLine (box.getRight(), box.getY(), box.getX(), box.getBottom(), 1.6f);
    }

    g.setFont (tags);
    g.setColour (juce::Colour (store->favouritesOnly ? 0xffe2c24a : 0xffe0e0e0));
    g.drawText ("FAVORITES", juce::Rectangle<int> (iw - 116, tagsTop, 80, 16), juce::Justification::centredRight, true);
    paintStar (g, { iw - 34, tagsTop - 3, 18, 22 }, store->favouritesOnly, juce::Colour (store->favouritesOnly ? 0xffe2c24a : 0xffb8b8b8), 14.0f);

    const int j = (iw - 24) / 3;
    const char* tabNames[] = { "TYPE", "INSTRUMENT", "CIRCUIT" };
    g.setFont (getFont (10.0f, 700, 0.1f));
    for (int i = 0; i < 3; ++i)
    {
        g.setColour (juce::Colour (i == currentTab ? 0xfff2f2f2 : (i == hoveredTab ? 0xffb0b0b0 : 0xff7a7a7a)));
        g.drawText (tabNames[i], juce::Rectangle<int> (12 + i * j, tagsTop + 22, j, 22), juce::Justification::centred, true);
    }
    g.setColour (juce::Colour (0xfff2f2f2));
    g.fillRect (18 + currentTab * j, tagsTop + 42, j - 12, 2);

    g.setFont (getFont (10.5f, 600));
    for (size_t i = 0; i < chips.size(); ++i)
    {
        const auto& chip = chips[i];
        const bool active = chipIsActive (chip);
        g.setColour (active ? juce::Colour (0xff4b4b4b) : ((int) i == hoveredChip ? juce::Colour (0xff363636) : chipColour));
        g.fillRoundedRectangle (chip.bounds.toFloat(), 3.5f);
        g.setColour (active ? juce::Colours::white : juce::Colour (0xffd4d4d4));
        g.drawText (chip.text, chip.bounds, juce::Justification::centred, true);
    }

    g.setColour (infoColour);
    g.fillRoundedRectangle (10.0f, (float) infoTop + 8.0f, w - 20.0f, 66.0f, 5.0f);
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawRoundedRectangle (10.5f, (float) infoTop + 8.5f, w - 21.0f, 65.0f, 5.0f, 1.0f);

    const auto* entry = currentEntry();
    // The rename editor is transparent and sits where the name is drawn, so the name is skipped
    // while it is open.
    if (! renameEditor.isVisible())
    {
        g.setFont (getFont (11.5f, 700));
        g.setColour (juce::Colour (0xfff0f0f0));
        g.drawText (entry != nullptr ? entry->name : juce::String ("No preset"),
                    juce::Rectangle<int> (34, infoTop + 12, juce::jmax (0, iw - 68), 28), juce::Justification::centred, true);
    }

    {
        // Favourites are looked up by name, so entries that share a name also share their star.
        const bool favourite = entry != nullptr && store->favourites.contains (entry->name);
        paintStar (g, heartBox(), favourite, juce::Colour (favourite ? 0xffe2c24a : (heartHover ? 0xffd0d0d0 : 0xff8a8a8a)), 14.0f);
    }

    const bool userCurrent = currentIsUser();
    g.setFont (getFont (10.0f, 700, 0.08f));
    for (int i = 0; i < 3; ++i)
    {
        // The same rule as in boxButton(): SAVE works for any selection, DELETE and RENAME only
        // for a user preset.
        const bool enabled = i == 2 || userCurrent;
        const auto box = boxBounds (i);
        g.setColour (juce::Colour (! enabled ? 0xff2a2a2a : (i == hoveredBox ? 0xff4a4a4a : 0xff3a3a3a)));
        g.fillRoundedRectangle (box.toFloat(), 3.5f);
        g.setColour (juce::Colour (! enabled ? 0xff5a5a5a : (i == 0 && deleteArmed ? 0xffff7a6a : 0xffe8e8e8)));
        g.drawText (boxText (i), box, juce::Justification::centred, true);
    }

    // The viewport covers this area, but the list paints no rows when the result is empty, so text
    // drawn on the panel shows through.
    if (store->filtered.isEmpty())
    {
        g.setFont (getFont (12.0f, 400));
        g.setColour (juce::Colour (0xff7a7a7a));
        g.drawText (emptyListText(), juce::Rectangle<int> (10, infoTop + 82, iw - 20, ih - infoTop - 104), juce::Justification::centred, true);
    }

    g.setFont (getFont (9.5f, 500));
    g.setColour (juce::Colour (0xff6a6a6a));
    g.drawText (footerText(),
                juce::Rectangle<int> (0, ih - 20, iw - 14, 14), juce::Justification::centredRight, true);

    // Shares the footer line with the count; stopping 96 px short of the right edge keeps the two
    // apart.
    if (statusMessage.isNotEmpty())
    {
        g.setColour (juce::Colour (0xffff7a6a));
        g.drawText (statusMessage, juce::Rectangle<int> (14, ih - 20, iw - 110, 14), juce::Justification::centredLeft, true);
    }
}

//==============================================================================================
int PresetBrowser::ListComp::rowAt (int y) const
{
    const int row = y / browser.rowHeight();
    // The y >= 0 test is needed because integer division rounds towards zero: a small negative y
    // would otherwise count as row 0.
    return y >= 0 && row < browser.store->filtered.size() ? row : -1;
}

bool PresetBrowser::ListComp::inStar (juce::Point<int> p, int row) const
{
    // Must stay equal to the 20 by 20 star box in paint(), including the lower position in wide
    // mode.
    const int top = row * browser.rowHeight() + (browser.wide ? 15 : 3);
    return p.x >= getWidth() - 26 && p.x < getWidth() - 6 && p.y >= top && p.y < top + 20;
}

void PresetBrowser::ListComp::mouseMove (const juce::MouseEvent& e)
{
    const int row = rowAt (e.y);
    const int star = row >= 0 && inStar (e.getPosition(), row) ? row : -1;
    // Moves within the same row and star state cause no repaint.
    if (row != browser.listHoverRow || star != starHoverRow)
    {
        browser.listHoverRow = row;
        starHoverRow = star;
        repaint();
    }
}

void PresetBrowser::ListComp::mouseExit (const juce::MouseEvent&)
{
    browser.listHoverRow = -1;
    starHoverRow = -1;
    repaint();
}

void PresetBrowser::ListComp::mouseUp (const juce::MouseEvent& e)
{
    const int row = rowAt (e.y);
    if (row < 0)
        return;
    browser.statusMessage.clear();
    // Turns the visible row into an index into entries, which is what loadEntry() and the store
    // expect.
    const int entryIndex = browser.store->filtered[row];
    if (inStar (e.getPosition(), row))
    {
        browser.toggleFavouriteOf (browser.store->entries.getReference (entryIndex));
        // With only favourites listed, removing a star takes the entry out of the list, so it must
        // be filtered and laid out again.
        if (browser.store->favouritesOnly)
        {
            browser.store->refilter();
            browser.refresh();
        }
    }
    else
    {
        // Set before loading, because loadEntry() resets it to -1 when the load fails.
        browser.keyboardRow = row;
        browser.loadEntry (entryIndex);
    }
    repaint();
    browser.repaint();
}

void PresetBrowser::ListComp::paint (juce::Graphics& g)
{
    const int rh = browser.rowHeight();
    const auto& store = *browser.store;
    const int w = getWidth();
    const auto clip = g.getClipBounds();

    // Visits only rows that touch the clip. With 30 px rows and a clip from 300 to 600 it starts
    // at row 10 and stops after row 19.
    for (int i = juce::jmax (0, clip.getY() / rh); i < store.filtered.size() && i * rh < clip.getBottom(); ++i)
    {
        const int index = store.filtered[i];
        const auto& entry = store.entries.getReference (index);
        const int y = i * rh;
        const bool isCurrent = index == store.current;

        if (isCurrent || i == browser.listHoverRow || i == browser.keyboardRow)
        {
            g.setColour (juce::Colour (isCurrent ? 0xff3b3b3b : 0xff2b2b2b));
            g.fillRoundedRectangle (2.0f, (float) y + 1.5f, (float) w - 4.0f, (float) rh - 3.0f, 4.0f);
        }

        const bool favourite = store.favourites.contains (entry.name);
        paintStar (g, { w - 26, y + (browser.wide ? 15 : 3), 20, 20 }, favourite,
                   juce::Colour (favourite ? 0xffe2c24a : (i == starHoverRow ? 0xffb8b8b8 : 0xff4a4a4a)), 13.0f);

        g.setFont (getFont (11.5f, isCurrent ? 700 : 600));
        g.setColour (juce::Colour (isCurrent ? 0xfff4f4f4 : 0xffd8d8d8));
        if (! browser.wide)
            g.drawText (entry.name, juce::Rectangle<int> (12, y, w - 42, 26), juce::Justification::centredLeft, true);
        else
        {
            g.drawText (entry.name, juce::Rectangle<int> (12, y + 4, w - 42, 16), juce::Justification::centredLeft, true);
            g.setFont (getFont (10.8f, 500));
            g.setColour (juce::Colour (0xffb4b9bf));
            // At most two lines, squeezed to no less than 90 % of their width; a longer note is
            // cut short.
            g.drawFittedText (entry.note, juce::Rectangle<int> (12, y + 21, w - 42, 26), juce::Justification::topLeft, 2, 0.9f);
        }
    }
}

//==============================================================================================
void PresetBrowser::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const int chip = chipAt (p), tab = tabAt (p), box = boxAt (p);
    const bool wideHover = p.x >= getWidth() - 58 && p.x < getWidth() - 36 && p.y >= 7 && p.y < 28;
    const bool clearHover = anyTagFilter() && clearFiltersBox().contains (p);
    const bool heart = heartBox().contains (p);

    // All hover states are compared together, so one repaint covers a move from one control to
    // another, and a move within a control costs none.
    if (chip != hoveredChip || tab != hoveredTab || box != hoveredBox || wideHover != wideToggleHover
        || clearHover != clearBoxHover || heart != heartHover)
    {
        hoveredChip = chip;
        hoveredTab = tab;
        hoveredBox = box;
        wideToggleHover = wideHover;
        clearBoxHover = clearHover;
        heartHover = heart;
        repaint();
    }
}

void PresetBrowser::mouseExit (const juce::MouseEvent&)
{
    hoveredChip = hoveredTab = hoveredBox = -1;
    wideToggleHover = clearBoxHover = heartHover = false;
    repaint();
}

void PresetBrowser::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // A press in the title strip starts a window drag unless it is on one of the two buttons
    // there. The on-screen limits are set at each press because toggleWideMode() changes the
    // width.
    if (p.y <= 35 && ! closeBox().contains (p) && ! wideToggleBox().contains (p))
    {
        // The whole window stays on screen while it is dragged.
        constrainer.setMinimumOnscreenAmounts (getHeight(), getWidth(), getHeight(), getWidth());
        dragger.startDraggingComponent (this, e);
        dragging = true;
    }
}

void PresetBrowser::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        dragger.dragComponent (this, e, &constrainer);
}

void PresetBrowser::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    statusMessage.clear();

    // Tested first, so releasing a drag never counts as a click, wherever the pointer ends up.
    // After this the first matching region handles the click and returns.
    if (dragging)
    {
        dragging = false;
        return;
    }
    if (closeBox().contains (p))
    {
        if (onClose)
            onClose();
        return;
    }
    if (wideToggleBox().contains (p))
    {
        toggleWideMode();
        return;
    }
    if (favouritesSwitch().contains (p))
    {
        store->favouritesOnly = ! store->favouritesOnly;
        store->refilter();
        keyboardRow = -1;
        refresh();
        return;
    }
    if (anyTagFilter() && clearFiltersBox().contains (p))
    {
        store->circuitFilter = store->instrumentFilter = store->goalFilter = -1;
        store->userOnly = false;
        store->refilter();
        keyboardRow = -1;
        refresh();
        return;
    }
    if (const int tab = tabAt (p); tab >= 0)
    {
        // Switching tabs changes only which chips are offered; the filters stay, so no refilter is
        // needed.
        currentTab = tab;
        refresh();
        return;
    }
    if (const int chipIndex = chipAt (p); chipIndex >= 0)
    {
        // A copy, since refresh() rebuilds chips and would leave a reference dangling.
        const auto chip = chips[(size_t) chipIndex];
        // Clicking the chip in force switches its filter off: with instrumentFilter at 2, code 2
        // sets it to -1 and code 4 sets it to 4. Each filter thus holds at most one value.
        if (chip.kind == 1)
            store->instrumentFilter = store->instrumentFilter == chip.code ? -1 : chip.code;
        else if (chip.kind == 2)
            store->goalFilter = store->goalFilter == chip.code ? -1 : chip.code;
        else if (chip.code == -2)
        {
            // User and circuit exclude each other: choosing either clears the other, here and in
            // the branch below.
            store->userOnly = ! store->userOnly;
            store->circuitFilter = -1;
        }
        else
        {
            store->circuitFilter = store->circuitFilter == chip.code ? -1 : chip.code;
            store->userOnly = false;
        }
        store->refilter();
        keyboardRow = -1;
        refresh();
        return;
    }
    if (heartBox().contains (p))
    {
        if (const auto* entry = currentEntry())
        {
            toggleFavouriteOf (*entry);
            if (store->favouritesOnly)
            {
                store->refilter();
                refresh();
            }
            repaint();
        }
        return;
    }
    if (const int box = boxAt (p); box >= 0)
    {
        boxButton (box);
        return;
    }
    // Reached only by a click that hit no control. The timer may still be running; pollDisarm()
    // stops it on its next call.
    if (deleteArmed)
    {
        deleteArmed = false;
        repaint();
    }
}

void PresetBrowser::boxButton (int index)
{
    // Handled before the user-preset check, because saving is open to any selection. The saving
    // itself is left to the onSave callback.
    if (index == 2)
    {
        if (onSave)
            onSave();
        return;
    }
    if (! currentIsUser())
        return;

    if (index == 1)
    {
        // The index is kept for the commit, so a change of store->current while typing doesn't
        // redirect the rename.
        renamingIndex = store->current;
        renameEditor.setText (store->entries.getReference (renamingIndex).name, false);
        renameEditor.setVisible (true);
        placeRenameEditor();
        if (renameEditor.isShowing())
            renameEditor.grabKeyboardFocus();
        repaint();
    }
    else if (index == 0)
    {
        // Deleting takes two clicks: the first arms and starts the timer, the second deletes if
        // pollDisarm() hasn't disarmed it in the meantime.
        if (! deleteArmed)
        {
            deleteArmed = true;
            armedAt = clock();
            startTimer (100);
            repaint();
        }
        else
        {
            deleteArmed = false;
            stopTimer();
            store->deleteUserPreset (store->current);
            // Rows shift after a deletion, so the old keyboard row could point at another preset.
            keyboardRow = -1;
            refresh();
        }
    }
}

void PresetBrowser::pollDisarm()
{
    if (! deleteArmed)
    {
        stopTimer();
        return;
    }
    // Checked against the clock and not by counting ticks, so a late timer tick doesn't stretch
    // the delay further than that tick.
    if (clock() - armedAt >= disarmDelayMs)
    {
        deleteArmed = false;
        stopTimer();
        repaint();
    }
}

void PresetBrowser::finishRename (bool commit)
{
    // This guard makes each rename finish once. Hiding the editor can trigger
    // textEditorFocusLost(), which asks for a commit; without the guard, Escape would end up
    // saving the text it meant to discard.
    if (! renameEditor.isVisible())
        return;
    const auto text = renameEditor.getText().trim();
    // Hidden first, so the focus loss this causes does not commit a second time.
    renameEditor.setVisible (false);
    if (commit && renamingIndex >= 0)
        store->renameUserPreset (renamingIndex, text);
    renamingIndex = -1;
    refresh();
    if (isShowing())
        grabKeyboardFocus();
}

void PresetBrowser::loadEntry (int entryIndex)
{
    // After a failed load the list is read again, which may change indices, so the keyboard row is
    // dropped. On success nothing is redrawn here; the callers repaint.
    if (! store->loadPreset (entryIndex))
    {
        store->rescan();
        keyboardRow = -1;
        statusMessage = "Preset not loaded";
        refresh();
    }
}

void PresetBrowser::toggleFavouriteOf (const PresetEntry& entry)
{
    if (! store->toggleFavourite (entry))
        statusMessage = "Favourite not saved";
    repaint();
}

//==============================================================================================
void PresetBrowser::textEditorTextChanged (juce::TextEditor& editor)
{
    // Both editors report here, but only the search filters while typing. The chips don't depend
    // on the search text, so resizing the list is enough and a full refresh() isn't needed.
    if (&editor != &searchEditor)
        return;
    store->searchText = searchEditor.getText().trim();
    store->refilter();
    keyboardRow = -1;
    updateListSize();
    repaint();
}

void PresetBrowser::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &renameEditor)
        finishRename (true);
}

void PresetBrowser::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &renameEditor)
        finishRename (false);
}

void PresetBrowser::textEditorFocusLost (juce::TextEditor& editor)
{
    // Clicking elsewhere therefore keeps the typed name; only Escape discards it.
    if (&editor == &renameEditor)
        finishRename (true);
}

bool PresetBrowser::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Returning false passes the key on, so shortcuts with Shift, Ctrl or Alt still reach the
    // parent components.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        // Escape undoes one step at a time: it cancels an open rename first and closes the browser
        // only when none is open.
        if (renameEditor.isVisible())
            finishRename (false);
        else if (onClose)
            onClose();
        return true;
    }

    const int count = store->filtered.size();
    if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey))
    {
        // The key is still consumed, and the clamp below never sees an upper limit of -1.
        if (count == 0)
            return true;
        // The first arrow press starts from the loaded preset: if it is at row 4, Down goes to 5.
        // If it is filtered out, the start is row 0. Moving only highlights; Return loads.
        if (keyboardRow < 0)
            keyboardRow = juce::jmax (0, store->filtered.indexOf (store->current));
        keyboardRow = juce::jlimit (0, count - 1, keyboardRow + (key.isKeyCode (juce::KeyPress::upKey) ? -1 : 1));
        list.repaint();
        scrollRowIntoView (keyboardRow);
        return true;
    }

    // The range test rejects both -1 and a row beyond the current result; Return is then passed on
    // unhandled.
    if (key.isKeyCode (juce::KeyPress::returnKey) && juce::isPositiveAndBelow (keyboardRow, count))
    {
        statusMessage.clear();
        loadEntry (store->filtered[keyboardRow]);
        list.repaint();
        repaint();
        return true;
    }
    return false;
}

void PresetBrowser::toggleWideMode()
{
    // Flipped before setSize(), which calls resized() at once, so the layout done there already
    // sees the new mode.
    wide = ! wide;
    setSize (wide ? wideWidth : normalWidth, getHeight());

    if (auto* parent = getParentComponent())
    {
        // Widening can push the right edge out of the parent. In a parent 1000 wide, a 500 px
        // panel at x = 600 moves to 496, leaving a 4 px margin. The lower limit of 0 keeps the
        // left edge visible if the parent is too narrow.
        if (getRight() > parent->getWidth() - 4)
            setTopLeftPosition (juce::jmax (0, parent->getWidth() - getWidth() - 4), getY());
    }
    else if (isOnDesktop())
    {
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        {
            // userArea leaves out the taskbar or dock. The left limit is the area's own x and not
            // 0, since a second display can start elsewhere.
            const auto area = display->userArea;
            if (getScreenBounds().getRight() > area.getRight())
                setTopLeftPosition (juce::jmax (area.getX(), area.getRight() - getWidth()), getY());
        }
    }
    refresh();
}
} // namespace brovane
