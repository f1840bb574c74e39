// Hostile audio through the whole processor: NaN, infinities, bursts of huge samples, denormals
// and DC, through random settings and routing, odd rates and block sizes, with the host bypass
// switched on and off and called directly. Whatever comes in, what leaves the processor is
// finite, and what the slots take as silence (not finite, or beyond their input bound) is
// silence on every path, in the block that carries it and in every block after it.
#include "ProcessorTestSupport.h"

#include "processor/slot/CompressorSlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

using namespace testsupport;

namespace
{
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// Samples the slots take as silence: not finite, or beyond their input bound.
constexpr float unusable[] = { notANumber, inf, -inf, 1.0e30f, -3.0e38f, std::numeric_limits<float>::max(), 1000.5f, -1001.0f };

// What the hostile source emits for a stretch of samples.
enum class Kind
{
    noise,
    loud, // just inside the slots' input bound
    huge, // finite, beyond it
    nan,
    posInf,
    negInf,
    denormal,
    dc,
    silence,
    count
};

struct HostileSource
{
    explicit HostileSource (uint32_t seed)
        : random (seed) {}

    // Fills n samples of one channel; each stretch of 1 to 600 samples is of a kind of its own.
    void fill (float* data, int n)
    {
        std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
        for (int i = 0; i < n; ++i)
        {
            if (left-- <= 0)
            {
                kind = (Kind) std::uniform_int_distribution<int> (0, (int) Kind::count - 1) (random);
                left = std::uniform_int_distribution<int> (1, 600) (random);
                level = std::pow (10.0f, std::uniform_real_distribution<float> (-3.0f, 0.5f) (random));
            }
            const float sign = unit (random) < 0.0f ? -1.0f : 1.0f;
            switch (kind)
            {
                case Kind::noise: data[i] = level * unit (random); break;
                case Kind::loud: data[i] = sign * 999.0f; break;
                case Kind::huge: data[i] = sign * std::pow (10.0f, std::uniform_real_distribution<float> (3.01f, 38.5f) (random)); break;
                case Kind::nan: data[i] = notANumber; break;
                case Kind::posInf: data[i] = inf; break;
                case Kind::negInf: data[i] = -inf; break;
                case Kind::denormal: data[i] = 1.0e-40f * unit (random); break;
                case Kind::dc: data[i] = sign * level; break;
                case Kind::silence:
                case Kind::count: data[i] = 0.0f; break;
            }
        }
    }

