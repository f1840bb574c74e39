/*
 * Collects sheet-drawing functions as static registrations run at start-up and hands them out
 * sorted by name; nothing is drawn until a caller invokes a stored function.
 */
#include "SheetRegistry.h"

#include "processor/dsp/CircuitRegistry.h"

#include <algorithm>

static_assert (gallery::numSkins == numCircuits + 1, "a skin per circuit, then the default");

namespace gallery
{
namespace
{
// Function-local so registrations from any file's static initialisers find it built.
std::vector<Sheet>& sheetList()
{
    static std::vector<Sheet> sheets;
    return sheets;
}
} // namespace

std::vector<Sheet> registeredSheets()
{
    // Sorts a copy, since the order of static initialisation across files is unspecified.
    auto sheets = sheetList();
    std::sort (sheets.begin(), sheets.end(), [] (const Sheet& a, const Sheet& b) { return a.name < b.name; });
    return sheets;
}

SheetRegistration::SheetRegistration (const char* name, std::function<juce::Image()> draw)
{
    sheetList().push_back ({ name, std::move (draw) });
}

juce::String skinName (int skinIndex)
{
    // The index check comes first, so a rejected index gives "default" without touching the array.
    return isCircuitIndex (skinIndex) ? juce::String (circuitRegistry[(size_t) skinIndex].displayName) : juce::String ("default");
}
} // namespace gallery
