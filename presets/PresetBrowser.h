#pragma once

// The floating preset browser beside the editor: search, tag chips (goal, instrument,
// circuit, user), favourites, the info box with DELETE / RENAME / SAVE, and the list of the
// store's filtered entries. It paints itself with the drawing kit's fonts.

#include "presets/PresetStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

struct PresetChip
{
    juce::String text;
    int kind = 0; // 0 circuit or "User", 1 instrument, 2 goal
    int code = 0; // circuit index, instrument code or goal bit; -2 for "User"
    juce::Rectangle<int> bounds;
};

namespace brovane
{
class PresetBrowser : public juce::Component,
                      public juce::TextEditor::Listener,
                      private juce::Timer
{
public:
    explicit PresetBrowser (PresetStore* storeToShow);
    ~PresetBrowser() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    // Chips, list position and size from the store; repaints.
    void refresh();
    void rebuildChips();
    void updateListSize();
    void scrollRowIntoView (int row);
    void toggleWideMode();
    // 0 DELETE, 1 RENAME, 2 SAVE.
    void boxButton (int index);
    void finishRename (bool commit);
    // Disarms DELETE once 3000 ms have passed since it was armed (by the clock below).
    void pollDisarm();

    // "9 OF 136": listed entries of all entries.
    juce::String footerText() const;
    // "No presets match." while nothing is listed, else empty.
    juce::String emptyListText() const;
    // Text of box 0..2 as painted.
    juce::String boxText (int index) const;

    int rowHeight() const noexcept { return wide ? 50 : 26; }
    static constexpr int normalWidth = 300, wideWidth = 364, browserHeight = 728;
    static constexpr juce::uint32 disarmDelayMs = 3000;

    class ListComp : public juce::Component
    {
    public:
        explicit ListComp (PresetBrowser& owner)
            : browser (owner) {}
        ~ListComp() override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        int rowAt (int y) const;
        bool inStar (juce::Point<int> p, int row) const;

        PresetBrowser& browser;
        int starHoverRow = -1;
    };

    //==========================================================================================
    std::function<void()> onClose, onSave;
    // Millisecond clock for the DELETE disarm; tests replace it.
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };

    juce::Colour panelColour { 0xff1f1f1f }, headerColour { 0xff262626 }, searchColour { 0xff151515 },
        chipColour { 0xff2d2d2d }, infoColour { 0xff272727 };
    int tagsTop = 0;
    int infoTop = 0;
    int currentTab = 0; // 0 TYPE, 1 INSTRUMENT, 2 CIRCUIT
    std::vector<PresetChip> chips;
    int hoveredChip = -1, hoveredTab = -1, hoveredBox = -1;
    int listHoverRow = -1;
    int keyboardRow = -1;
    bool wide = false;
    bool wideToggleHover = false, clearBoxHover = false, heartHover = false;
    bool deleteArmed = false;
    juce::uint32 armedAt = 0;
    int renamingIndex = -1;
    // A short failure notice in the footer ("Preset not loaded", "Favourite not saved").
    juce::String statusMessage;
    PresetStore* store;
    juce::TextEditor searchEditor, renameEditor;
    juce::Viewport viewport;
    ListComp list { *this };
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    bool dragging = false;

    // Regions, in browser coordinates.
    juce::Rectangle<int> closeBox() const { return { getWidth() - 32, 7, 22, 21 }; }
    juce::Rectangle<int> wideToggleBox() const { return { getWidth() - 58, 7, 22, 21 }; }
    juce::Rectangle<int> favouritesSwitch() const { return { getWidth() - 74, tagsTop - 7, 98, 30 }; }
    juce::Rectangle<int> clearFiltersBox() const;
    juce::Rectangle<int> heartBox() const { return { getWidth() - 40, infoTop + 14, 22, 24 }; }
    juce::Rectangle<int> boxBounds (int index) const;
    int tabAt (juce::Point<int> p) const;
    int boxAt (juce::Point<int> p) const;
    int chipAt (juce::Point<int> p) const;
    bool anyTagFilter() const;
    bool chipIsActive (const PresetChip& chip) const;
    const PresetEntry* currentEntry() const;
    bool currentIsUser() const;

    // Loads an entry; a failed load rescans and shows a notice.
    void loadEntry (int entryIndex);
    void toggleFavouriteOf (const PresetEntry& entry);

private:
    void timerCallback() override { pollDisarm(); }
    void placeRenameEditor();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
} // namespace brovane
