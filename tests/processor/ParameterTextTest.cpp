// Value texts as the host sees them through each parameter's getText (values arrive snapped to
// the parameter's grid), and typed text read back through getValueForText.
#include "ParameterTestHost.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterTexts.h"

#include <cmath>
#include <limits>

namespace
{
// Shared by two tables that run in opposite directions. In the formatting table the value is the
// input and the text is expected; in the typed-text table the text is the input and the value is
// the natural value expected afterwards.
struct TextCase
{
    const char* id;
    float value;
    const char* text;
};

// Picks out the float parameters, which the tests below hold to exact results; other kinds are
// skipped or checked less strictly.
bool isFloat (juce::AudioProcessorParameter* p)
{
    return dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr;
}

// The cast result is dereferenced directly, so pass only parameters that carry an ID.
juce::String idOf (juce::AudioProcessorParameter* p)
{
    return dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->paramID;
}
} // namespace

TEST (ParameterTexts, ThroughEachParametersGetText)
{
    // Many rows sit at the edge of a format. Release turns to seconds at 1000, so 999 reads "999
    // ms" and 1000 reads "1.00 s". A send of -59.5 already reads "-inf", while -59.4 still prints.
    // Return gains are linear: 0.5 gives 20 * log10(0.5) = -6.02, shown as "-6.0 dB".
    const TextCase cases[] = {
        { "threshold", -30.0f, "-30.0 dB" },
        { "inputGain", 0.0f, "0.0 dB" },
        { "makeupGain", 50.0f, "50.0 dB" },
        { "outputGain_s4", -50.0f, "-50.0 dB" },
        { "thresholdB", -12.3f, "-12.3 dB" },
        { "makeupGainB_s10", 0.1f, "0.1 dB" },
        { "ratio", 4.0f, "4.0:1" },
        { "ratio_s2", 40.0f, "40.0:1" },
        { "ratio", 1.0f, "1.0:1" },
        { "knee", 0.3f, "30%" },
        { "knee", 1.0f, "100%" },
        { "knee", 0.0f, "0%" },
        { "mix", 0.29f, "29%" },
        { "mix_s9", 0.57f, "57%" },
        { "distortion", 0.0f, "0 %" },
        { "distortion", 0.25f, "25 %" },
        { "distortion", 1.0f, "100 %" },
        { "dcThreshold", 0.861f, "8.6" },
        { "dcThresholdB", 1.0f, "10.0" },
        { "dcThreshold", 0.0f, "0.0" },
        { "attack", 10.0f, "10.0 ms" },
        { "attack", 0.5f, "0.5 ms" },
        { "attack", 200.0f, "200.0 ms" },
        { "attack", 0.0004f, "0.0 ms" },
        { "release", 100.0f, "100 ms" },
        { "release", 999.0f, "999 ms" },
        { "release", 1000.0f, "1.00 s" },
        { "release", 1234.0f, "1.23 s" },
        { "release", 5000.0f, "5.00 s" },
        { "release", 5.0f, "5 ms" },
        { "scHPF", 20.0f, "20 Hz" },
        { "scHPF", 2000.0f, "2000 Hz" },
        { "scHPF_s3", 216.0f, "216 Hz" },
        { "scLPF", 500.0f, "500 Hz" },
        { "scLPF", 999.0f, "999 Hz" },
        { "scLPF", 1000.0f, "1.0 kHz" },
        { "scLPF", 2435.0f, "2.4 kHz" },
        { "scLPF", 20000.0f, "20.0 kHz" },
        { "sectionMix1", 0.5f, "A 50 / B 50" },
        { "sectionMix2", 0.0f, "A 100 / B 0" },
        { "sectionMix5", 1.0f, "A 0 / B 100" },
        { "sectionMix3", 0.3f, "A 70 / B 30" },
        { "sectionDrive1", 0.0f, "+0.0 dB" },
        { "sectionDrive1", -3.5f, "-3.5 dB" },
        { "sectionOut5", 24.0f, "+24.0 dB" },
        { "sectionOut2", -24.0f, "-24.0 dB" },
        { "sectionDry1", 0.0f, "-inf" },
        { "sectionRet2_3", 0.001f, "-60.0 dB" },
        { "sectionRet5_6", 0.5f, "-6.0 dB" },
        { "sectionDry4", 1.0f, "0.0 dB" },
        { "sectionRet1_1", 2.0f, "6.0 dB" },
        { "sectionSend1_1", -60.0f, "-inf" },
        { "sectionSend3_2", -59.5f, "-inf" },
        { "sectionSend3_2", -59.4f, "-59.4 dB" },
        { "sectionSend5_6", 0.0f, "+0.0 dB" },
        { "sectionSend2_4", 12.0f, "+12.0 dB" },
        { "outCompRef", 0.0f, "0.0" },
        { "outCompRef_s5", -12.5f, "-12.5" },
        { "circuitType", 6.0f, "KV-670" },
        { "stereoMode", 1.0f, "Linked L/R" },
        { "autoGain", 2.0f, "-12 dB" },
        { "ctrlLink", 1.0f, "On" },
        { "scListen", 0.0f, "Off" },
        { "chainSize", 3.0f, "3" },
        { "slotLane_s2", 6.0f, "6" },
    };

    ParameterTestHost host;
    // textFor only converts and never sets a parameter, so rows can share the host and repeat an
    // id in any order.
    for (const auto& c : cases)
        EXPECT_EQ (host.textFor (c.id, c.value), c.text) << c.id << " at " << c.value;
}

