// The preset browser: its layout, chips and filters, the info box's boxes, keys, wide mode and
// placement on the screen, and the editor's hooks (opening the browser, the save dialog).
// Desktop windows need the virtual display the test runner provides.
#include "PresetTestSupport.h"

#include "editor/TarnelCompressorEditor.h"
#include "presets/PresetBrowser.h"

using presettest::StoreFixture;
using presettest::utf8;

namespace
{
// Builds an event at a point in the component's own coordinates. The press position and time equal
// the current ones and the dragged flag is false, so it reads as a single click that has not
// moved.
juce::MouseEvent eventAt (juce::Component& c, juce::Point<int> p)
{
    const auto now = juce::Time::getCurrentTime();
    // A left-button event, as the framework delivers a press, a drag and a release.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(),
                             juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p.toFloat(),
                             now, 1, false);
}

// Delivers the release alone, straight to the component, so it needs no window and does no hit
// testing. It works because the browser and its list act on mouseUp; a test that cares about the
// press calls mouseDown itself.
void click (juce::Component& c, juce::Point<int> p)
{
    c.mouseUp (eventAt (c, p));
}

// Runs the message loop for a while so that posted work arrives: text change callbacks, the end of
// modal states and window manager events.
void pump (int ms = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

bool haveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace

// A browser on the fixture's store, laid out at its narrow size and filled, with the two callbacks
// replaced by counters. Since onClose merely counts here, a test can go on using the browser after
// closing it.
struct BrowserFixture : public StoreFixture
{
    // The store belongs to the base class, so it is built before the browser that points to it and
    // destroyed after it.
    brovane::PresetBrowser browser { &store };
    int closes = 0, saves = 0;

    BrowserFixture()
    {
        browser.onClose = [this] { ++closes; };
        browser.onSave = [this] { ++saves; };
        browser.setSize (300, 728);
        browser.refresh();
    }

    // Searches the chips as now laid out and returns -1 for one that is on another tab. Clicks
    // reorder the chips, so look an index up again instead of keeping it.
    int chipNamed (const juce::String& text) const
    {
        for (size_t i = 0; i < browser.chips.size(); ++i)
            if (browser.chips[i].text == text)
                return (int) i;
        return -1;
    }

    void clickChip (const juce::String& text)
    {
        // A failed ASSERT here returns from this helper, not from the test that called it.
        const int i = chipNamed (text);
        ASSERT_GE (i, 0) << text;
        click (browser, browser.chips[(size_t) i].bounds.getCentre());
    }

    void clickTab (int tab)
    {
        // Three equal tabs lie between margins of 12. At width 300 each is (300 - 24) / 3 = 92
        // wide, so tab 2 is clicked at x = 12 + 184 + 46 = 242, and at y = 88 + 30 = 118.
        const int j = (browser.getWidth() - 24) / 3;
        click (browser, { 12 + tab * j + j / 2, browser.tagsTop + 30 });
    }
};

using PresetBrowserLayout = BrowserFixture;

TEST_F (PresetBrowserLayout, ThreeRowsOfGoalChipsPlaceTheInfoBoxAndList)
{
    EXPECT_EQ (browser.tagsTop, 88);
    // The boxes and the list hang below this value: 230 + 44 = 274 and 230 + 82 = 312. A different
    // number of chip rows moves them together.
    EXPECT_EQ (browser.infoTop, 230);
    EXPECT_EQ (browser.boxBounds (0).getY(), 274);
    EXPECT_EQ (browser.viewport.getY(), 312);
    // 394 high from 312 ends at 706, which leaves 22 pixels at the bottom of the 728.
    EXPECT_EQ (browser.viewport.getHeight(), 728 - 230 - 104);
    // Chips 88 wide fit three times into the 276 between the margins, so seven of them take three
    // rows.
    EXPECT_EQ (browser.chips.size(), 7u);
    EXPECT_EQ (browser.chips[0].bounds, juce::Rectangle<int> (12, 142, 88, 24));
    EXPECT_EQ (browser.list.getHeight(), 136 * 26);
    EXPECT_EQ (browser.footerText(), "136 OF 136");
    EXPECT_TRUE (browser.emptyListText().isEmpty());

    // The info box (infoTop + 8, 66 high) spans 238 to 304, painted as the fixed grey.
    juce::Image image (juce::Image::ARGB, 300, 728, true);
    juce::Graphics g (image);
    browser.paint (g);
    EXPECT_EQ (image.getPixelAt (150, 240).getARGB(), 0xff272727u);
    // 306 lies in the gap between the box's end at 304 and the list's start at 312, so it shows
    // the background.
    EXPECT_EQ (image.getPixelAt (150, 306).getARGB(), 0xff1f1f1fu);

    browser.searchEditor.setText ("nothing is called this");
    // The text editor posts its change message, so the store has the new text after the loop has
    // run and not before.
    pump();
    EXPECT_EQ (store.searchText, "nothing is called this");
    EXPECT_EQ (browser.footerText(), "0 OF 136");
    EXPECT_EQ (browser.emptyListText(), "No presets match.");
}

TEST_F (PresetBrowserLayout, ChipsSwitchReplaceAndMoveToTheTop)
{
    clickChip ("Glue");
    // Goal filters are held as one index, -1 for none, so choosing another goal replaces the last
    // one and a second click on the active chip clears it.
    EXPECT_EQ (store.goalFilter, 2);
    // The active chip leads the top block and leaves its tab.
    EXPECT_EQ (browser.chips[0].text, "Glue");
    EXPECT_EQ (browser.chips[0].bounds.getY(), 142);
    // One chip row of 30 and a gap of 6 separate the active block from the tab's own chips.
    EXPECT_EQ (browser.chips[1].bounds.getY(), 142 + 30 + 6);
    int glue = 0;
    for (const auto& c : browser.chips)
        glue += c.text == "Glue" ? 1 : 0;
    // The chip has moved to the top block and is not shown twice.
    EXPECT_EQ (glue, 1);

    clickChip ("Utility");
    EXPECT_EQ (store.goalFilter, 6);
    clickChip ("Utility");
    EXPECT_EQ (store.goalFilter, -1);
    EXPECT_EQ (store.filtered.size(), 136);

    // "User" and a circuit exclude each other.
    clickTab (2);
    EXPECT_EQ (browser.currentTab, 2);
    clickChip ("KV-76");
    EXPECT_EQ (store.circuitFilter, 3);
    clickChip ("User");
    EXPECT_TRUE (store.userOnly);
    EXPECT_EQ (store.circuitFilter, -1);
    clickChip ("KV-2A");
    EXPECT_EQ (store.circuitFilter, 5);
    EXPECT_FALSE (store.userOnly);

    // The clear box keeps favourites-only and the search.
    clickTab (1);
    clickChip ("Drums");
    click (browser, browser.favouritesSwitch().getCentre());
    EXPECT_TRUE (store.favouritesOnly);
    browser.searchEditor.setText ("kick");
    // Delivers the search text before the clear box is clicked; otherwise the check below would
    // not show that clearing left it alone.
    pump();
    click (browser, browser.clearFiltersBox().getCentre());
    // The circuit was still set from the KV-2A click, so one click on the clear box had filters
    // from two tabs to reset.
    EXPECT_EQ (store.circuitFilter, -1);
    EXPECT_EQ (store.instrumentFilter, -1);
    EXPECT_FALSE (store.userOnly);
    EXPECT_TRUE (store.favouritesOnly);
    EXPECT_EQ (store.searchText, "kick");

    // Without a tag filter the clear box is not there: a click on its place does nothing.
    click (browser, browser.clearFiltersBox().getCentre());
    EXPECT_TRUE (store.favouritesOnly);
    EXPECT_EQ (store.goalFilter, -1);
}

TEST_F (PresetBrowserLayout, DeleteArmsAndDisarmsByTheClock)
{
    juce::uint32 now = 1000;
    // A settable clock lets the test step through the time limit without waiting.
    browser.clock = [&] { return now; };
    ASSERT_TRUE (store.saveUserPreset ("Mine"));
    browser.refresh();

    // Factory entries cannot be deleted or renamed.
    store.loadPreset (indexOf ("Kick"));
    // Box 0 deletes, box 1 renames and box 2 saves.
    browser.boxButton (0);
    EXPECT_FALSE (browser.deleteArmed);
    store.loadPreset (indexOf ("Mine"));

    browser.boxButton (0);
    EXPECT_TRUE (browser.deleteArmed);
    EXPECT_EQ (browser.boxText (0), "CONFIRM");
    // Armed at 1000, the button is still armed at 3999 and lets go at 4000: the limit is 3000 ms,
    // and reaching it is enough.
    now += 2999;
    browser.pollDisarm();
    EXPECT_TRUE (browser.deleteArmed);
    now += 1;
    browser.pollDisarm();
    EXPECT_FALSE (browser.deleteArmed);
    EXPECT_EQ (browser.boxText (0), "DELETE");

    // A click elsewhere disarms too.
    browser.boxButton (0);
    // A point below the list, which ends at 706, so the click hits no row.
    click (browser, { 150, 720 });
    EXPECT_FALSE (browser.deleteArmed);

    browser.boxButton (0);
    // The first press armed the button and this one deletes. The entry and its file both go, and
    // no preset is current afterwards.
    browser.boxButton (0);
    EXPECT_FALSE (browser.deleteArmed);
    EXPECT_EQ (indexOf ("Mine"), -1);
    EXPECT_EQ (store.current, -1);
    EXPECT_FALSE (folder().getChildFile ("Mine.json").exists());

    // SAVE asks the editor.
    click (browser, browser.boxBounds (2).getCentre());
    EXPECT_EQ (saves, 1);
}

TEST_F (PresetBrowserLayout, EscapeCancelsARenameThenCloses)
{
    ASSERT_TRUE (store.saveUserPreset ("Mine"));
    browser.refresh();
    browser.boxButton (1);
    ASSERT_TRUE (browser.renameEditor.isVisible());
    EXPECT_EQ (browser.renameEditor.getText(), "Mine");
    browser.renameEditor.setText ("Not taken");
    // Escape ends the rename first and keeps the old name; closing the browser takes a second
    // press.
    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (browser.renameEditor.isVisible());
    EXPECT_EQ (closes, 0);
    EXPECT_GE (indexOf ("Mine"), 0);
    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);

    // Return in the rename field commits once.
    browser.boxButton (1);
    browser.renameEditor.setText ("Yours");
    browser.textEditorReturnKeyPressed (browser.renameEditor);
    // Stands for the focus loss that can follow Return. The rename is already finished, so it must
    // not commit again.
    browser.textEditorFocusLost (browser.renameEditor);
    EXPECT_EQ (indexOf ("Mine"), -1);
    // The current index still leads to the renamed entry, even though the name changed.
    EXPECT_EQ (store.entries[store.current].name, "Yours");
    EXPECT_EQ (browser.renamingIndex, -1);
}

