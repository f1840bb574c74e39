// Prints the cost of the meters' and the mixer's message-thread work: one history-panel paint
// for faces of 600 and 1200 px at spans of 0.5, 8 and 30 s (on a filled ring, layers cached),
// the mixer's poll when nothing changed, and one mixer paint at the docked size.
#include "controls/HistoryPanel.h"
#include "controls/MixerPanel.h"
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"
#include "skin/BrovaneLookAndFeel.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace
{
// Both halves take their figures from one helper, which runs the work once untimed and then
// averages a loop of calls. The processor's level ring is filled before a panel paints from it,
// and the chain's parameters are set before the mixer is built, so the timed loops find their
// state in place. One processor serves both halves and outlives the panels and the mixer that
// refer to it.
template <typename Fn>
double microsecondsPerCall (int calls, Fn&& fn)
{
    fn(); // warm-up: caches and layers
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        fn();
    return std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count() / calls;
}

void fillRing (TarnelCompressorProcessor& p)
{
    // The fixed seed gives the same ring contents on every run, so figures stay comparable.
    juce::Random random (7);
    for (size_t i = 0; i < p.levelHistory.size(); ++i)
    {
        // Swings between 0.05 and 0.95, so the third stored value runs from 0.3 to 5.7; one cycle
        // takes about 3142 entries (2 pi / 0.002).
        const float env = 0.5f + 0.45f * std::sin ((float) i * 0.002f);
        p.levelHistory[i].store ({ env * random.nextFloat(), 0.6f * env * random.nextFloat(), 6.0f * env });
    }
    p.historyWriteIndex = 12345;
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    TarnelCompressorProcessor processor;
    fillRing (processor);

    std::printf ("History panel paint (face width, span): microseconds per paint\n");
    for (int face : { 600, 1200 })
        for (float span : { 0.5f, 8.0f, 30.0f })
        {
            brovane::HistoryPanel panel;
            panel.history = &processor;
            panel.setSize (face + 32, 300);
            // Span and target are set alike, so the paints start with no difference between them.
            panel.span = panel.spanTarget = span;
            panel.thresholdLevel = -24.0f;
            juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
            const double us = microsecondsPerCall (100, [&] {
                juce::Graphics g (image);
                panel.paint (g);
            });
            std::printf ("  %5d px  %5.1f s  %9.1f\n", face, (double) span, us);
        }

    auto* chain = processor.parameters.getParameter ("chainSize");
    // The parameter takes a normalised 0 to 1 value, so the plain 6 is converted first.
    chain->setValueNotifyingHost (chain->convertTo0to1 (6.0f));
    for (int s = 0; s < 6; ++s)
    {
        // Slots 0 to 5 go to lanes 1 to 6, one slot a lane.
        auto* lane = processor.parameters.getParameter (slotParameterId ("slotLane", s));
        lane->setValueNotifyingHost (lane->convertTo0to1 ((float) (s + 1)));
    }

    BrovaneLookAndFeel lookAndFeel;
    brovane::MixerPanel mixer (processor);
    mixer.setLookAndFeel (&lookAndFeel);
    mixer.setSize (1120, 782);

    std::printf ("Mixer refreshFromParameters, nothing changed: %.3f microseconds per call\n",
                 microsecondsPerCall (20000, [&] { mixer.refreshFromParameters (false); }));

    juce::Image image (juce::Image::ARGB, 1120, 782, true);
    std::printf ("Mixer paint at 1120 x 782, chain of 6: %.1f microseconds per paint\n", microsecondsPerCall (50, [&] {
                     juce::Graphics g (image);
                     mixer.paintEntireComponent (g, false);
                 }));
    // The mixer lets go of the look-and-feel while both still exist.
    mixer.setLookAndFeel (nullptr);
    return 0;
}
