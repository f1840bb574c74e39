/*
 * Pins the drawing data that brovane::circuitSkin returns for a circuit index. The expected table
 * holds literal values, one row per circuit and the default record in the last row, and
 * expectRecord compares a returned record with a row field by field. Rows are looked up by
 * position, so their order must follow the circuit indices. Besides values the tests compare
 * addresses: repeated calls must give the same object, and out-of-range indices must share one
 * default object.
 */
#include "processor/dsp/CircuitRegistry.h"
#include "skin/CircuitSkin.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace
{
struct ExpectedSkin
{
    int index;
    int style, knobKind;
    juce::uint32 ink, label, tick, scale;
    bool darkInk, hardwareKeys;
};

// Index 9 stands for the default record.
const ExpectedSkin expected[] = {
    { 0, 7, 3, 0xffcfd4da, 0xff9aa1a9, 0xccc4cdd2, 0xffb9c4cb, false, false },
    { 1, 1, 5, 0xfff2f2f2, 0xfff2f2f2, 0xebe8e8e6, 0xff9d9da3, false, true },
    { 2, 2, 7, 0xfff2f2f2, 0xfff2f2f2, 0xebe8e8e6, 0xff9d9da3, false, true },
    { 3, 0, 1, 0xffb9b9bd, 0xffa8a8ad, 0xd9969696, 0xff9d9da3, false, false },
    { 4, 3, 1, 0xff24241f, 0xff2a2a24, 0xcc2e2e28, 0xff2c2c26, true, false },
    { 5, 4, 9, 0xff24241f, 0xff2a2a24, 0xcc2e2e28, 0xff2c2c26, true, false },
    { 6, 5, 11, 0xffe8e0cc, 0xffe4dcc8, 0xcce4dcc8, 0xffded6c2, false, false },
    { 7, 6, 14, 0xfff4f4f4, 0xfff2f2f2, 0xd9f0f0f0, 0xffe8e8e8, false, false },
    { 8, 8, 16, 0xffcfd4da, 0xff9aa1a9, 0xccc4cdd2, 0xffb9c4cb, false, false },
    { 9, 0, 0, 0xffb9b9bd, 0xffa8a8ad, 0xd9969696, 0xff9d9da3, false, false },
};

// The checks are non-fatal, so one run reports all wrong fields of a record, and the trace names
// the row.
void expectRecord (const brovane::CircuitSkin& s, const ExpectedSkin& e)
{
    SCOPED_TRACE (e.index);
    EXPECT_EQ (s.style, e.style);
    EXPECT_EQ (s.knobKind, e.knobKind);
    EXPECT_EQ (s.ink.getARGB(), e.ink);
    EXPECT_EQ (s.labelColour.getARGB(), e.label);
    EXPECT_EQ (s.tickColour.getARGB(), e.tick);
    EXPECT_EQ (s.scaleColour.getARGB(), e.scale);
    EXPECT_EQ (s.darkInk, e.darkInk);
    EXPECT_EQ (s.hardwareKeys, e.hardwareKeys);
}
} // namespace

TEST (CircuitSkin, EveryCircuitHasItsRecord)
{
    for (int i = 0; i < numCircuits; ++i)
    {
        const auto* s = brovane::circuitSkin (i);
        ASSERT_NE (s, nullptr);
        expectRecord (*s, expected[i]);
    }
}

TEST (CircuitSkin, AnyOtherIndexGivesTheDefaultRecord)
{
    const auto* def = brovane::circuitSkin (9);
    ASSERT_NE (def, nullptr);
    expectRecord (*def, expected[9]);

    for (const int index : { -1, 9, 10, 1000, INT_MIN, INT_MAX })
    {
        SCOPED_TRACE (index);
        EXPECT_EQ (brovane::circuitSkin (index), def);
    }
    // Pointers are compared here, not contents: circuit 3 nearly equals the default but still
    // needs a record of its own.
    for (int i = 0; i < numCircuits; ++i)
        EXPECT_NE (brovane::circuitSkin (i), def);
}

TEST (CircuitSkin, RecordsAreStableAndStylesUnique)
{
    std::set<int> styles;
    for (int i = 0; i < numCircuits; ++i)
    {
        EXPECT_EQ (brovane::circuitSkin (i), brovane::circuitSkin (i));
        styles.insert (brovane::circuitSkin (i)->style);
    }
    // Circuits 0 to 8 use styles 7, 1, 2, 0, 3, 4, 5, 6 and 8; two circuits sharing a style would
    // shrink the set.
    EXPECT_EQ (styles.size(), 9u);

    // Circuit 3 is the default in every field but the knob kind.
    const auto& a = *brovane::circuitSkin (3);
    const auto& d = *brovane::circuitSkin (-1);
    EXPECT_EQ (a.style, d.style);
    EXPECT_EQ (a.ink, d.ink);
    EXPECT_EQ (a.tickColour, d.tickColour);
    EXPECT_NE (a.knobKind, d.knobKind);
}