TEST_F (PresetBrowserLayout, ArrowKeysStartFromTheCurrentEntry)
{
    // filtered maps list rows to entry indices. loadPreset and store.current use entry indices,
    // while keyboardRow is a row in the list.
    store.loadPreset (store.filtered[4]);
    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (browser.keyboardRow, 5);
    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (browser.keyboardRow, 3);
    // The arrows just move the row; Return is what loads it. From row 4, one down and two up give
    // row 3.
    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (store.current, store.filtered[3]);

    // With no current entry listed the rows start at the top.
    browser.keyboardRow = -1;
    store.current = -1;
    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    // With nothing to start from, the position counts as row 0, so the first Down lands on row 1.
    EXPECT_EQ (browser.keyboardRow, 1);
    // Keys the browser does not use return false, and so does an arrow with a modifier, which lets
    // the framework offer them elsewhere.
    EXPECT_FALSE (browser.keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (browser.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
}

TEST_F (PresetBrowserLayout, ListClicksLoadAndStarAndAVanishedFileIsReported)
{
    store.favouritesOnly = false;
    // Rows are 26 high, so y = 62 falls in row 2.
    click (browser.list, { 50, 2 * 26 + 10 });
    EXPECT_EQ (store.current, store.filtered[2]);
    EXPECT_EQ (browser.keyboardRow, 2);

    // Near the right edge a click hits the star: it marks row 3 as a favourite and leaves row 2
    // loaded.
    click (browser.list, { browser.list.getWidth() - 16, 3 * 26 + 10 });
    EXPECT_TRUE (store.favourites.contains (store.entries[store.filtered[3]].name));
    EXPECT_EQ (store.current, store.filtered[2]);

    ASSERT_TRUE (store.saveUserPreset ("Short Lived"));
    store.searchText = "Short Lived";
    // The search text is set directly on the store, so the filter and the browser have to be
    // updated by hand.
    store.refilter();
    browser.refresh();
    ASSERT_EQ (store.filtered.size(), 1);
    store.loadPreset (indexOf ("Kick"));
    // The file goes without the store knowing, so its entry stays listed until the click tries to
    // load it.
    folder().getChildFile ("Short Lived.json").deleteFile();
    click (browser.list, { 50, 10 });
    EXPECT_EQ (browser.statusMessage, "Preset not loaded");
    EXPECT_EQ (store.current, indexOf ("Kick"));
    EXPECT_EQ (indexOf ("Short Lived"), -1); // rescanned
    // The rescan dropped the saved preset, which brings the total back to 136, and the search
    // still hides the rest.
    EXPECT_EQ (browser.footerText(), "0 OF 136");
}

TEST_F (PresetBrowserLayout, TheHeaderDragsButItsBoxesDoNot)
{
    // The press starts the drag and the release ends it, without counting as a click on anything.
    browser.mouseDown (eventAt (browser, { 100, 20 }));
    EXPECT_TRUE (browser.dragging);
    click (browser, { 100, 20 });
    EXPECT_FALSE (browser.dragging);
    EXPECT_EQ (closes, 0);

    // A press on a box must not start a drag; the box acts on the release that follows.
    browser.mouseDown (eventAt (browser, browser.closeBox().getCentre()));
    EXPECT_FALSE (browser.dragging);
    click (browser, browser.closeBox().getCentre());
    EXPECT_EQ (closes, 1);

    browser.mouseDown (eventAt (browser, browser.wideToggleBox().getCentre()));
    EXPECT_FALSE (browser.dragging);
    click (browser, browser.wideToggleBox().getCentre());
    EXPECT_TRUE (browser.wide);
}

TEST_F (PresetBrowserLayout, WideModeWidensAndStaysInsideItsParent)
{
    browser.toggleWideMode();
    EXPECT_EQ (browser.getWidth(), 364);
    EXPECT_EQ (browser.rowHeight(), 50);
    EXPECT_EQ (browser.list.getHeight(), 136 * 50);
    browser.toggleWideMode();
    EXPECT_EQ (browser.getWidth(), 300);

    juce::Component parent;
    parent.setSize (600, 800);
    parent.addAndMakeVisible (browser);
    browser.setTopLeftPosition (290, 10);
    browser.toggleWideMode();
    // At x = 290 the narrow browser ends at 590 and fits in 600. Widened it would end at 654, so
    // it moves left to 232, keeping 4 pixels free.
    EXPECT_EQ (browser.getX(), 600 - 364 - 4);
    // The browser belongs to the fixture and outlives this local parent, so it is taken out first.
    parent.removeChildComponent (&browser);
}

TEST_F (PresetBrowserLayout, WideModeOnTheDesktopKeepsInsideTheScreen)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    browser.addToDesktop (0);
    browser.setTopLeftPosition (area.getRight() - 300, area.getY());
    browser.setVisible (true);
    pump (100); // let the window manager take the window before it changes
    browser.toggleWideMode();
    // On the desktop there is no 4 pixel margin: the window grows 64 pixels to the left and its
    // right edge stays on the edge of the user area.
    EXPECT_EQ (browser.getScreenBounds().getRight(), area.getRight());
    EXPECT_EQ (browser.getWidth(), 364);
    browser.setVisible (false);
    pump (100);
    browser.removeFromDesktop();
}

//==============================================================================================
using EditorPresetHooks = StoreFixture;

TEST_F (EditorPresetHooks, TheBrowserOpensLeftOfAnEditorAtTheRightEdge)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    // The caller owns the editor that createEditor returns, so the unique_ptr takes it over.
    std::unique_ptr<TarnelCompressorEditor> editor (dynamic_cast<TarnelCompressorEditor*> (processor.createEditor()));
    ASSERT_NE (editor, nullptr);
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    editor->addToDesktop (0);
    // Flush with the right edge, so there is no room for the browser on that side.
    editor->setTopLeftPosition (area.getRight() - editor->getWidth(), area.getY() + 40);
    editor->setVisible (true);
    pump (100);

    // The placement is checked as requested, before the window manager adds its frame.
    auto editorBounds = editor->getScreenBounds();
    editor->togglePresetBrowser();
    // This pointer is used through the later toggles, which relies on closing the browser hiding
    // it and not destroying it.
    auto* browser = editor->presetBrowser.get();
    ASSERT_NE (browser, nullptr);
    EXPECT_TRUE (browser->isVisible());
    EXPECT_TRUE (browser->isOnDesktop());
    EXPECT_TRUE (editor->presetStore->loaded);
    auto b = browser->getBounds();
    EXPECT_EQ (b.getRight(), editorBounds.getX() - 8);
    EXPECT_EQ (b.getWidth(), 300);
    // Taller than the screen: it starts at the top of the user area.
    EXPECT_EQ (b.getY(), juce::jmax (area.getY(), juce::jmin (editorBounds.getY(), area.getBottom() - 728)));
    pump (100);

    // With room on the right it goes there.
    editor->togglePresetBrowser();
    EXPECT_FALSE (browser->isVisible());
    editor->setTopLeftPosition (area.getX(), area.getY());
    pump (100);
    // Read again after the move and the pump, since the browser is placed from the editor's actual
    // bounds.
    editorBounds = editor->getScreenBounds();
    editor->togglePresetBrowser();
    EXPECT_EQ (browser->getBounds().getX(), editorBounds.getRight() + 8);
    pump (100);
    browser->onClose();
    EXPECT_FALSE (browser->isVisible());
    editor->setVisible (false);
    pump (100);
    editor->removeFromDesktop();
}

