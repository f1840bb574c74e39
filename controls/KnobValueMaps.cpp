/*
 * Builds juce::NormalisableRange objects whose conversion lambdas read tables of points instead of
 * a skew factor. The lambdas share their tables through shared_ptr, so copies of a range read the
 * same points and the table lives as long as the last copy. A stepped map takes two calls:
 * steppedMapPositions settles where the steps lie, and its result goes into steppedMapRange.
 * captureSliderRange works the other way and reads the mapping a slider has now, so that it can be
 * set again after a map has replaced it.
 */
#include "controls/KnobValueMaps.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace brovane
{
namespace
{
struct MapPair
{
    double value;
    double position;
};
using Pairs = std::vector<MapPair>;

// Interpolates along pairs sorted by the key (position or value): the first pair from
// index 1 whose key reaches x (the last when none) and the pair before it.
template <typename Key, typename Out>
double interpolate (const Pairs& pairs, double x, Key key, Out out)
{
    // Needs at least two pairs, as pairs[0] and pairs[1] are read even when the loop does not run.
    // With positions 0, 0.5, 1 and x = 0.7 it stops at i = 2, and t is 0.2 / 0.5 = 0.4.
    size_t i = 1;
    while (i < pairs.size() - 1 && key (pairs[i]) < x)
        ++i;
    const auto& a = pairs[i - 1];
    const auto& b = pairs[i];
    // The limit on t holds an x outside the table at the end values, and the floor of 1e-9 avoids
    // a division by zero when two pairs share a key.
    const auto t = juce::jlimit (0.0, 1.0, (x - key (a)) / std::max (key (b) - key (a), 1.0e-9));
    return out (a) + (out (b) - out (a)) * t;
}

const auto byPosition = [] (const MapPair& p) { return p.position; };
const auto byValue = [] (const MapPair& p) { return p.value; };
} // namespace

juce::NormalisableRange<double> continuousMapRange (const std::vector<double>& values,
                                                    const std::vector<float>& positions)
{
    Pairs pairs;
    for (size_t i = 0; i < values.size() && i < positions.size(); ++i)
        pairs.push_back ({ values[i], (double) positions[i] });

    // Each direction searches by its own key, so each gets its own sorted copy. A falling map
    // works too: values 10, 0 at positions 0, 1 give value 10 at position 0 and position 1 for
    // value 0.
    auto sortedByPosition = std::make_shared<Pairs> (pairs);
    std::stable_sort (sortedByPosition->begin(), sortedByPosition->end(),
                      [] (const MapPair& a, const MapPair& b) { return a.position < b.position; });
    auto sortedByValue = std::make_shared<Pairs> (pairs);
    std::stable_sort (sortedByValue->begin(), sortedByValue->end(),
                      [] (const MapPair& a, const MapPair& b) { return a.value < b.value; });

    const auto toValue = [sortedByPosition] (double, double, double proportion) {
        const auto& p = *sortedByPosition;
        if (proportion <= p.front().position)
            return p.front().value;
        return interpolate (p, proportion, byPosition, byValue);
    };
    const auto toProportion = [sortedByValue] (double, double, double value) {
        const auto& p = *sortedByValue;
        if (value <= p.front().value)
            return p.front().position;
        return interpolate (p, value, byValue, byPosition);
    };
    // Neither rounds nor limits, so the slider's interval has no effect while a continuous map is
    // set.
    const auto legal = [] (double, double, double value) { return value; };

    return { sortedByValue->front().value, sortedByValue->back().value, toValue, toProportion, legal };
}

std::vector<float> steppedMapPositions (double start, double end, const std::vector<double>& values,
                                        const std::vector<float>& positions)
{
    // Any other count, an empty list included, falls through to the even spread.
    if (positions.size() == values.size())
        return positions;

    const auto n = values.size();
    // The 0.02 of travel is kept free only at an end where the range goes further than the steps.
    // Range 0..10 with steps 2, 4, 6 gives positions 0.02, 0.5, 0.98.
    const auto lo = start < values.front() ? 0.02f : 0.0f;
    const auto hi = end > values.back() ? 0.98f : 1.0f;
    std::vector<float> t (n);
    for (size_t i = 0; i < n; ++i)
        t[i] = lo + (hi - lo) * (float) i / (float) (n - 1);
    return t;
}

juce::NormalisableRange<double> steppedMapRange (double start, double end, const std::vector<double>& values,
                                                 const std::vector<float>& stepPositions)
{
    // Nothing is sorted here, so values and stepPositions must both be given in rising order for
    // interpolate to work.
    auto pairs = std::make_shared<Pairs>();
    if (start < values.front())
        pairs->push_back ({ start, 0.0 });
    for (size_t i = 0; i < values.size(); ++i)
        pairs->push_back ({ values[i], (double) stepPositions[i] });
    if (end > values.back())
    {
        // A last step already at position 1 leaves no travel for another pair, so its pair takes
        // the range's end as value. The step itself stays in the steps list below and remains the
        // value snapped to.
        if (pairs->back().position < 1.0)
            pairs->push_back ({ end, 1.0 });
        else
            pairs->back().value = end;
    }

    const auto toValue = [pairs] (double, double, double proportion) { return interpolate (*pairs, proportion, byPosition, byValue); };
    const auto toProportion = [pairs] (double, double, double value) { return interpolate (*pairs, value, byValue, byPosition); };

    // Kept apart from pairs, which may also hold the range's ends; those are not legal values.
    auto steps = std::make_shared<std::vector<double>> (values);
    const auto legal = [pairs, steps] (double, double, double value) {
        const auto p = interpolate (*pairs, value, byValue, byPosition);
        double best = 1.0e9, result = steps->front();
        for (auto step : *steps)
        {
            const auto distance = std::abs (interpolate (*pairs, step, byValue, byPosition) - p);
            // The strict comparison gives a tie to the earlier step. Steps 1, 10, 100 at 0, 0.5,
            // 1: value 50 lies at 0.722 and snaps to 10, and so does 55 at 0.75, halfway.
            if (distance < best)
            {
                best = distance;
                result = step;
            }
        }
        return result;
    };

    return { start, end, toValue, toProportion, legal };
}

juce::NormalisableRange<double> captureSliderRange (juce::Slider& slider)
{
    const auto start = slider.getMinimum();
    const auto end = slider.getMaximum();
    const auto interval = slider.getInterval();
    juce::NormalisableRange<double> plain (start, end, interval, slider.getSkewFactor(), slider.isSymmetricSkew());

    constexpr int samples = 512;
    // Scales with the length of the range, but never drops below 1e-5 for short ranges.
    const auto tolerance = 1.0e-5 * std::max (1.0, std::abs (end - start));
    bool matches = true;
    for (int i = 0; i <= 64 && matches; ++i)
    {
        const auto p = i / 64.0;
        // Ends, interval and skew do not reveal a custom conversion function, so the rebuilt range
        // is compared with the slider at up to 65 points.
        matches = std::abs (plain.convertFrom0to1 (p) - slider.proportionOfLengthToValue (p)) <= tolerance;
    }
    if (matches)
        return plain;

    auto table = std::make_shared<std::vector<double>> ((size_t) samples + 1);
    for (int i = 0; i <= samples; ++i)
        (*table)[(size_t) i] = slider.proportionOfLengthToValue ((double) i / samples);

    const auto toValue = [table] (double, double, double proportion) {
        const auto x = juce::jlimit (0.0, 1.0, proportion) * samples;
        // Proportion 1 gives x = 512; capping i at 511 keeps i + 1 inside the table and still
        // returns the last entry.
        const auto i = std::min ((int) x, samples - 1);
        const auto a = (*table)[(size_t) i], b = (*table)[(size_t) i + 1];
        return a + (b - a) * (x - i);
    };
    const auto toProportion = [table] (double, double, double value) {
        const auto& t = *table;
        // The binary search needs the comparison that fits the table's direction, which may be
        // falling.
        const auto rising = t.back() >= t.front();
        const auto it = rising ? std::lower_bound (t.begin(), t.end(), value)
                               : std::lower_bound (t.begin(), t.end(), value, std::greater<double>());
        if (it == t.begin())
            return 0.0;
        if (it == t.end())
            return 1.0;
        // At least 1 here, as the begin case has returned. A value halfway between entries 3 and 4
        // finds i = 4 and gives 3.5 / 512.
        const auto i = (int) (it - t.begin());
        const auto a = t[(size_t) i - 1], b = t[(size_t) i];
        const auto f = std::abs (b - a) > 0.0 ? (value - a) / (b - a) : 0.0;
        return (i - 1 + juce::jlimit (0.0, 1.0, f)) / samples;
    };
    const auto legal = [interval] (double rangeStart, double rangeEnd, double value) {
        // Steps count from the range's start: start 1, interval 0.5 and value 2.3 give 2.5. The
        // limit comes afterwards because rounding can pass the end.
        if (interval > 0.0)
            value = rangeStart + interval * std::floor ((value - rangeStart) / interval + 0.5);
        return juce::jlimit (std::min (rangeStart, rangeEnd), std::max (rangeStart, rangeEnd), value);
    };
    return { start, end, toValue, toProportion, legal };
}
} // namespace brovane
