/*
 * Turns a threshold in dB into the text of a 0..10 dial, and plain parameter values into 0..1
 * positions. dialText sends the threshold through interpolateTable with the two-point table,
 * scales by 10 and prints one decimal; normalisedPositions works apart from that, through the
 * parameter's own range.
 */
#include "DialFunctions.h"

namespace brovane
{
float interpolateTable (const std::vector<double>& xs, const std::vector<float>& ys, double x)
{
    const auto n = juce::jmin (xs.size(), ys.size());

    if (n == 0)
        return 0.0f;

    if (x <= xs[0])
        return ys[0];

    // xs must ascend: the first entry at or above x closes the segment. At -30 dB, i is 1, span 60
    // and share 0.5, so the result is 1 + 0.5 x (0 - 1) = 0.5.
    for (size_t i = 1; i < n; ++i)
    {
        if (xs[i] >= x)
        {
            const double span = xs[i] - xs[i - 1];
            const double share = span != 0.0 ? (x - xs[i - 1]) / span : 0.0;
            return (float) ((double) ys[i - 1] + share * ((double) ys[i] - (double) ys[i - 1]));
        }
    }

    // A NaN x also ends here, as its comparisons are false.
    return ys[n - 1];
}

const std::vector<double>& dialTableX()
{
    static const std::vector<double> xs { -60.0, 0.0 };
    return xs;
}

const std::vector<float>& dialTableY()
{
    static const std::vector<float> ys { 1.0f, 0.0f };
    return ys;
}

juce::String dialText (double thresholdDb)
{
    const double reading = juce::jlimit (0.0, 10.0, (double) interpolateTable (dialTableX(), dialTableY(), thresholdDb) * 10.0);
    return juce::String (reading, 1);
}

std::vector<float> normalisedPositions (juce::AudioProcessorValueTreeState& tree,
                                        const juce::String& parameterId,
                                        const std::vector<float>& values)
{
    std::vector<float> positions;

    if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (tree.getParameter (parameterId)))
    {
        const auto& range = parameter->getNormalisableRange();
        positions.reserve (values.size());

        for (auto v : values)
            positions.push_back (range.convertTo0to1 (range.snapToLegalValue (v)));
    }

    return positions;
}
} // namespace brovane
