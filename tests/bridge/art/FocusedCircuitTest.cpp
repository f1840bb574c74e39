// The circuit a negative "circuit" stands for: the focused slot's circuitType, as the bridge
// reads it from a real processor.
#include "ArtReplyProbes.h"
#include "bridge/ControlCatalog.h"
#include "bridge/art/ButtonArt.h"
#include "bridge/art/FaceplateArt.h"
#include "bridge/art/MeterFaceArt.h"

#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"

#include <gtest/gtest.h>

using namespace brovane::art;
using arttest::request;

TEST (FocusedCircuit, NegativeCircuitFollowsTheFocusedSlot)
{
    TarnelCompressorProcessor processor;
    // The focus moves to slot 2 and the circuit is set on that same slot, so reading another slot
    // would not find the 7 set here.
    processor.setFocusedSlot (2);
    auto* circuitType = processor.parameters.getParameter (slotParameterId ("circuitType", 2));
    ASSERT_NE (circuitType, nullptr);
    // setValueNotifyingHost takes a normalised value from 0 to 1, so the circuit number has to be
    // converted first.
    circuitType->setValueNotifyingHost (circuitType->convertTo0to1 (7.0f));

    const int focused = brovane::catalogCircuitOfSlot (processor, processor.focusedSlot.load());
    EXPECT_EQ (focused, 7);
    EXPECT_EQ ((int) buildMeterFaceArt (request (R"({"circuit": -5})"), focused)["circuit"], 7);
    EXPECT_EQ ((int) buildPlateArt (request (R"({"circuit": -5, "w": 64, "h": 32})"), focused)["circuit"], 7);
    // A request without "circuit" follows the focus like a negative one.
    EXPECT_EQ ((int) buildButtonArt (request ("{}"), focused)["circuit"], 7);
    // A number above the last circuit does not follow the focus; it is limited to 8.
    EXPECT_EQ ((int) buildButtonArt (request (R"({"circuit": 12})"), focused)["circuit"], 8);
}
