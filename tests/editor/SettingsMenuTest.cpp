// The settings menu: its items, what each choice does to the switches and the state tree,
// the update item by the checker's state, the manual, and results after the menu's owner is
// gone. The switches travel in the processor's saved state.
#include "editor/SettingsMenu.h"

#include "processor/TarnelCompressorProcessor.h"
#include "skin/SystemMenuLookAndFeel.h"
#include "support/TestDisplay.h"

#include <gtest/gtest.h>

using tnl::upd::UpdateState;

namespace
{
// Stands in for everything the menu reaches outside itself: queries answer from plain fields,
// actions only count or record. The lambdas made by hooks() capture this, so a rig must stay in
// place and outlive every use of those hooks; the tests therefore declare it before the menu.
struct MenuRig
{
    // A juce::ValueTree is a handle on shared data, so what a menu writes can be read here, and a
    // second menu on the same tree sees it. It starts with no properties, which some tests rely
    // on.
    juce::ValueTree state { "PARAMETERS" };
    UpdateState checkerState = UpdateState::Idle;
    juce::String latest = "1.0.114";
    int downloads = 0, checks = 0, forcedChecks = 0, refreshes = 0, hides = 0, opens = 0;
    bool browserWorks = true;
    juce::String site = "https://example.org";
    juce::String openedUrl; // the address as text: copying a juce::URL with no post data trips UBSan inside JUCE 7
    juce::StringArray messages;

    SettingsMenu::Hooks hooks()
    {
        SettingsMenu::Hooks h;
        // The field is read when the hook runs, not when it is made, so a test can change the
        // state or the version after building the menu.
        h.updateState = [this] { return checkerState; };
        h.latestVersion = [this] { return latest; };
        h.startDownload = [this] { ++downloads; };
        // Counts a forced check in both counters, so equal totals mean that every check was
        // forced.
        h.requestCheck = [this] (bool force) { ++checks; forcedChecks += force ? 1 : 0; };
        // The attempt is counted and its address kept before the answer is given, so a failed
        // opening still raises opens.
        h.openBrowser = [this] (const juce::URL& url) { ++opens; openedUrl = url.toString (false); return browserWorks; };
        h.showMessage = [this] (const juce::String& m) { messages.add (m); };
        h.refreshPresetDisplay = [this] { ++refreshes; };
        h.hideHelpCard = [this] { ++hides; };
        h.manualSite = [this] { return site; };
        return h;
    }
};

// Copies of the fields the tests compare. They stay valid after the menu is gone, which matters
// because itemsOf is mostly handed a temporary from buildMenu().
struct Item
{
    int id;
    juce::String text;
    bool enabled, ticked, separator;
};

std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    // next() has to run before the first getItem(). Separators are visited like other entries and
    // take up an index.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.isSeparator });
    }
    return items;
}
} // namespace

TEST (SettingsMenu, ItemsInOrder)
{
    MenuRig rig;
    SettingsMenu menu (rig.state, rig.hooks());
    const auto items = itemsOf (menu.buildMenu());
    // Four choices and one separator make five entries, so the update item sits at index 4
    // although its id is 6.
    ASSERT_EQ (items.size(), 5u);
    EXPECT_EQ (items[0].id, 1);
    EXPECT_EQ (items[0].text, "Open Manual");
    EXPECT_FALSE (items[0].ticked);
    EXPECT_EQ (items[1].id, 2);
    EXPECT_EQ (items[1].text, "Show Target Gain Reduction");
    // Ticked on an empty tree: a switch whose property is missing counts as on.
    EXPECT_TRUE (items[1].ticked);
    EXPECT_EQ (items[2].id, 3);
    EXPECT_EQ (items[2].text, "Show Info Boxes");
    EXPECT_TRUE (items[2].ticked);
    EXPECT_TRUE (items[3].separator);
    EXPECT_EQ (items[4].id, 6);
    EXPECT_EQ (items[4].text, "Check for Updates");
    for (const auto& item : items)
    {
        if (! item.separator)
        {
            EXPECT_TRUE (item.enabled) << item.text;
        }
    }
}

