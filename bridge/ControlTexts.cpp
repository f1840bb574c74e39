/*
 * Turns plain parameter values into short display strings, with the wording chosen by circuit
 * index. The circuit functions first bring a value to something the circuit can show, by clamping
 * it or snapping it to the nearest step, and then format it through the shared helpers. Circuits
 * without a branch of their own fall back to generic text. No changing state is kept, so the
 * functions can be called in any order.
 */
#include "ControlTexts.h"

#include "circuits/ClassicVCA/ClassicVcaRatio.h"
#include "controls/DialFunctions.h"
#include "processor/dsp/CircuitRegistry.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace brovane::texts
{
namespace
{
// The first of the candidates nearest to x (plain distance).
double nearestOf (double x, std::initializer_list<double> candidates)
{
    // The list must not be empty, as its first element is read at once. The strict comparison
    // below keeps the earlier candidate on a tie: 3 between 2 and 4 gives 2.
    double best = *candidates.begin();
    for (const double t : candidates)
        if (std::abs (x - t) < std::abs (x - best))
            best = t;
    return best;
}

juce::String whole (double x)
{
    return juce::String ((juce::int64) std::llround (x));
}
} // namespace

juce::String fixed (double x, int decimals)
{
    const double scale = std::pow (10.0, decimals);
    // Rounding happens here, before the string is made: 0.25 with one decimal becomes 2.5, then 3,
    // then 0.3.
    const double rounded = std::round (x * scale) / scale + 0.0; // + 0.0 turns -0 into 0
    return juce::String (rounded, decimals);
}

juce::String general (double x)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", x);
    return text;
}

juce::String dbText (double db)
{
    return fixed (db, 1) + " dB";
}

juce::String timeText (double ms)
{
    // 1500 gives "1.50 s", 0.25 gives 250 microseconds and 12.5 stays "12.5 ms".
    if (ms >= 1000.0)
        return fixed (ms / 1000.0, 2) + " s";
    if (ms < 1.0)
        return whole (ms * 1000.0) + juce::String (juce::CharPointer_UTF8 (" \xc2\xb5s"));
    return (ms < 10.0 ? fixed (ms, 1) : general (ms)) + " ms";
}

juce::String frequencyText (double hz)
{
    if (hz >= 1000.0)
        return fixed (hz / 1000.0, 2) + " kHz";
    return whole (hz) + " Hz";
}

juce::String ratioText (int circuit, double x)
{
    if (isFetCircuit (circuit))
    {
        if (x >= 38.5)
            return "ALL";
        // Above 20.5 the value stands for a combination rather than a ratio. 27 lies nearest to 28
        // and reads "12+20"; 20.5 itself is clamped below to "20:1".
        if (x > 20.5)
        {
            static const std::pair<double, const char*> combos[] = {
                { 22.0, "4+8" }, { 25.0, "8+12" }, { 28.0, "12+20" }, { 31.0, "4+8+12" }, { 34.0, "8+12+20" }
            };
            const auto* best = &combos[0];
            for (const auto& c : combos)
                if (std::abs (x - c.first) < std::abs (x - best->first))
                    best = &c;
            return best->second;
        }
        return whole (juce::jlimit (4.0, 20.0, x)) + ":1";
    }

    switch (circuit)
    {
        case circuitBrovaneDigital:
        {
            const double r = juce::jlimit (1.0, 40.0, x);
            return fixed (r, r < 10.0 ? 2 : 1) + ":1";
        }
        case circuitClassicVCA:
        {
            // Here x is a knob value, not a ratio, so it has to be converted before the limit of
            // 60 is tested.
            const double r = ratioFromKnob (x);
            if (r >= 60.0)
                return juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e:1"));
            return fixed (r, 1) + ":1";
        }
        case circuitVintageVCA:
            return whole (nearestOf (x, { 2.0, 4.0, 10.0 })) + ":1";
        case circuitKVEL8:
        {
            static const double steps[] = { 1, 2, 3, 4, 6, 10, 20, 50 };
            // Distance is measured on a logarithmic scale, and x is raised to at least 1 so that
            // the logarithm is never negative. 32 therefore picks 50 and reads "Nuke", although 20
            // is nearer by plain difference.
            const double lx = std::log (juce::jmax (1.0, x));
            int best = 0;
            for (int i = 1; i < 8; ++i)
                if (std::abs (lx - std::log (steps[i])) < std::abs (lx - std::log (steps[best])))
                    best = i;
            return best == 7 ? juce::String ("Nuke") : whole (steps[best]) + ":1";
        }
        case circuitTT1B:
            return fixed (juce::jlimit (1.5, 10.0, x), 1) + ":1";
        default:
            return fixed (x, 1) + ":1";
    }
}