    std::mt19937 random;
    Kind kind = Kind::noise;
    int left = 0;
    float level = 0.1f;
};

float unit (std::mt19937& random)
{
    return std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
}

// Every parameter but the host bypass at a random position, at either end of its range or at its
// default; half the time then the loudest chain: ten slots, every section gain and send at its
// top, every slot's makeup and output at theirs.
void randomiseSettings (TarnelCompressorProcessor& p, std::mt19937& random)
{
    for (auto* param : p.getParameters())
        if (param != p.getBypassParameter())
        {
            const float pick = unit (random);
            float position = param->getDefaultValue();
            if (pick < 0.4f)
                position = unit (random);
            else if (pick < 0.8f)
                position = pick < 0.6f ? 0.0f : 1.0f;
            param->setValueNotifyingHost (position);
        }

    if (unit (random) < 0.5f)
    {
        setParam (p, "chainSize", 10.0f);
        for (int n = 1; n <= TarnelCompressorProcessor::numSections; ++n)
        {
            setParam (p, sectionParameterId ("sectionDrive", n), 24.0f);
            setParam (p, sectionParameterId ("sectionOut", n), 24.0f);
            setParam (p, sectionParameterId ("sectionDry", n), 2.0f);
            for (int j = 1; j <= TarnelCompressorProcessor::numLanes; ++j)
            {
                setParam (p, sectionLaneParameterId ("sectionSend", n, j), 12.0f);
                setParam (p, sectionLaneParameterId ("sectionRet", n, j), 2.0f);
            }
        }
        for (int s = 0; s < TarnelCompressorProcessor::numSlots; ++s)
        {
            setParam (p, slotParameterId ("outputGain", s), 24.0f);
            setParam (p, slotParameterId ("makeupGain", s), 40.0f);
        }
    }
}

// A few parameters written as a host may write them: not finite, or far outside 0..1.
void writeHostileValues (TarnelCompressorProcessor& p, std::mt19937& random)
{
    const float values[] = { notANumber, inf, -inf, -1.0e30f, 2.0f };
    const auto& params = p.getParameters();
    for (int k = 0; k < 8; ++k)
        params[std::uniform_int_distribution<int> (0, params.size() - 1) (random)]->setValueNotifyingHost (
            values[std::uniform_int_distribution<size_t> (0, std::size (values) - 1) (random)]);
}

juce::AudioProcessor::BusesLayout layoutOf (int inputs, int outputs, bool sidechain)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (inputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.inputBuses.add (sidechain ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled());
    layout.outputBuses.add (outputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    return layout;
}

// Renders per run; more in the plain Release build, fewer where sanitizers or the framework's
// checks slow every sample down. KV5R_HOSTILE_RUNS asks for a longer soak.
int hostileRuns()
{
    if (const char* text = std::getenv ("KV5R_HOSTILE_RUNS"))
        return std::max (1, std::atoi (text));
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || ! defined(NDEBUG)
    return 6;
#else
    return 24;
#endif
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}
} // namespace

TEST (HostileAudio, EveryOutputSampleIsFinite)
{
    const double rates[] = { 11025.0, 22050.0, 32000.0, 44100.0, 88200.0, 192000.0 };
    const int prepared[] = { 7, 33, 141, 512, 1024 };
    std::mt19937 random (20240611u);
    juce::MidiBuffer midi;
    long samples = 0, nonFinite = 0;
    juce::String firstFault;

    const int runs = hostileRuns();
    for (int run = 0; run < runs; ++run)
    {
        const double rate = rates[(size_t) run % std::size (rates)];
        const int maxBlock = prepared[std::uniform_int_distribution<size_t> (0, std::size (prepared) - 1) (random)];
        // Mono to mono, mono to stereo, stereo to stereo; a side chain on every third run.
        const int layoutKind = run % 4;
        const int inputs = layoutKind < 2 ? 1 : 2, outputs = layoutKind == 0 ? 1 : 2;

        TarnelCompressorProcessor p;
        ASSERT_TRUE (p.setBusesLayout (layoutOf (inputs, outputs, run % 3 == 0)));
        randomiseSettings (p, random);
        p.prepareToPlay (rate, maxBlock);

        std::vector<HostileSource> sources;
        for (int c = 0; c < 4; ++c)
            sources.emplace_back (random());
        const int channels = std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, 4096);

        for (long done = 0, block = 0; done < (long) (rate * 0.5); ++block)
        {
            // The prepared size, shorter, or longer up to 4096.
            const float pick = unit (random);
            const int n = pick < 0.4f   ? maxBlock
                          : pick < 0.8f ? std::uniform_int_distribution<int> (1, maxBlock) (random)
                                        : std::uniform_int_distribution<int> (maxBlock, 4096) (random);
            buffer.setSize (channels, n, false, false, true);
            for (int c = 0; c < channels; ++c)
                sources[(size_t) std::min (c, 3)].fill (buffer.getWritePointer (c), n);

            const float action = unit (random);
            if (action < 0.03f)
                setParam (p, "bypass", p.getBypassParameter()->getValue() > 0.5f ? 0.0f : 1.0f);
            else if (action < 0.06f)
                randomiseSettings (p, random);
            else if (action < 0.08f)
                writeHostileValues (p, random);

            // The host calls the bypassed block itself now and then, whatever the parameter says.
            const bool direct = unit (random) < 0.1f;
            if (direct)
                p.processBlockBypassed (buffer, midi);
            else
                p.processBlock (buffer, midi);

            for (int c = 0; c < p.getMainBusNumOutputChannels(); ++c)
                for (int i = 0; i < n; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)) && nonFinite++ == 0)
                        firstFault << "run " << run << " at " << rate << " Hz prepared for " << maxBlock << ", block " << block << " of "
                                   << n << (direct ? " (bypassed block)" : "") << ", channel " << c << " sample " << i;
            samples += n;
            done += n;
        }
    }

    EXPECT_EQ (nonFinite, 0) << "in " << samples << " samples, the first " << firstFault;
}