TEST (SettingsMenu, SwitchesFlipTheStateTreeWithoutUndo)
{
    MenuRig rig;
    SettingsMenu menu (rig.state, rig.hooks());

    menu.handleSettingsMenuResult (SettingsMenu::targetZoneItem);
    EXPECT_FALSE (menu.showsTargetZone());
    // The tree stores the opposite of the tick: true means the zone is hidden. Reading the
    // property with the wrong sense would turn the switch round for saved states.
    EXPECT_TRUE ((bool) rig.state.getProperty ("grZoneOff"));
    EXPECT_EQ (rig.refreshes, 1);
    // The menu is built afresh, so the tick at index 1 shows the current switch and not the one
    // from an earlier build.
    EXPECT_FALSE (itemsOf (menu.buildMenu())[1].ticked);
    menu.handleSettingsMenuResult (SettingsMenu::targetZoneItem); // the zone returns
    EXPECT_TRUE (menu.showsTargetZone());
    EXPECT_FALSE ((bool) rig.state.getProperty ("grZoneOff"));
    EXPECT_EQ (rig.refreshes, 2);

    menu.handleSettingsMenuResult (SettingsMenu::infoBoxesItem);
    EXPECT_FALSE (menu.showsInfoBoxes());
    EXPECT_TRUE ((bool) rig.state.getProperty ("helpOff"));
    EXPECT_EQ (rig.hides, 1); // a visible card goes at once
    menu.handleSettingsMenuResult (SettingsMenu::infoBoxesItem);
    EXPECT_TRUE (menu.showsInfoBoxes());
    EXPECT_FALSE ((bool) rig.state.getProperty ("helpOff"));
    // Only switching the boxes off hides the card; switching them back on leaves the count at 1.
    EXPECT_EQ (rig.hides, 1);

    // A new menu (a new editor) reads the switches back.
    menu.handleSettingsMenuResult (SettingsMenu::infoBoxesItem);
    // The zone was chosen twice and is back on, while the info boxes were chosen three times and
    // end off. The new menu has only the shared tree to learn this from.
    SettingsMenu next (rig.state, rig.hooks());
    EXPECT_FALSE (next.showsInfoBoxes());
    EXPECT_TRUE (next.showsTargetZone());
}

TEST (SettingsMenu, DismissedOrUnknownChoicesChangeNothing)
{
    MenuRig rig;
    SettingsMenu menu (rig.state, rig.hooks());
    // 0 is what JUCE reports for a dismissed menu; 4 and 5 fall in the gap between the ids 3 and
    // 6, 7 lies just past the last id, and -1 is below them all.
    for (int id : { 0, 4, 5, 7, -1 })
        menu.handleSettingsMenuResult (id);
    // Not even a default value may be written: an ignored choice leaves the tree without
    // properties.
    EXPECT_EQ (rig.state.getNumProperties(), 0);
    // The counters only go up, so a sum of zero means that each one is zero.
    EXPECT_EQ (rig.downloads + rig.checks + rig.refreshes + rig.hides + rig.opens, 0);
    EXPECT_TRUE (menu.showsTargetZone());
    EXPECT_TRUE (menu.showsInfoBoxes());
}

