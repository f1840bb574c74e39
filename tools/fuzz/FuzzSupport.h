#pragma once

// What the project's libFuzzer targets share: the framework and the plug-in's services set up
// once for the whole run (never shut down: the fuzzer exits without unwinding), and the check
// that a processor's parameters all hold finite values from 0 to 1 with no bulk apply left open.

#include "plugin/PluginServices.h"
#include "processor/TarnelCompressorProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kv5rfuzz
{
[[noreturn]] inline void fail (const char* fuzzer, const char* what)
{
    std::fprintf (stderr, "%s: %s\n", fuzzer, what);
    __builtin_trap();
}

inline void initialise()
{
    juce::initialiseJuce_GUI();
    installPluginServices(); // the processors get their bridge, as in the plug-in
}

// The processor every input goes through.
inline TarnelCompressorProcessor& processor()
{
    static auto* p = new TarnelCompressorProcessor(); // never destroyed, as the framework is not
    return *p;
}

inline void checkParameters (const TarnelCompressorProcessor& p, const char* fuzzer)
{
    for (auto* q : p.getParameters())
    {
        const float v = q->getValue();
        if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
            fail (fuzzer, "a parameter holds a value outside 0..1");
    }
    if (p.getApplyCounter() != 0)
        fail (fuzzer, "the apply counter was left raised");
}
} // namespace kv5rfuzz
