// Names on a circuit's face and the circuit index of a normalised circuitType value.
#include "editor/CircuitFaces.h"

#include <gtest/gtest.h>

using namespace brovane::editorlayout;

// Indices outside 0..8 take the nearest end: 12 reads as circuit 8 and -3 as circuit 0. Circuits 3
// and 4 must keep different meter labels.
TEST (CircuitFaces, NamesByCircuit)
{
    EXPECT_EQ (circuitDisplayName (0), "KV-D1");
    EXPECT_EQ (circuitDisplayName (8), "KV-1B");
    EXPECT_EQ (circuitDisplayName (12), "KV-1B"); // clamped
    EXPECT_EQ (vuMeterLabel (4), "KV-76 BLUE");
    EXPECT_EQ (vuMeterLabel (3), "KV-76");
    EXPECT_EQ (vuMeterLabel (6), "KV-670");
    EXPECT_EQ (characterTickLabels (0), juce::StringArray ("CLEAN", "", "CRYSTAL"));
    EXPECT_EQ (characterTickLabels (7), juce::StringArray ("CLEAN", "", "CRUSH"));
    EXPECT_EQ (characterTickLabels (-3), juce::StringArray ("CLEAN", "", "CRYSTAL"));
}

// The index is the value times 8, rounded with ties to even and held within 0..8. So 0.126 gives
// 1.008 and circuit 1, while 3.0 stops at 8. NaN has no nearest circuit and falls back to 0.
TEST (CircuitFaces, CircuitIndexOfANormalisedValue)
{
    struct Case
    {
        float value;
        int circuit;
    };
    for (const auto& c : { Case { 0.5f, 4 }, Case { 0.0f, 0 }, Case { 1.0f, 8 }, Case { 0.0625f, 0 } /* 0.5: tie to even */,
                           Case { 0.1875f, 2 } /* 1.5 */, Case { 0.3125f, 2 } /* 2.5 */, Case { 0.126f, 1 }, Case { -1.0f, 0 }, Case { 3.0f, 8 },
                           Case { std::numeric_limits<float>::quiet_NaN(), 0 } })
        EXPECT_EQ (circuitIndexFromNormalised (c.value), c.circuit) << c.value;
}