// Cutting 0.29999998 * 100 down to a whole number would give 29, so sweeping every whole
// percentage catches a formatter that truncates.
TEST (ParameterTexts, PercentagesReadTheWholeGridValue)
{
    // The framework's grid values sit a hair below many whole percentages (0.3 is stored as
    // 0.29999998); each must still read its own percentage.
    ParameterTestHost host;
    for (int k = 0; k <= 100; ++k)
    {
        const auto percent = juce::String (k);
        auto& knee = host.param ("knee");
        // getText takes the normalised position, and for these four parameters k / 100 is also the
        // share shown, so no convertTo0to1 is needed.
        const auto position = static_cast<float> (k) / 100.0f;
        EXPECT_EQ (knee.getText (position, 0), percent + "%") << k;
        EXPECT_EQ (host.param ("mix_s6").getText (position, 0), percent + "%") << k;
        EXPECT_EQ (host.param ("distortion").getText (position, 0), percent + " %") << k;
        // The A share is the complement of the position: k = 30 must read "A 70 / B 30".
        EXPECT_EQ (host.param ("sectionMix4").getText (position, 0), "A " + juce::String (100 - k) + " / B " + percent) << k;
    }
}

// Calls the text functions directly, because going through a parameter would snap inputs such as
// 999.9 before they were formatted.
TEST (ParameterTexts, ThresholdsAndUnitSwitchesOfTheFunctions)
{
    // Off-grid values the functions still have to get right.
    EXPECT_EQ (linearGainValueText (0.0005f, 0), "-inf");
    // 20 * log10(0.0006) is about -64.4, so the first value above the 0.0005 cut-off prints as a
    // number.
    EXPECT_EQ (linearGainValueText (0.0006f, 0), "-64.4 dB");
    EXPECT_EQ (linearGainValueText (-1.0f, 0), "-inf");
    EXPECT_EQ (sendValueText (-59.5f, 0), "-inf");
    // The "-inf" limit is tested on the value before rounding: -59.49 is above it, yet rounds to
    // the same -59.5 that itself reads "-inf".
    EXPECT_EQ (sendValueText (-59.49f, 0), "-59.5 dB");
    // The fraction is dropped here, not rounded, so "1000 ms" cannot appear just below the switch
    // to seconds.
    EXPECT_EQ (releaseValueText (999.9f, 0), "999 ms");
    EXPECT_EQ (releaseValueText (1000.0f, 0), "1.00 s");
    EXPECT_EQ (lowPassValueText (999.9f, 0), "999 Hz");
    // Negative zero compares equal to zero but can print with a minus sign; both decibel formats
    // must hide it.
    EXPECT_EQ (signedDecibelValueText (-0.0f, 0), "+0.0 dB");
    EXPECT_EQ (decibelValueText (-0.0f, 0), "0.0 dB");
    EXPECT_EQ (ratioValueText (4.28f, 0), "4.3:1");

    // Non-finite input gives some text, never a crash or undefined conversion.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    // 3.0e38 is finite but far outside the integer range, and scaling it by 100 overflows a float,
    // so it exercises conversions that a check for NaN and infinity alone would miss.
    for (auto* fn : { decibelValueText, ratioValueText, percentValueText, characterValueText, dcThresholdValueText,
                      attackValueText, releaseValueText, highPassValueText, lowPassValueText, blendValueText,
                      signedDecibelValueText, linearGainValueText, sendValueText })
        for (float v : { nan, inf, -inf, 3.0e38f })
            EXPECT_FALSE (fn (v, 0).isEmpty());
}

TEST (ParameterTexts, MaximumLengthIsIgnoredExceptByTheFrameworkDefault)
{
    ParameterTestHost host;
    auto& threshold = host.param ("threshold");
    // The full text is longer than the limit of 3 and must still come back whole. getDefaultValue
    // is already normalised, so it can go straight into getText.
    EXPECT_EQ (threshold.getText (threshold.getDefaultValue(), 3), "-30.0 dB");
    auto& lowPass = host.param ("scLPF");
    EXPECT_EQ (lowPass.getText (lowPass.getDefaultValue(), 2), "20.0 kHz");

    // This parameter uses the framework's own text conversion, which does honour the limit:
    // "-12.5" is cut to its first three characters.
    auto& reference = host.param ("outCompRef");
    EXPECT_EQ (reference.getText (reference.convertTo0to1 (-12.5f), 3), "-12");
}

