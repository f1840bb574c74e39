// Prints, per circuit, the real-time factor of the whole processor with one slot and with ten
// slots in series at 48 and 96 kHz, and for one slot at 48 kHz the share of the block call
// spent outside the circuit and the saturation stage. Set-up: stereo, 512-sample blocks,
// uniform white noise peaking at -12 dBFS, every slot compressing (threshold -30 dB, ratio 4),
// the median of several runs, timed in the thread's CPU time. KV5R_BENCH_SECONDS scales the length of audio per run (default 4
// seconds for one slot; ten slots run a quarter of it); KV5R_BENCH_CIRCUIT picks one circuit.
// Asserts nothing.
//
// The share outside compares the one-slot processor with the circuit and the saturation stage
// run alone in the same sub-blocks, block by block in turn: the processor's own generator of
// sub-block lengths, from its starting seed, on a settled processor's own slot. A circuit's cost per call therefore counts as the
// circuit's, and "outside" is the processor's own work: the slot around the circuit (statistics,
// alignment, output and automatic gain, guards), routing, smoothing and the meters.
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"
#include "processor/dsp/CircuitRegistry.h"
#include "processor/slot/CompressorSlot.h"

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <vector>

namespace
{
constexpr int block = 512;
constexpr int runs = 5;
constexpr float noisePeak = 0.2511886f; // -12 dBFS

double secondsPerRun()
{
    if (const char* text = std::getenv ("KV5R_BENCH_SECONDS"))
        if (const double s = std::atof (text); s > 0.0)
            return s;
    return 4.0;
}

void set (TarnelCompressorProcessor& p, const juce::String& id, float value)
{
    if (auto* param = p.parameters.getParameter (id))
        param->setValueNotifyingHost (param->convertTo0to1 (value));
}

struct Noise
{
    std::vector<float> left, right;

    explicit Noise (int length)
    {
        left.resize ((size_t) length);
        right.resize ((size_t) length);
        unsigned state = 12345u;
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return noisePeak * (2.0f * (float) (state >> 8) / 16777216.0f - 1.0f);
        };
        for (int i = 0; i < length; ++i)
        {
            left[(size_t) i] = next();
            right[(size_t) i] = next();
        }
    }
};

// CPU time of this thread: the figures hold on a machine busy with other work.
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename Body>
double timeBlocks (const Noise& noise, int blocks, Body&& body)
{
    juce::AudioBuffer<float> buffer (2, block);
    const int noiseBlocks = (int) noise.left.size() / block;
    const double start = threadSeconds();
    for (int b = 0; b < blocks; ++b)
    {
        const size_t offset = (size_t) ((b % noiseBlocks) * block);
        buffer.copyFrom (0, 0, noise.left.data() + offset, block);
        buffer.copyFrom (1, 0, noise.right.data() + offset, block);
        body (buffer);
    }
    return threadSeconds() - start;
}

// Sets up the processor with the given number of compressing slots in series and runs it until
// its parameters have settled.
void settledProcessor (TarnelCompressorProcessor& p, int circuit, int slots, double rate, const Noise& noise, int blocks)
{
    set (p, "chainSize", (float) slots);
    for (int s = 0; s < slots; ++s)
    {
        set (p, slotParameterId ("circuitType", s), (float) circuit);
        set (p, slotParameterId ("threshold", s), -30.0f);
        set (p, slotParameterId ("ratio", s), 4.0f);
    }
    p.prepareToPlay (rate, block);
    juce::MidiBuffer midi;
    timeBlocks (noise, blocks / 8 + 1, [&] (auto& buffer) { p.processBlock (buffer, midi); });
}

// Real-time factor of the processor with the given number of compressing slots in series.
double processorFactor (int circuit, int slots, double rate, double seconds, const Noise& noise)
{
    std::vector<double> factors;
    for (int run = 0; run < runs; ++run)
    {
        TarnelCompressorProcessor p;
        const int blocks = std::max (1, (int) (seconds * rate / block));
        settledProcessor (p, circuit, slots, rate, noise, blocks);
        juce::MidiBuffer midi;
        const double elapsed = timeBlocks (noise, blocks, [&] (auto& buffer) { p.processBlock (buffer, midi); });
        factors.push_back ((blocks * block / rate) / elapsed);
    }
    return median (factors);
}

