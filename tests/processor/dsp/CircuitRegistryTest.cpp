// The circuit registry: names a host or a user can pick a circuit by, and the conversions
// between a circuit index and the circuitType parameter's plain and normalised values.
#include "processor/dsp/CircuitRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

TEST (CircuitRegistry, NamesAndClassesAreUnique)
{
    // A state, a preset or "--set circuitType=KV-76" finds a circuit by its name.
    std::set<std::string> names, classes;
    for (const auto& row : circuitRegistry)
    {
        EXPECT_TRUE (names.insert (row.displayName).second) << row.displayName;
        EXPECT_TRUE (classes.insert (row.className).second) << row.className;
    }
}

TEST (CircuitRegistry, EveryIndexSurvivesTheParameterValues)
{
    for (const auto& row : circuitRegistry)
    {
        SCOPED_TRACE (row.displayName);
        EXPECT_EQ (circuitIndexFromNormalised (normalisedFromCircuitIndex (row.index)), row.index);
        EXPECT_EQ (circuitIndexFromPlain ((double) row.index), row.index);
    }
    EXPECT_EQ (normalisedFromCircuitIndex (circuitBrovaneDigital), 0.0f);
    EXPECT_EQ (normalisedFromCircuitIndex (circuitTT1B), 1.0f);
    EXPECT_EQ (normalisedFromCircuitIndex (-3), 0.0f);
    EXPECT_EQ (normalisedFromCircuitIndex (numCircuits + 3), 1.0f);
}

TEST (CircuitRegistry, PlainValuesRoundToTheNearestCircuitWithinTheRange)
{
    struct Case
    {
        double value;
        int circuit;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& c : { Case { 2.4, 2 }, Case { 2.5, 3 } /* halves away from zero */, Case { 7.6, 8 }, Case { -0.4, 0 },
                           Case { -7.0, 0 }, Case { 12.0, 8 }, Case { 1.0e30, 8 }, Case { -1.0e30, 0 }, Case { inf, 0 },
                           Case { -inf, 0 }, Case { std::nan (""), 0 } })
        EXPECT_EQ (circuitIndexFromPlain (c.value), c.circuit) << c.value;
}
