#include "TarnelCompressorProcessor.h"

TarnelCompressorProcessor::TarnelCompressorProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, "Parameters", createParameterLayout())
{
}

TarnelCompressorProcessor::~TarnelCompressorProcessor() = default;

void TarnelCompressorProcessor::prepareToPlay (double, int) {}

void TarnelCompressorProcessor::releaseResources() {}

bool TarnelCompressorProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (in != juce::AudioChannelSet::mono() && in != juce::AudioChannelSet::stereo())
        return false;
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return ! (out == juce::AudioChannelSet::mono() && in != juce::AudioChannelSet::mono());
}

void TarnelCompressorProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

juce::AudioProcessorEditor* TarnelCompressorProcessor::createEditor() { return nullptr; }

void TarnelCompressorProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void TarnelCompressorProcessor::setStateInformation (const void*, int) {}