// The one-slot processor's real-time factor and its share outside the circuit and the
// saturation stage. Each run alternates block by block between the processor and the circuit
// with the saturation stage alone, as a second settled one-slot processor holds them (its own
// slot, so they run with exactly the settings the processor gives them), called in the
// processor's sub-blocks: both see the same load on a shared machine. The share is the median
// of the runs' shares; time per second of audio is 1/factor, and the share outside is what the
// processor spends beyond the circuit and the saturation stage.
struct OneSlotFigures
{
    double factor = 0.0, outside = 0.0;
};

OneSlotFigures oneSlotFigures (int circuit, double rate, double seconds, const Noise& noise)
{
    std::vector<double> factors, shares;
    for (int run = 0; run < runs; ++run)
    {
        TarnelCompressorProcessor whole, alone;
        const int blocks = std::max (1, (int) (seconds * rate / block));
        settledProcessor (whole, circuit, 1, rate, noise, blocks);
        settledProcessor (alone, circuit, 1, rate, noise, blocks);
        CompressorSlot& slot = alone.getSlot (0);
        auto& running = slot.getCurrent();
        auto& saturation = slot.getSaturation();
        uint32_t seed = TarnelCompressorProcessor::initialSubBlockSeed;
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> wholeBuffer (2, block), aloneBuffer (2, block);
        const int noiseBlocks = (int) noise.left.size() / block;
        double wholeSeconds = 0.0, aloneSeconds = 0.0;
        for (int b = 0; b < blocks; ++b)
        {
            const size_t offset = (size_t) ((b % noiseBlocks) * block);
            for (auto* buffer : { &wholeBuffer, &aloneBuffer })
            {
                buffer->copyFrom (0, 0, noise.left.data() + offset, block);
                buffer->copyFrom (1, 0, noise.right.data() + offset, block);
            }
            const double start = threadSeconds();
            whole.processBlock (wholeBuffer, midi);
            const double middle = threadSeconds();
            float* l = aloneBuffer.getWritePointer (0);
            float* r = aloneBuffer.getWritePointer (1);
            for (int pos = 0; pos < block;)
            {
                const int k = std::min (TarnelCompressorProcessor::nextSubBlockLength (seed, 0.0, rate), block - pos);
                running.process (l + pos, r + pos, nullptr, nullptr, k);
                saturation.process (l + pos, r + pos, k);
                pos += k;
            }
            aloneSeconds += threadSeconds() - middle;
            wholeSeconds += middle - start;
        }
        const double audio = blocks * block / rate;
        factors.push_back (audio / wholeSeconds);
        shares.push_back (std::max (0.0, 1.0 - aloneSeconds / wholeSeconds));
    }
    return { median (factors), median (shares) };
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const double seconds = secondsPerRun();
    const Noise noise (1 << 16);

    std::printf ("circuit speed: real-time factor of the processor, stereo, %d-sample blocks, noise at -12 dBFS,\n"
                 "threshold -30 dB, ratio 4, median of %d runs of %.1f s (ten slots: %.1f s)\n",
                 block, runs, seconds, seconds / 4.0);
    std::printf ("%-8s %12s %12s %12s %12s %16s\n", "circuit", "1 slot 48k", "10 slots 48k", "1 slot 96k",
                 "10 slots 96k", "outside (1, 48k)");
    // KV5R_BENCH_CIRCUIT=n (0..8) or a circuit's name (KV-76) measures that circuit alone;
    // KV5R_BENCH_ONE_SLOT=1 measures only the one-slot chain at 48 kHz and its share outside (for
    // a profiler; the other columns read 0).
    const char* only = std::getenv ("KV5R_BENCH_CIRCUIT");
    const bool oneSlotOnly = std::getenv ("KV5R_BENCH_ONE_SLOT") != nullptr;
    for (int c = 0; c < numCircuits; ++c)
    {
        if (only != nullptr && std::strcmp (only, circuitInfo (c).displayName) != 0
            && ! (std::isdigit ((unsigned char) only[0]) && std::atoi (only) == c))
            continue;
        const auto one48 = oneSlotFigures (c, 48000.0, seconds, noise);
        const double ten48 = oneSlotOnly ? 0.0 : processorFactor (c, 10, 48000.0, seconds / 4.0, noise);
        const double one96 = oneSlotOnly ? 0.0 : processorFactor (c, 1, 96000.0, seconds, noise);
        const double ten96 = oneSlotOnly ? 0.0 : processorFactor (c, 10, 96000.0, seconds / 4.0, noise);
        std::printf ("%-8s %11.1fx %11.1fx %11.1fx %11.1fx %15.1f%%\n", circuitInfo (c).displayName, one48.factor, ten48, one96, ten96,
                     100.0 * one48.outside);
        std::fflush (stdout);
    }
    return 0;
}
