/*
 * Designs both channels' side-chain filters identically from the two control frequencies, so
 * configure() must run before process() can follow a changed control.
 */
#include "FetSidechain.h"

#include <cmath>

void FetSidechain::configure (const FetModelTables& tables, double highPassHz, double lowPassHz, double sampleRate) noexcept
{
    // The chain's own active flag is not consulted: the bypass follows the control alone.
    emphasisOn = highPassHz > 25.0;
    lowPassOn = lowPassHz < 19000.0;
    // Half the decades above 20 Hz: 200 Hz gives 0.5, 2 kHz gives 1.0.
    amount = emphasisOn ? 0.5 * std::log10 (highPassHz / 20.0) : 0.0;

    for (auto& chain : emphasis)
        designEmphasisChain (chain, tables.scBandHz, tables.scStageDb, 0.0, tables.scOutputDb, amount, sampleRate);

    for (auto& f : lowPass)
    {
        f.highPass = false;
        f.setCutoff (lowPassHz, sampleRate);
    }
}

void FetSidechain::reset() noexcept
{
    for (auto& chain : emphasis)
        chain.reset();
    for (auto& f : lowPass)
        f.reset();
}
