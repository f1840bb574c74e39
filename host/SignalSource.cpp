/*
 * Turns a text description into audio samples and stores buffers as WAV files. The first
 * colon-separated field picks the path: a known generator kind is synthesised in stereo at the
 * caller's rate, and anything else is treated as a file path under the working directory. Problems
 * come back as text, in the result or as the return value.
 */
#include "SignalSource.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// The character filter refuses words such as "nan" or "12dB" before conversion, and the finiteness
// test refuses a number too large for a double.
bool parseNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.-+eE"))
        return false;
    value = trimmed.getDoubleValue();
    return std::isfinite (value);
}

int lengthInSamples (double seconds, double sampleRate)
{
    // The clamp turns a negative duration into 0 samples and caps long ones at an hour; 0.5 s at
    // 48000 gives 24000.
    return (int) std::llround (juce::jlimit (0.0, 3600.0, seconds) * sampleRate);
}
} // namespace

SignalResult loadSignal (const juce::String& description, double sampleRate)
{
    SignalResult result;
    auto parts = juce::StringArray::fromTokens (description, ":", "");
    // Only this copy is lower-cased and split; a file path is later taken from the whole
    // description, so its case and colons survive.
    const auto kind = parts[0].toLowerCase();

    const auto generated = [&] (int expectedArgs) -> bool {
        // The kind itself is a token too: "sine:440:-6:2" has 3 arguments but 4 parts.
        if (parts.size() != expectedArgs + 1)
        {
            result.error = "bad signal '" + description + "'";
            return false;
        }
        return true;
    };

    if (kind == "sine" || kind == "noise" || kind == "silence" || kind == "impulse")
    {
        std::vector<double> args;
        const int expected = kind == "sine" ? 3 : kind == "silence" ? 1
                                                                    : 2;
        if (! generated (expected))
            return result;
        for (int i = 1; i <= expected; ++i)
        {
            double v = 0.0;
            if (! parseNumber (parts[i], v))
            {
                result.error = "bad number '" + parts[i] + "' in signal '" + description + "'";
                return result;
            }
            args.push_back (v);
        }

        // The duration comes last in every generated kind.
        const double seconds = args.back();
        const int n = lengthInSamples (seconds, sampleRate);
        result.audio.setSize (2, n);
        result.audio.clear();

        // Decibels become a linear factor, so -20 gives 0.1. The level follows the frequency for a
        // sine but comes first for noise and impulse; silence has none to read.
        const double gain = kind == "silence" ? 0.0 : std::pow (10.0, args[kind == "sine" ? 1 : 0] / 20.0);
        if (kind == "sine")
        {
            const double w = juce::MathConstants<double>::twoPi * args[0] / sampleRate;
            for (int i = 0; i < n; ++i)
            {
                // The phase is computed from the sample index rather than summed up, so rounding
                // errors do not build up over a long signal.
                const float v = (float) (gain * std::sin (w * i));
                result.audio.setSample (0, i, v);
                result.audio.setSample (1, i, v);
            }
        }
        else if (kind == "noise")
        {
            // One generator fills the left channel and then goes on into the right, so the two
            // differ but repeat exactly on each run.
            juce::Random random (0x5eed);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    result.audio.setSample (c, i, (float) (gain * (2.0 * random.nextDouble() - 1.0)));
        }
        else if (kind == "impulse" && n > 0)
        {
            // A duration that rounds to 0 samples has no first sample to set, hence the length
            // test in the condition.
            result.audio.setSample (0, 0, (float) gain);
            result.audio.setSample (1, 0, (float) gain);
        }
        return result;
    }

    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (description);
    if (! file.existsAsFile())
    {
        result.error = "no such file: " + description;
        return result;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // The cap of 691200000 samples keeps the length within an int for the casts below.
    if (reader == nullptr || reader->numChannels == 0 || reader->lengthInSamples > (juce::int64) 3600 * 192000)
    {
        result.error = "cannot read audio file: " + description;
        return result;
    }

    // Channels beyond the first two are dropped; a mono file stays mono.
    const int channels = (int) juce::jmin (2u, reader->numChannels);
    result.audio.setSize (channels, (int) reader->lengthInSamples);
    reader->read (&result.audio, 0, (int) reader->lengthInSamples, 0, true, channels > 1);
    result.sampleRate = reader->sampleRate;
    return result;
}

juce::String writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // A file output stream starts at the end of an existing file, so the old content has to go
    // first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return "cannot write " + file.getFullPathName();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                          (unsigned int) audio.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return "cannot write " + file.getFullPathName();
    // The writer owns the stream once it exists; without this release both would delete it. Until
    // then the unique_ptr frees it on failure.
    stream.release();

    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        return "cannot write " + file.getFullPathName();
    return {};
}