// A twin gets zeros where the other gets what the slots take as silence: through a serial slot,
// a parallel section's lanes and dry lane, a slot's bypass fade, the host bypass's fades both
// ways, bypassed blocks the host calls itself and blocks longer than prepared, both give the
// same output, bit for bit.
TEST (HostileAudio, InputTheSlotsTakeAsSilenceIsSilenceOnEveryPath)
{
    const double rate = 44100.0;
    TarnelCompressorProcessor hostile, twin;
    for (auto* p : { &hostile, &twin })
    {
        // A section of two lanes first (its dry lane takes the chain's input as it is), then two
        // serial slots.
        setParam (*p, "chainSize", 4.0f);
        setParam (*p, "slotLane", 1.0f);
        setParam (*p, "slotLane_s2", 2.0f);
        for (int s = 0; s < 4; ++s)
            setParam (*p, slotParameterId ("threshold", s), -30.0f);
        p->prepareToPlay (rate, 256);
    }

    juce::MidiBuffer midi;
    int position = 0;
    for (int block = 0; block < 140; ++block)
    {
        // The slot bypass of the first serial slot and the host bypass, each on for a while; blocks
        // of the prepared size, shorter and longer.
        for (auto* p : { &hostile, &twin })
        {
            if (block == 10 || block == 30)
                setParam (*p, "slotBypass_s3", block == 10 ? 1.0f : 0.0f);
            if (block == 50 || block == 90)
                setParam (*p, "bypass", block == 50 ? 1.0f : 0.0f);
        }
        int n = 256;
        if (block % 7 == 3)
            n = 300;
        else if (block % 5 == 1)
            n = 37;
        const bool direct = block >= 110 && block % 3 == 0;

        juce::AudioBuffer<float> a (2, n), b (2, n);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                const int t = position + i;
                const float x = 0.3f * (float) std::sin (0.031 * t + c);
                const bool replaced = (t + 13 * c) % 97 == 0;
                a.setSample (c, i, replaced ? unusable[(size_t) (t / 97) % std::size (unusable)] : x);
                b.setSample (c, i, replaced ? 0.0f : x);
            }
        position += n;

        if (direct)
        {
            hostile.processBlockBypassed (a, midi);
            twin.processBlockBypassed (b, midi);
        }
        else
        {
            hostile.processBlock (a, midi);
            twin.processBlock (b, midi);
        }
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (sameBits (a.getSample (c, i), b.getSample (c, i)))
                    << "block " << block << " channel " << c << " sample " << i << ": " << a.getSample (c, i) << " against "
                    << b.getSample (c, i);
    }
}

