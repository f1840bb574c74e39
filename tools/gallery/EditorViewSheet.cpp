/*
    Sheets "expand-<n>-<circuit>" and "graph-<n>-<circuit>": the real editor of every circuit at
    scale 1 in its EXPAND view (the level history, the rails and the knob row) and in its GRAPH
    view (transfer curve and history in the meter window), drawn while the gallery's tone burst
    plays through the processor: the editor's refresh and the meters' own timers tick every
    33 ms of audio, as they would in a host, so the histories, rails and needle move.
*/
#include "SheetRegistry.h"
#include "processor/dsp/CircuitRegistry.h"
#include "ToneBurst.h"

#include "editor/TarnelCompressorEditor.h"
#include "processor/TarnelCompressorProcessor.h"

#include <memory>
#include <vector>

namespace
{
constexpr double tickSeconds = TarnelCompressorEditor::refreshIntervalMs / 1000.0;

enum class View
{
    expand,
    graph
};

juce::Image drawEditorView (int circuit, View view)
{
    TarnelCompressorProcessor processor;
    processor.editorScale = 1.0f;
    if (auto* type = processor.parameters.getParameter ("circuitType"))
        type->setValueNotifyingHost ((float) circuit / 8.0f);

    auto editor = std::make_unique<TarnelCompressorEditor> (processor);
    editor->timerCallback();
    auto& tab = view == View::expand ? editor->expandTab : editor->graphTab;
    tab.setToggleState (true, juce::sendNotificationSync);

    double nextTick = 0.0;
    gallery::playToneBurst (processor, [&] (double seconds) {
        while (seconds >= nextTick)
        {
            nextTick += tickSeconds;
            editor->timerCallback();
            // The meters' own 16 ms timers, twice per refresh.
            for (int i = 0; i < 2; ++i)
            {
                editor->vuMeter.timerCallback();
                editor->historyPanel.timerCallback();
                editor->railMeter.timerCallback();
            }
        }
    });

    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }
    return image;
}

// Two registrations per circuit, made when the gallery starts.
const std::vector<gallery::SheetRegistration> registrations = [] {
    std::vector<gallery::SheetRegistration> list;
    for (int c = 0; c < numCircuits; ++c)
    {
        const auto suffix = juce::String (c) + "-" + circuitInfo (c).displayName;
        list.emplace_back (("expand-" + suffix).toRawUTF8(), [c] { return drawEditorView (c, View::expand); });
        list.emplace_back (("graph-" + suffix).toRawUTF8(), [c] { return drawEditorView (c, View::graph); });
    }
    return list;
}();
} // namespace
