// Sample-by-sample references: every circuit at 44.1, 48 and 96 kHz, compressing and coloured,
// rendered through the whole processor and stored as 32-bit floats. The renders must stay within
// 1e-5 (-100 dBFS) of them sample by sample at host block sizes 1, 37 and 512, so the faster
// paths of the circuits may round differently but never sound different, and the result does not
// depend on how the host cuts its blocks.
//
// The references were written by the straightforward implementation the faster paths replace.
// Regenerate them only after an intended change of the audio:
//     KV5R_WRITE_TOLERANCE_REFERENCES=1 build/tests/processor/test_tolerance_renders
// which rewrites tests/processor/references/samples.f32 in the source tree.

#include "ProcessorTestSupport.h"
#include "support/StoredRenders.h"

#include "processor/ParameterIds.h"
#include "processor/dsp/CircuitRegistry.h"
#include "support/BuiltPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>

using namespace testsupport;

namespace
{
constexpr int renderLength = 3000;
constexpr double tolerance = 1.0e-5;
constexpr std::array<double, 3> rates { 44100.0, 48000.0, 96000.0 };
constexpr std::array<int, 3> hostBlockSizes { 1, 37, 512 };
constexpr int referenceBlockSize = 512;

// Noise and two tones with a level step halfway, so every detector attacks and releases.
void makeSignal (double rate, std::vector<float>& left, std::vector<float>& right)
{
    left.assign ((size_t) renderLength, 0.0f);
    right.assign ((size_t) renderLength, 0.0f);
    juce::Random random (29);
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    for (int i = 0; i < renderLength; ++i)
    {
        const double t = i / rate;
        const double level = i < renderLength / 2 ? 0.6 : 0.08;
        const double n = 0.3 * (2.0 * random.nextDouble() - 1.0);
        left[(size_t) i] = (float) (level * (0.6 * std::sin (twoPi * 220.0 * t) + n));
        right[(size_t) i] = (float) (level * (0.6 * std::sin (twoPi * 1330.0 * t) - 0.5 * n));
    }
}

void compressing (TarnelCompressorProcessor& p)
{
    setParam (p, "threshold", -30.0f);
    setParam (p, "ratio", 4.0f);
    setParam (p, "attack", 2.0f);
    setParam (p, "release", 60.0f);
    setParam (p, "makeupGain", 3.0f);
    setParam (p, "knee", 0.5f);
}

void coloured (TarnelCompressorProcessor& p)
{
    compressing (p);
    setParam (p, "inputGain", 6.0f);
    setParam (p, "distortion", 0.7f);
    setParam (p, "mix", 0.7f);
    setParam (p, "scHPF", 120.0f);
    setParam (p, "stereoMode", 2.0f);
    setParam (p, "timeConstant", 3.0f);
    setParam (p, "el8Audio", 1.0f);
    setParam (p, "arSelect", 1.0f);
}

struct Case
{
    int circuit;
    double rate;
    bool colour;
};

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (int c = 0; c < numCircuits; ++c)
        for (double rate : rates)
            for (bool colour : { false, true })
                cases.push_back ({ c, rate, colour });
    return cases;
}

std::string nameOf (const Case& k)
{
    return "c" + std::to_string (k.circuit) + (k.colour ? "-coloured@" : "-compressing@") + std::to_string ((int) k.rate);
}

// The interleaved stereo output of one case at one host block size.
std::vector<float> render (const Case& k, int hostBlock)
{
    TarnelCompressorProcessor p;
    setParam (p, "circuitType", (float) k.circuit);
    if (k.colour)
        coloured (p);
    else
        compressing (p);
    p.prepareToPlay (k.rate, referenceBlockSize);

    std::vector<float> left, right;
    makeSignal (k.rate, left, right);
    runBlocks (p, left, right, hostBlock);

    std::vector<float> out ((size_t) (2 * renderLength));
    for (int i = 0; i < renderLength; ++i)
    {
        out[(size_t) (2 * i)] = left[(size_t) i];
        out[(size_t) (2 * i + 1)] = right[(size_t) i];
    }
    return out;
}

const char* referencePath() { return builtpaths::toleranceReferenceFile; }
} // namespace

TEST (ToleranceRenders, EveryModelStaysWithinToleranceAtEveryRateAndHostBlockSize)
{
    checkStoredRenders (allCases(), (size_t) (2 * renderLength), referencePath(), "KV5R_WRITE_TOLERANCE_REFERENCES",
                        referenceBlockSize, { hostBlockSizes.begin(), hostBlockSizes.end() }, "at host blocks of",
                        tolerance, render, nameOf);
}
