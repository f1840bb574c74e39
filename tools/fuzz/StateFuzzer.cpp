// libFuzzer target over the host state reader. Every input goes through setStateInformation of
// one long-lived processor; afterwards every parameter must hold a finite normalised value, the
// apply counter must be back at 0, and a block that loaded must save and load again unchanged.
// With KV5R_FUZZ_WRITE_SEEDS=<folder> set, start-up first writes real saved states there.
#include "processor/TarnelCompressorProcessor.h"

#include "bridge/ControllerBridge.h"
#include "plugin/PluginServices.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
TarnelCompressorProcessor& processor()
{
    // Never destroyed: the fuzzer exits without unwinding, and the framework must outlive it.
    static auto* p = new TarnelCompressorProcessor();
    return *p;
}

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "state fuzzer: %s\n", what);
    __builtin_trap();
}

void writeSeed (const juce::File& folder, const char* name, TarnelCompressorProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    folder.getChildFile (name).replaceWithData (block.getData(), block.getSize());
}

void writeSeeds (const juce::File& folder)
{
    folder.createDirectory();
    TarnelCompressorProcessor p;
    writeSeed (folder, "default.state", p);

    juce::Random random (1);
    for (auto* q : p.getParameters())
        q->setValueNotifyingHost (random.nextFloat());
    p.editorScale = 1.25f;
    p.mixerScale = 0.75f;
    p.setFetLegacyLevel (true);
    if (auto* bridge = p.getBridge())
    {
        bridge->setInstanceId ("seed-instance");
        bridge->setLabel ("Seed label");
    }
    writeSeed (folder, "scrambled.state", p);

    // A state from before lanes and the FET level flag existed.
    juce::MemoryBlock block;
    p.getStateInformation (block);
    if (auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9)))
    {
        xml->removeAttribute ("fetLegacyLevel");
        for (int i = xml->getNumChildElements(); --i >= 0;)
            if (xml->getChildElement (i)->getStringAttribute ("id").startsWith ("slotLane"))
                xml->removeChildElement (xml->getChildElement (i), true);
        juce::MemoryBlock legacy;
        juce::AudioProcessor::copyXmlToBinary (*xml, legacy);
        folder.getChildFile ("legacy.state").replaceWithData (legacy.getData(), legacy.getSize());
    }
}

void checkParameters (const TarnelCompressorProcessor& p)
{
    for (auto* q : p.getParameters())
    {
        const float v = q->getValue();
        if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
            fail ("a parameter holds a value outside 0..1");
    }
    if (p.getApplyCounter() != 0)
        fail ("the apply counter was left raised");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Initialised once and never shut down: the processor below lives until the process ends.
    juce::initialiseJuce_GUI();
    installPluginServices(); // the processors get their bridge, whose identity the state carries
    if (const char* seeds = std::getenv ("KV5R_FUZZ_WRITE_SEEDS"))
        writeSeeds (juce::File (juce::String::fromUTF8 (seeds)));
    processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    auto& p = processor();
    p.clearFullRefreshRequest();
    p.setStateInformation (data, (int) size);
    checkParameters (p);

    if (p.isFullRefreshPending())
    {
        std::vector<float> loaded;
        for (auto* q : p.getParameters())
            loaded.push_back (q->getValue());

        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        p.setStateInformation (saved.getData(), (int) saved.getSize());
        checkParameters (p);

        size_t i = 0;
        for (auto* q : p.getParameters())
        {
            if (q->getValue() != loaded[i])
            {
                std::fprintf (stderr, "state fuzzer: %s loaded as %.9g, reloaded as %.9g\n",
                              q->getName (64).toRawUTF8(), (double) loaded[i], (double) q->getValue());
                fail ("a loaded state does not survive its own save and load");
            }
            ++i;
        }
    }
    return 0;
}