TEST (ParameterTextInput, TypedTextIsReadInNaturalUnits)
{
    // The number is read and its unit ignored, then the result is limited to the range. "30%" is
    // 30, which lands on 1.0 for the knee, and "1.2 s" is 1.2, which lands on 5 ms rather than
    // 1200. Text without a number, such as "dB", counts as 0.
    const TextCase cases[] = {
        { "threshold", -12.0f, "-12 dB" },
        { "ratio", 4.0f, "4:1" },
        { "knee", 1.0f, "30%" },
        { "knee_s2", 0.3f, "0.3" },
        { "release", 1234.0f, "1234" },
        { "release", 5.0f, "1.2 s" },
        { "scLPF", 2435.0f, "2435 Hz" },
        { "sectionRet1_2", 0.5f, " 0.5" },
        { "sectionSend1_1", -60.0f, "-inf" },
        { "sectionRet4_6", 0.0f, "-inf" },
        { "sectionDry2", 0.0f, "-inf dB" },
        { "threshold_s3", 0.0f, "inf" },
        { "threshold_s4", -60.0f, "-inf" },
        { "makeupGain", 50.0f, "1e999" },
        { "outputGain", -50.0f, "-1e40" },
        { "attack", 200.0f, "+inf" },
        { "attack_s2", 0.0f, "-inf" },
        { "inputGain", 0.0f, "dB" },
        { "sectionDrive3", 1.5f, "+1.5 dB" },
    };

    // The values set by the loop stay in this host, and the two checks after it read them back as
    // text.
    ParameterTestHost host;
    for (const auto& c : cases)
        EXPECT_NEAR (host.naturalFromText (c.id, c.text), c.value, 1.0e-4f) << c.id << " from \"" << c.text << '"';

    // "-inf" keeps its meaning on the way back.
    EXPECT_EQ (host.param ("sectionSend1_1").getCurrentValueAsText(), "-inf");
    EXPECT_EQ (host.param ("sectionRet4_6").getCurrentValueAsText(), "-inf");
}

TEST (ParameterTextInput, NotANumberNeverReachesAParameter)
{
    ParameterTestHost host;

    for (auto* p : host.getParameters())
    {
        // Move away from the default first, so keeping the value is told apart from a reset.
        p->setValueNotifyingHost (0.37f);
        // Read back rather than assumed to be 0.37, since a parameter may snap what it is given.
        const auto before = p->getValue();
        const auto id = idOf (p);
        // The tree's raw value is checked alongside the parameter's own, so a NaN cannot slip into
        // one while the other looks right.
        auto* raw = host.tree.getRawParameterValue (id);
        const auto rawBefore = raw->load();

        for (const char* text : { "nan", "NaN", "-nan", " nan dB", "NAN%" })
        {
            const auto position = p->getValueForText (text);
            // A fatal check, so the test stops before a non-finite position is written to the
            // parameter.
            ASSERT_TRUE (std::isfinite (position)) << id << " from \"" << text << '"';
            EXPECT_GE (position, 0.0f) << id;
            EXPECT_LE (position, 1.0f) << id;

            p->setValueNotifyingHost (position);
            // A float parameter must answer NaN text with its current position, leaving both
            // stored values exactly unchanged. Other kinds may move, but only to a finite position
            // within 0 to 1.
            if (isFloat (p))
            {
                EXPECT_EQ (p->getValue(), before) << id << " from \"" << text << '"';
                EXPECT_EQ (raw->load(), rawBefore) << id << " from \"" << text << '"';
            }
            EXPECT_TRUE (std::isfinite (raw->load())) << id;
        }
    }
}

TEST (ParameterTextInput, InfinitiesLandOnTheRangeEnds)
{
    ParameterTestHost host;
    for (auto* p : host.getParameters())
    {
        if (! isFloat (p))
            continue;
        // Positions are normalised, so 1 and 0 are the range ends whatever the natural units.
        // "1e999" exceeds even a double and must act like "inf".
        EXPECT_EQ (p->getValueForText ("inf"), 1.0f) << idOf (p);
        EXPECT_EQ (p->getValueForText ("-inf"), 0.0f) << idOf (p);
        EXPECT_EQ (p->getValueForText ("1e999"), 1.0f) << idOf (p);
        EXPECT_EQ (p->getValueForText ("-1e999"), 0.0f) << idOf (p);
    }
}
