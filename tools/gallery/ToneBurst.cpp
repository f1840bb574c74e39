/*
 * Feeds a generated tone with a stepped level through a processor, block by block, so that its
 * meters and histories have something to show. The processor is prepared and its parameters are
 * set before the first block. The sample count runs on across blocks, which keeps the sine
 * continuous.
 */
#include "ToneBurst.h"

#include "processor/TarnelCompressorProcessor.h"

#include <cmath>

namespace gallery
{
void playToneBurst (TarnelCompressorProcessor& p, const std::function<void (double)>& afterBlock)
{
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    p.setPlayConfigDetails (2, 2, rate, block);
    p.prepareToPlay (rate, block);
    if (auto* threshold = p.parameters.getParameter ("threshold"))
        threshold->setValueNotifyingHost (threshold->convertTo0to1 (-30.0f));
    if (auto* ratio = p.parameters.getParameter ("ratio"))
        ratio->setValueNotifyingHost (ratio->convertTo0to1 (6.0f));

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const auto levelAt = [] (double t) {
        if (t < 1.0) return 0.0;
        if (t < 3.0) return 0.5;
        if (t < 4.5) return 0.08;
        if (t < 6.0) return 0.0;
        if (t < 6.6) return 0.9;
        return 0.02;
    };
    long long n = 0;
    // Makes 800 blocks of 10 ms; the first callback gets 0.01 and the last 8.0.
    for (int b = 0; b < (int) (8.0 * rate) / block; ++b)
    {
        for (int i = 0; i < block; ++i, ++n)
        {
            const double t = (double) n / rate;
            const auto v = (float) (levelAt (t) * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t));
            // Both channels are refilled for each block because processBlock works in place on the
            // buffer.
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
        p.processBlock (buffer, midi);
        if (afterBlock)
            afterBlock ((double) n / rate);
    }
}
} // namespace gallery