// A bypassed block longer than prepared runs as pieces of the prepared size: the same output as
// those pieces handed over one by one, with a processed copy behind each, and nothing of a NaN
// in it reaches that block or the processed blocks after it.
TEST (HostBypass, ABlockLongerThanPreparedIsBypassedInPreparedPieces)
{
    const double rate = 48000.0;
    std::vector<float> outs[2];
    for (int variant = 0; variant < 2; ++variant)
    {
        TarnelCompressorProcessor p;
        setParam (p, "threshold", -40.0f);
        p.prepareToPlay (rate, 512);
        auto warm = noise (4096, 0.2f, 5), warmRight = warm;
        runBlocks (p, warm, warmRight, 512);

        // 600 samples of NaN while bypassed, then back to processing a sine.
        setParam (p, "bypass", 1.0f);
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> nans (2, 600);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (nans.getWritePointer (c), notANumber, 600);
        if (variant == 0)
            p.processBlockBypassed (nans, midi);
        else
        {
            float* channels[2] = { nans.getWritePointer (0), nans.getWritePointer (1) };
            juce::AudioBuffer<float> first (channels, 2, 512);
            float* rest[2] = { channels[0] + 512, channels[1] + 512 };
            juce::AudioBuffer<float> second (rest, 2, 88);
            p.processBlockBypassed (first, midi);
            p.processBlockBypassed (second, midi);
        }
        setParam (p, "bypass", 0.0f);
        auto l = sine (24000, 440.0, rate, 0.5f), r = l;
        runBlocks (p, l, r, 512);

        outs[variant].assign (nans.getReadPointer (0), nans.getReadPointer (0) + 600);
        outs[variant].insert (outs[variant].end(), l.begin(), l.end());
    }

    int nonFinite = 0;
    for (float x : outs[0])
        nonFinite += std::isfinite (x) ? 0 : 1;
    EXPECT_EQ (nonFinite, 0);
    ASSERT_EQ (outs[0].size(), outs[1].size());
    for (size_t i = 0; i < outs[0].size(); ++i)
        ASSERT_TRUE (sameBits (outs[0][i], outs[1][i])) << "sample " << i;
}

// A bypassed block the processor cannot copy (more channels than it prepared its copy for) plays
// the dry input at once: nothing of what the slots take as silence reaches it, nor the blocks
// after it, the return fade included.
TEST (HostBypass, ABlockWithoutAProcessedCopyPlaysTheCleanedDryInput)
{
    TarnelCompressorProcessor p;
    p.prepareToPlay (48000.0, 128);
    const int latency = p.getLatencySamples();
    setParam (p, "bypass", 1.0f);
    juce::MidiBuffer midi;
    std::vector<float> out;
    for (int block = 0; block < 12; ++block)
    {
        const int channels = block < 8 ? 66 : 2;
        if (block == 8)
            setParam (p, "bypass", 0.0f);
        juce::AudioBuffer<float> buffer (channels, 100);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 100; ++i)
                buffer.setSample (c, i, i % 9 == 4 ? unusable[(size_t) (block + i) % std::size (unusable)] : 0.25f);
        p.processBlockBypassed (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 100);
    }
    for (size_t t = 0; t < out.size(); ++t)
    {
        ASSERT_TRUE (std::isfinite (out[t])) << "sample " << t;
        const size_t in = t - (size_t) latency;
        if (t >= (size_t) latency && t < 800)
        {
            ASSERT_EQ (out[t], in % 100 % 9 == 4 ? 0.0f : 0.25f) << "sample " << t;
        }
    }
}

// Blocks the audio path cannot process (before the first preparation, or too long with more
// channels than it chunks) pass through unchanged, except that nothing that is not finite leaves.
TEST (AudioPath, UnprocessedBlocksLeaveWithoutNonFiniteSamples)
{
    struct Case
    {
        const char* what;
        bool prepared;
        int channels, samples;
        bool bypassed;
    };
    const Case cases[] = {
        { "never prepared", false, 2, 64, false },
        { "never prepared, bypassed", false, 2, 64, true },
        { "more channels than chunked, longer than prepared", true, 66, 200, false },
        { "more channels than chunked, long and bypassed", true, 66, 4100, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TarnelCompressorProcessor p;
        if (c.prepared)
            p.prepareToPlay (48000.0, 128);
        juce::AudioBuffer<float> buffer (c.channels, c.samples);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < c.samples; ++i)
                buffer.setSample (ch, i, i % 5 == 2 ? unusable[(size_t) i % 3] : 0.25f);
        juce::MidiBuffer midi;
        if (c.bypassed)
            p.processBlockBypassed (buffer, midi);
        else
            p.processBlock (buffer, midi);

        for (int ch = 0; ch < p.getMainBusNumOutputChannels(); ++ch)
            for (int i = 0; i < c.samples; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), i % 5 == 2 ? 0.0f : 0.25f) << "channel " << ch << " sample " << i;
    }
}
