/*
    Contact sheet "presets": the preset browser in four states, left to right: fresh (no
    filters, nothing loaded), wide mode with a loaded preset and its notes, a search that
    matches nothing, and active chips (a circuit and a goal) with a favourite marked.
*/
#include "SheetRegistry.h"

#include "presets/PresetBrowser.h"
#include "processor/TarnelCompressorProcessor.h"
#include "skin/Typefaces.h"

namespace
{
constexpr int gap = 20, captionHeight = 40;

juce::Image drawPresetSheet()
{
    TarnelCompressorProcessor processor;
    PresetStore store (processor.parameters); // factory presets only: no user files are read
    brovane::PresetBrowser browser (&store);
    browser.setSize (brovane::PresetBrowser::normalWidth, brovane::PresetBrowser::browserHeight);

    struct Panel
    {
        const char* caption;
        std::function<void()> setUp;
    };
    auto indexOf = [&] (const juce::String& name) {
        for (int i = 0; i < store.entries.size(); ++i)
            if (store.entries.getReference (i).name == name)
                return i;
        return -1;
    };

    const Panel panels[] = {
        { "fresh", [&] { browser.refresh(); } },
        { "wide, preset loaded",
          [&] {
              store.loadPreset (indexOf ("10-2-4 Classic"));
              browser.toggleWideMode();
          } },
        { "no match",
          [&] {
              browser.toggleWideMode();
              browser.searchEditor.setText ("no such preset", false);
              browser.textEditorTextChanged (browser.searchEditor);
          } },
        { "active chips, favourite",
          [&] {
              browser.searchEditor.setText ({}, false);
              browser.textEditorTextChanged (browser.searchEditor);
              store.circuitFilter = 3;
              store.goalFilter = 1;
              store.favourites.add ("10-2-4 Classic");
              store.refilter();
              browser.currentTab = 2;
              browser.refresh();
          } },
    };

    const int width = gap + 3 * (brovane::PresetBrowser::normalWidth + gap) + brovane::PresetBrowser::wideWidth + gap;
    juce::Image sheet (juce::Image::ARGB, width, captionHeight + brovane::PresetBrowser::browserHeight + 2 * gap, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff3c3f44));

    int x = gap;
    for (const auto& panel : panels)
    {
        panel.setUp();
        g.setColour (juce::Colours::white);
        g.setFont (brovane::getFont (12.0f, 600));
        g.drawText (panel.caption, x, gap / 2, browser.getWidth(), captionHeight - gap / 2, juce::Justification::centredLeft);
        const auto shot = browser.createComponentSnapshot (browser.getLocalBounds(), true, 1.0f);
        g.drawImageAt (shot, x, captionHeight);
        x += browser.getWidth() + gap;
    }
    return sheet;
}

const gallery::SheetRegistration registration ("presets", [] { return drawPresetSheet(); });
} // namespace
