#pragma once

// The write-or-compare flow of the tests that hold renders to stored 32-bit float samples:
// with the named environment variable set it rewrites the file from the renders at the
// reference cut; otherwise every case, rendered at every cut (host block size or call length),
// must stay within the tolerance of its stored samples sample by sample. A NaN counts as the
// worst difference. KV5R_PRINT_TOLERANCES prints the largest difference of each render.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// render (case, cut) gives perCase interleaved samples; nameOf (case) names the case.
template <typename Case, typename Render, typename Name>
void checkStoredRenders (const std::vector<Case>& cases, size_t perCase, const char* path, const char* writeVariable,
                         int referenceCut, const std::vector<int>& cuts, const char* cutWords, double tolerance,
                         Render&& render, Name&& nameOf)
{
    if (std::getenv (writeVariable) != nullptr)
    {
        std::ofstream out (path, std::ios::binary);
        for (const auto& k : cases)
        {
            const std::vector<float> samples = render (k, referenceCut);
            out.write (reinterpret_cast<const char*> (samples.data()), (std::streamsize) (samples.size() * sizeof (float)));
        }
        SUCCEED() << "references written to " << path;
        return;
    }

    std::ifstream in (path, std::ios::binary);
    ASSERT_TRUE (in.good()) << "no references in " << path;
    std::vector<float> stored (perCase * cases.size());
    in.read (reinterpret_cast<char*> (stored.data()), (std::streamsize) (stored.size() * sizeof (float)));
    ASSERT_EQ ((size_t) in.gcount(), stored.size() * sizeof (float)) << "the reference file is short";

    for (size_t c = 0; c < cases.size(); ++c)
    {
        const float* reference = stored.data() + c * perCase;
        for (int cut : cuts)
        {
            const std::vector<float> actual = render (cases[c], cut);
            double worst = 0.0;
            size_t worstAt = 0;
            for (size_t i = 0; i < perCase; ++i)
            {
                const double d = std::abs ((double) actual[i] - (double) reference[i]);
                if (! (d <= worst))
                {
                    worst = std::isfinite (d) ? d : 1.0e30;
                    worstAt = i;
                }
            }
            const std::string name = nameOf (cases[c]);
            EXPECT_LE (worst, tolerance) << name << " " << cutWords << " " << cut << ": largest difference at sample "
                                         << worstAt / 2 << (worstAt % 2 == 0 ? " left" : " right");
            if (std::getenv ("KV5R_PRINT_TOLERANCES") != nullptr)
                std::printf ("%-22s %s %3d: largest difference %.3g\n", name.c_str(), cutWords, cut, worst);
        }
    }
}

// Runs a circuit over left and right in calls of 1, 2, ... up to maxCall samples in turn (so the
// cuts fall everywhere) and returns its output interleaved, as the stored renders keep it.
template <typename Circuit>
std::vector<float> processInCycledCalls (Circuit& circuit, std::vector<float> left, std::vector<float> right, int maxCall)
{
    const int length = (int) left.size();
    for (int i = 0, call = 0; i < length; ++call)
    {
        const int n = std::min (1 + call % maxCall, length - i);
        circuit.process (left.data() + i, right.data() + i, nullptr, nullptr, n);
        i += n;
    }

    std::vector<float> out (2 * left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    return out;
}

// The stored-render tests' signal: a tone on each side (leftHz, rightHz) with white noise from the
// given seed, in bursts of 500 samples that alternate between 0.7 and quietLevel, so a compressor
// attacks and releases in turn.
struct BurstSignal
{
    std::vector<float> left, right;
};

inline BurstSignal burstSignal (int length, double rate, unsigned seed, double quietLevel, double leftHz, double rightHz)
{
    BurstSignal s { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    const double twoPi = 6.283185307179586;
    for (int i = 0; i < length; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const double n = 0.3 * (2.0 * (double) (seed >> 8) / 16777216.0 - 1.0);
        const double t = i / rate;
        const double level = (i / 500) % 2 == 0 ? 0.7 : quietLevel;
        s.left[(size_t) i] = (float) (level * (0.6 * std::sin (twoPi * leftHz * t) + n));
        s.right[(size_t) i] = (float) (level * (0.6 * std::sin (twoPi * rightHz * t) - 0.5 * n));
    }
    return s;
}