juce::String thresholdText (int circuit, bool peakReduction, bool inputCaption, double db)
{
    // Peak reduction wins over the circuit and the caption. It maps 0 to -60 dB onto 0 to 100, so
    // -15 dB reads "PR 25".
    if (peakReduction)
        return "PR " + juce::String ((juce::int64) std::nearbyint (-db / 60.0 * 100.0));
    if (circuit == circuitKV670)
        return dialText (db);
    if (inputCaption)
    {
        // The scale is turned round about -30 dB: -42 reads "+12.0 dB" and -20 reads "-10.0 dB".
        // Only the plus sign has to be added by hand.
        const double y = -(db + 30.0);
        return (y >= 0.0 ? "+" : "") + fixed (y, 1) + " dB";
    }
    return dbText (db);
}

juce::String attackText (int circuit, double ms)
{
    if (isFetCircuit (circuit))
        return whole (1000.0 * juce::jlimit (0.02, 0.8, ms)) + juce::String (juce::CharPointer_UTF8 (" \xc2\xb5s"));

    switch (circuit)
    {
        case circuitVintageVCA:
        {
            const double t = nearestOf (ms, { 0.1, 0.3, 1.0, 3.0, 10.0, 30.0 });
            return (t < 1.0 ? fixed (t, 1) : whole (t)) + " ms";
        }
        case circuitBrovaneDigital:
        {
            double y = juce::jlimit (0.01, 200.0, ms);
            // Above 100 the shown time grows one and a half times as fast, so 150 reads "175 ms"
            // and the top value 200 reads "250 ms".
            if (y > 100.0)
                y = (y - 100.0) * 1.5 + 100.0;
            return (y < 1.0 ? fixed (y, 2) : y < 10.0 ? fixed (y, 1)
                                                      : whole (y))
                   + " ms";
        }
        case circuitTT1B:
        {
            const double y = juce::jlimit (0.5, 300.0, ms);
            // From 10 ms up the fraction is cut off, not rounded: 12.9 reads "12 ms".
            return (y < 10.0 ? fixed (y, 1) : juce::String ((juce::int64) y)) + " ms";
        }
        default:
            return timeText (ms);
    }
}

juce::String releaseText (int circuit, double ms)
{
    if (isFetCircuit (circuit))
    {
        const double y = ms < 90.0 ? 90.0 : juce::jmin (ms, 1100.0);
        if (y >= 1000.0)
            return fixed (y / 1000.0, 2) + " s";
        // Cutting off the fraction keeps 999.9 at "999 ms", so "1000 ms" cannot appear beside the
        // seconds format.
        return juce::String ((juce::int64) y) + " ms";
    }

    switch (circuit)
    {
        case circuitVintageVCA:
        {
            const double t = nearestOf (ms, { 100.0, 300.0, 600.0, 1200.0 });
            // Only the 1200 step reaches the seconds format, as "1.2 s".
            return t >= 1000.0 ? fixed (t / 1000.0, 1) + " s" : whole (t) + " ms";
        }
        case circuitTT1B:
            return fixed (juce::jlimit (50.0, 10000.0, ms) / 1000.0, 2) + " s";
        case circuitBrovaneDigital:
        {
            const double y = juce::jlimit (20.0, 2000.0, ms);
            if (y >= 1000.0)
                return fixed (y / 1000.0, 2) + " s";
            if (y >= 100.0)
                return whole (y) + " ms";
            return fixed (y, 1) + " ms";
        }
        default:
            return timeText (ms);
    }
}
} // namespace brovane::texts