TEST_F (EditorPresetHooks, TheSaveDialogSavesANameAndReportsAFailure)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    std::unique_ptr<TarnelCompressorEditor> editor (dynamic_cast<TarnelCompressorEditor*> (processor.createEditor()));
    auto& presetsOfEditor = *editor->presetStore;

    editor->showSavePresetDialog();
    ASSERT_NE (editor->saveDialog, nullptr);
    EXPECT_EQ (editor->saveDialog->getName(), "Save preset");
    EXPECT_EQ (editor->saveDialog->getTextEditorContents ("nm"), "My preset");

    // An empty name saves nothing and says nothing.
    editor->saveDialog->getTextEditor ("nm")->setText ("   ");
    // 1 is the result for Save and 0 for Cancel. Calling the handler directly skips the modal
    // callback, so the checks below also show that it removes the dialog and leaves nothing modal.
    editor->savePresetDialogFinished (1);
    EXPECT_EQ (editor->saveDialog, nullptr);
    EXPECT_FALSE (folder().exists());
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // The factory entry's name is offered; Save writes it.
    presetsOfEditor.loadPreset (indexOf ("Kick"));
    editor->showSavePresetDialog();
    EXPECT_EQ (editor->saveDialog->getTextEditorContents ("nm"), "Kick");
    editor->saveDialog->getTextEditor ("nm")->setText ("From Dialog");
    // This time the result travels through the modal manager, which calls back later; the dialog
    // is gone once the loop has run.
    editor->saveDialog->exitModalState (1);
    pump();
    EXPECT_EQ (editor->saveDialog, nullptr);
    EXPECT_TRUE (folder().getChildFile ("From Dialog.json").existsAsFile());

    // Cancel writes nothing.
    editor->showSavePresetDialog();
    editor->saveDialog->getTextEditor ("nm")->setText ("Cancelled");
    editor->saveDialog->exitModalState (0);
    pump();
    EXPECT_FALSE (folder().getChildFile ("Cancelled.json").exists());

    // A folder that cannot be created: the "Preset not saved" alert.
    home.folder.getChildFile ("Documents").deleteRecursively();
    home.folder.getChildFile ("Documents").replaceWithText ("a file, not a folder");
    editor->showSavePresetDialog();
    editor->saveDialog->getTextEditor ("nm")->setText ("Nowhere");
    editor->savePresetDialogFinished (1);
    auto* modal = juce::ModalComponentManager::getInstance();
    // The save dialog has already gone, so the alert is the one modal component left.
    ASSERT_EQ (modal->getNumModalComponents(), 1);
    auto* alert = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (0));
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Preset not saved");
    // Dismisses the alert and lets the loop remove it, so no modal window carries over into the
    // next test.
    alert->exitModalState (0);
    pump();
}
