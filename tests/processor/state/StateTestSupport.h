#pragma once

// Helpers for the state, undo and compensation tests: natural-unit access by id, normalised
// snapshots, and state blocks built from XML text or edited from a real saved block.

#include "processor/TarnelCompressorProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace statetest
{
inline juce::RangedAudioParameter& param (TarnelCompressorProcessor& p, const juce::String& id)
{
    auto* r = p.parameters.getParameter (id);
    if (r == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    return *r;
}

// Sets a parameter in natural units, as the host would (no gesture).
inline void set (TarnelCompressorProcessor& p, const juce::String& id, float natural)
{
    auto& r = param (p, id);
    r.setValueNotifyingHost (r.convertTo0to1 (natural));
}

// A parameter's value in natural units.
inline float get (TarnelCompressorProcessor& p, const juce::String& id)
{
    auto& r = param (p, id);
    return r.convertFrom0to1 (r.getValue());
}

// One knob move as the editor makes it: a gesture around a few intermediate values.
inline void drag (TarnelCompressorProcessor& p, const juce::String& id, float from, float to)
{
    auto& r = param (p, id);
    r.beginChangeGesture();
    for (int i = 1; i <= 4; ++i)
        r.setValueNotifyingHost (r.convertTo0to1 (from + (to - from) * (float) i / 4.0f));
    r.endChangeGesture();
}

inline std::vector<float> normalisedValues (const TarnelCompressorProcessor& p)
{
    std::vector<float> v;
    for (auto* q : p.getParameters())
        v.push_back (q->getValue());
    return v;
}

inline juce::MemoryBlock saveState (TarnelCompressorProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline void loadState (TarnelCompressorProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// A block in the host layout around arbitrary text (the length field counts the text only).
inline juce::MemoryBlock blockFromText (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    const auto utf8 = xmlText.toRawUTF8();
    const auto n = (int) std::strlen (utf8);
    out.writeInt (n);
    out.write (utf8, (size_t) n);
    out.writeByte (0);
    out.flush();
    return block;
}

// The XML document inside a saved block.
inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const char*> (block.getData());
    return juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) block.getSize() - 9));
}

inline juce::MemoryBlock blockFromXml (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

inline juce::XmlElement* paramChild (juce::XmlElement& root, const juce::String& id)
{
    for (auto* c : root.getChildIterator())
        if (c->getStringAttribute ("id") == id)
            return c;
    return nullptr;
}
} // namespace statetest
