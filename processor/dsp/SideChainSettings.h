#pragma once

// The side-chain and meter settings most circuit models keep as they are given: the listen and
// external-key switches, the side-chain low-pass corner (stored; a model that filters with it
// overrides setScLowPass) and the needle reading getMeter returns.

#include "ICompressorCircuit.h"

#include <algorithm>

class SideChainSettings : public ICompressorCircuit
{
public:
    // Hz; stored when finite.
    void setScLowPass (double hz) override
    {
        if (std::isfinite (hz))
            scLowPassHz = hz;
    }
    void setScListen (bool on) override { scListen = on; }
    void setScExternal (bool on) override { scExternal = on; }
    double getMeter() const override { return meterValue; } // dB, needle

protected:
    // Limits a side-chain high-pass corner to 0..maxHz and stores it in corner; false when
    // nothing changed (a NaN corner, or the one already stored).
    static bool storeScHighPass (double hz, double maxHz, double& corner) noexcept
    {
        if (std::isnan (hz))
            return false;
        hz = std::clamp (hz, 0.0, maxHz);
        if (hz == corner)
            return false;
        corner = hz;
        return true;
    }

    double scLowPassHz = 20000.0;
    bool scListen = false;
    bool scExternal = false;
    double meterValue = 0.0;
};
