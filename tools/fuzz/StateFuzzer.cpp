// libFuzzer target over the host state reader. Every input goes through setStateInformation of
// one long-lived processor; afterwards every parameter must hold a finite normalised value, the
// apply counter must be back at 0, and a block that loaded must save and load again unchanged.
// With KV5R_FUZZ_WRITE_SEEDS=<folder> set, start-up first writes real saved states there.
#include "FuzzSupport.h"

#include "bridge/ControllerBridge.h"

namespace
{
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

} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    kv5rfuzz::initialise(); // the processors get their bridge, whose identity the state carries
    if (const char* seeds = std::getenv ("KV5R_FUZZ_WRITE_SEEDS"))
        writeSeeds (juce::File (juce::String::fromUTF8 (seeds)));
    kv5rfuzz::processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    auto& p = kv5rfuzz::processor();
    p.clearFullRefreshRequest();
    p.setStateInformation (data, (int) size);
    kv5rfuzz::checkParameters (p, "state fuzzer");

    if (p.isFullRefreshPending())
    {
        std::vector<float> loaded;
        for (auto* q : p.getParameters())
            loaded.push_back (q->getValue());

        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        p.setStateInformation (saved.getData(), (int) saved.getSize());
        kv5rfuzz::checkParameters (p, "state fuzzer");

        size_t i = 0;
        for (auto* q : p.getParameters())
        {
            if (q->getValue() != loaded[i])
            {
                std::fprintf (stderr, "state fuzzer: %s loaded as %.9g, reloaded as %.9g\n",
                              q->getName (64).toRawUTF8(), (double) loaded[i], (double) q->getValue());
                kv5rfuzz::fail ("state fuzzer", "a loaded state does not survive its own save and load");
            }
            ++i;
        }
    }
    return 0;
}
