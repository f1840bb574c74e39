#pragma once

// The host bypass's crossfade between the processed signal and the dry input delayed by the
// reported latency: a raised-cosine fade whose position is 0 while the processed signal plays
// and 1 while the dry input does. Audio thread.

#include "processor/DryInputHistory.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>

class HostBypassFader
{
public:
    // The shape of every bypass fade: 0 at x = 0, 1 at x = 1.
    static float raisedCosine (double x) noexcept
    {
        return (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * x));
    }

    // Places the fade where the host bypass stands, with no fade pending.
    void arm (bool bypassed) noexcept { position = bypassed ? 1.0 : 0.0; }
    // True while leaving bypass has not arrived at the processed signal.
    bool isReturning() const noexcept { return position > 0.0; }

    // Leaving bypass: moves the processed block (in place) from the delayed dry input toward
    // itself, step per sample.
    void fadeToProcessed (float* left, float* right, const DryInputHistory& dry, int n, int delay, double step) noexcept
    {
        float* channels[2] = { left, right };

        for (int i = 0; i < n && position > 0.0; ++i)
        {
            position = std::max (position - step, 0.0);
            const float x = raisedCosine (position);
            for (int c = 0; c < 2; ++c)
            {
                const float d = dry.delayed (c, n, i, delay);
                channels[c][i] = channels[c][i] + (d - channels[c][i]) * x;
            }
        }
    }

    // Bypassed: writes the delayed dry input to the first numOutputs (up to 2) outputs, fading
    // from the processed copy of each channel while the fade has not arrived. Without a copy
    // (processed entries null) the dry input plays at once.
    void fadeToDry (const std::array<float*, 2>& outputs, int numOutputs, const std::array<const float*, 2>& processed,
                    bool haveCopy, const DryInputHistory& dry, int n, int delay, double step) noexcept
    {
        const double start = haveCopy ? position : 1.0;
        double h = start;

        for (int c = 0; c < numOutputs; ++c)
        {
            h = start;
            float* out = outputs[(size_t) c];
            const float* copy = processed[(size_t) c];

            for (int i = 0; i < n; ++i)
            {
                const float d = dry.delayed (c, n, i, delay);
                if (h < 1.0 && copy != nullptr)
                {
                    h = std::min (h + step, 1.0);
                    const float x = raisedCosine (h);
                    const float p = copy[i];
                    out[i] = p + (d - p) * x;
                }
                else
                {
                    out[i] = d;
                }
            }
        }

        position = h;
    }

private:
    double position = 0.0;
};