TEST (SettingsMenu, UpdateItemFollowsTheCheckersState)
{
    MenuRig rig;
    SettingsMenu menu (rig.state, rig.hooks());

    rig.checkerState = UpdateState::UpdateAvailable;
    rig.latest = "1.0.120";
    // The update item keeps index 4 and its id in this state; only its text and its action differ.
    EXPECT_EQ (itemsOf (menu.buildMenu())[4].text, "Update to 1.0.120...");
    menu.handleSettingsMenuResult (SettingsMenu::updateItem);
    EXPECT_EQ (rig.downloads, 1);
    EXPECT_EQ (rig.checks, 0);

    // Any other state asks for a forced check; the checker itself ignores it while it
    // downloads or verifies.
    for (auto s : { UpdateState::Idle, UpdateState::UpToDate, UpdateState::Downloading, UpdateState::Verifying,
                    UpdateState::CheckFailed })
    {
        rig.checkerState = s;
        // The latest version is still 1.0.120 here, so the plain text shows that a known version
        // alone does not turn the item into an offer.
        EXPECT_EQ (itemsOf (menu.buildMenu())[4].text, "Check for Updates");
        menu.handleSettingsMenuResult (SettingsMenu::updateItem);
    }
    // Still the single download from the first part; the five states of the loop add one forced
    // check each and no download.
    EXPECT_EQ (rig.downloads, 1);
    EXPECT_EQ (rig.checks, 5);
    EXPECT_EQ (rig.forcedChecks, 5);
}

TEST (SettingsMenu, ManualOpensOrSaysItCouldNot)
{
    MenuRig rig;
    SettingsMenu menu (rig.state, rig.hooks());
    menu.handleSettingsMenuResult (SettingsMenu::openManualItem);
    EXPECT_EQ (rig.opens, 1);
    EXPECT_EQ (rig.openedUrl, "https://example.org/pages/kv5r-manual-646186");
    EXPECT_TRUE (rig.messages.isEmpty());

    rig.browserWorks = false;
    menu.handleSettingsMenuResult (SettingsMenu::openManualItem);
    // The hook counted this failed attempt too, so opens stands at 2 from here on, which the next
    // count builds on.
    EXPECT_EQ (rig.messages, juce::StringArray ("Could not open the manual"));

    // No site: no browser, the same message.
    rig.site = "";
    menu.handleSettingsMenuResult (SettingsMenu::openManualItem);
    EXPECT_EQ (rig.opens, 2);
    EXPECT_EQ (rig.messages.size(), 2);

    // A slash at the end of the site is not doubled: the address equals the one built from the
    // site without it.
    EXPECT_EQ (SettingsMenu::manualAddress ("https://example.org/"), "https://example.org/pages/kv5r-manual-646186");
    EXPECT_EQ (SettingsMenu::manualAddress ("  "), "");
    EXPECT_EQ (SettingsMenu::buildManualSite(), ""); // the default build names no site
}

TEST (SettingsMenu, ResultAfterTheOwnerIsGoneIsIgnored)
{
    MenuRig rig;
    // Declared outside the block so that it outlives the menu, as a popup's pending result can
    // outlive the editor.
    std::function<void (int)> callback;
    {
        SettingsMenu menu (rig.state, rig.hooks());
        callback = menu.resultCallback();
        // While the menu lives the callback does its work: one flip and one refresh. Without this
        // step the later checks would also pass for a callback that never did anything.
        callback (SettingsMenu::targetZoneItem);
        EXPECT_TRUE ((bool) rig.state.getProperty ("grZoneOff"));
    }
    callback (SettingsMenu::targetZoneItem);
    callback (SettingsMenu::updateItem);
    // Had the late call still flipped the switch, the property would be false again and refreshes
    // would be 2. The rig outlives the menu, so its counters can still be read.
    EXPECT_TRUE ((bool) rig.state.getProperty ("grZoneOff"));
    EXPECT_EQ (rig.refreshes, 1);
    EXPECT_EQ (rig.checks, 0);
}

TEST (SettingsMenu, WidthAndPlaceUnderTheWrench)
{
    brovane::SystemMenuLookAndFeel lookAndFeel;
    const int width = SettingsMenu::menuWidth (lookAndFeel);
    int w = 0, h = 0;
    // Measures the longest caption with 22 as the standard item height. The menu's width must be
    // that width plus the border on both sides.
    lookAndFeel.getIdealPopupMenuItemSizeWithOptions ("Show Target Gain Reduction", false, 22, w, h, {});
    EXPECT_EQ (width, w + 2 * lookAndFeel.getPopupMenuBorderSizeWithOptions ({}));

    // The wrench's right edge is 900 + 30 = 930, so a 200 wide menu starts at 930 - 200 = 730. Its
    // bottom is 20 + 24 = 44, and the 2 px gap gives 46.
    EXPECT_EQ (SettingsMenu::menuTargetArea ({ 900, 20, 30, 24 }, 200), juce::Rectangle<int> (730, 46, 200, 1));
}

