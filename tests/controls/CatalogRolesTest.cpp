// The controller's control catalog names its rows with the shared role table, in the table's
// catalog order, whatever circuit the slot runs.
#include "bridge/ControlCatalog.h"
#include "controls/ControlRoles.h"

#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"

#include <gtest/gtest.h>

TEST (CatalogRoles, CatalogRowsAreTheTablesCatalogRoles)
{
    TarnelCompressorProcessor processor;
    auto* circuit = processor.parameters.getParameter (slotParameterId ("circuitType", 2));
    ASSERT_NE (circuit, nullptr);
    for (int c = 0; c < numCircuits; ++c)
    {
        circuit->setValueNotifyingHost (circuit->convertTo0to1 ((float) c));
        juce::StringArray roles;
        for (const auto& entry : brovane::buildControlCatalog (processor, 2))
            roles.add (entry.role);
        EXPECT_EQ (roles, brovane::catalogRoles()) << "circuit " << c;
    }
}
