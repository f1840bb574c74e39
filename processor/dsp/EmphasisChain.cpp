/*
 * Turns decibel settings into the linear figures EmphasisChain::process multiplies by: a
 * coefficient and an added gain for each stage, then the output scale. The amount scales decibels
 * before conversion, so 0 gives gains of 0 and a scale of 1.
 */
#include "EmphasisChain.h"

#include <cmath>

void designEmphasisChain (EmphasisChain& chain, const std::array<double, EmphasisChain::numStages>& bandFrequenciesHz,
                          double stageDb, double lastStageExtraDb, double outputDb, double amount,
                          double sampleRate) noexcept
{
    // Non-finite figures would poison every sample through the chain: they count as 0.
    const auto finiteOrZero = [] (double v) { return std::isfinite (v) ? v : 0.0; };
    amount = finiteOrZero (amount);
    stageDb = finiteOrZero (stageDb);
    lastStageExtraDb = finiteOrZero (lastStageExtraDb);
    outputDb = finiteOrZero (outputDb);

    chain.active = amount > 1e-4;

    for (size_t k = 0; k < (size_t) EmphasisChain::numStages; ++k)
    {
        chain.stages[k].a = OnePoleFilter::coefficientFor (bandFrequenciesHz[k], sampleRate);
        chain.stages[k].highPass = true;
    }

    // process adds the scaled high-pass output to the signal itself, so the unity part is taken
    // off: 6 dB gives about 0.995.
    const auto gainMinusOne = [] (double db) { return std::pow (10.0, db / 20.0) - 1.0; };

    for (size_t k = 0; k < (size_t) EmphasisChain::numStages - 1; ++k)
        chain.gains[k] = gainMinusOne (stageDb * amount);
    chain.gains[EmphasisChain::numStages - 1] = gainMinusOne ((stageDb + lastStageExtraDb) * amount);
    chain.outputScale = std::pow (10.0, outputDb * amount / 20.0);
}