TEST (SettingsMenu, OpensUnderTheWrenchAndDismissingChangesNothing)
{
    if (! haveTestDisplay())
        GTEST_SKIP() << "the settings menu opens on a display";
    MenuRig rig;
    brovane::SystemMenuLookAndFeel lookAndFeel;
    juce::Component window;
    juce::TextButton wrench;
    window.setBounds (100, 100, 600, 300);
    window.addAndMakeVisible (wrench);
    wrench.setBounds (540, 10, 30, 24);
    // The wrench needs a parent on the desktop to have a real place on the screen to compare with.
    window.addToDesktop (0);
    window.setVisible (true);

    SettingsMenu menu (rig.state, rig.hooks());
    menu.showSettingsPanel (wrench, lookAndFeel);

    // The menu's window hangs 2 px below the wrench, its right edge at the wrench's.
    const auto wrenchOnScreen = wrench.getScreenBounds();
    bool found = false;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
    {
        auto* c = juce::Desktop::getInstance().getComponent (i);
        // The test has no pointer to the menu's window, so every other showing window on the
        // desktop is taken for it and must meet the checks below.
        if (c != &window && c->isShowing())
        {
            found = true;
            EXPECT_NEAR (c->getScreenY(), wrenchOnScreen.getBottom() + 2, 4);
            EXPECT_NEAR (c->getScreenBounds().getRight(), wrenchOnScreen.getRight(), 4);
            EXPECT_GE (c->getWidth(), SettingsMenu::menuWidth (lookAndFeel));
        }
    }
    EXPECT_TRUE (found);

    // Dismissed (here a process that is not in the foreground also closes its menus itself):
    // the result 0 changes nothing.
    juce::PopupMenu::dismissAllActiveMenus();
    // The dismissal is reported through the message loop. Without running it, the checks below
    // could pass before the result 0 had arrived.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (rig.state.getNumProperties(), 0);
    EXPECT_EQ (rig.downloads + rig.checks + rig.refreshes + rig.hides + rig.opens, 0);
    window.removeFromDesktop();
}

TEST (SettingsMenu, SwitchesTravelInTheSavedState)
{
    juce::MemoryBlock saved;
    {
        TarnelCompressorProcessor p;
        MenuRig rig;
        // This menu works on the processor's own tree instead of the rig's, so its switches are
        // part of what the processor saves.
        SettingsMenu menu (p.parameters.state, rig.hooks());
        menu.handleSettingsMenuResult (SettingsMenu::targetZoneItem);
        menu.handleSettingsMenuResult (SettingsMenu::infoBoxesItem);
        // The block of bytes is declared outside, and the first processor is gone before the
        // restore, so the switches can only come back through these bytes.
        p.getStateInformation (saved);
    }
    TarnelCompressorProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    MenuRig rig;
    // Built after the restore, on the tree the processor holds by then, so the test does not
    // depend on whether restoring replaces that tree.
    SettingsMenu menu (restored.parameters.state, rig.hooks());
    EXPECT_FALSE (menu.showsTargetZone());
    EXPECT_FALSE (menu.showsInfoBoxes());

    // A state saved before anyone touched the switches opens with both on.
    juce::MemoryBlock fresh;
    TarnelCompressorProcessor untouched;
    untouched.getStateInformation (fresh);
    TarnelCompressorProcessor reopened;
    reopened.setStateInformation (fresh.getData(), (int) fresh.getSize());
    SettingsMenu again (reopened.parameters.state, rig.hooks());
    EXPECT_TRUE (again.showsTargetZone());
    EXPECT_TRUE (again.showsInfoBoxes());
}
