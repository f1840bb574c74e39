// The VST3 wrapper numbers each parameter with the 32-bit hash of its string id (multiplier 31
// over the code points) with the top bit cleared for hosts that reject negative ids. Two ids
// with the same number would be one parameter to the host, and a number equal to one the
// wrapper reserves for itself would be shadowed by the wrapper's own parameter.
#include "ParameterTestHost.h"

#include <cstdint>
#include <map>

namespace
{
constexpr std::uint32_t topBitCleared = 0x7fffffffu;

// Ids the wrapper keeps for itself: its preset parameter, the bypass it adds when the
// plug-in has none, and the block that stands in for MIDI controllers (16 channels of 130).
constexpr std::uint32_t presetId = 0x70727374u;           // 'prst'
constexpr std::uint32_t bypassId = 0x62797073u;           // 'byps'
constexpr std::uint32_t midiControllerBase = 0x6d636d00u; // 'mdm*'
constexpr std::uint32_t midiControllerCount = 16u * 130u;

std::uint32_t vstId (const juce::String& id)
{
    return static_cast<std::uint32_t> (id.hashCode()) & topBitCleared;
}

std::uint32_t hashOfCodePoints (const juce::String& id)
{
    std::uint32_t h = 0;
    for (auto c = id.getCharPointer(); ! c.isEmpty();)
        h = h * 31u + static_cast<std::uint32_t> (c.getAndAdvance());
    return h & topBitCleared;
}
} // namespace

TEST (VstParameterIds, AreUniqueAndClearOfTheWrappersOwnIds)
{
    ParameterTestHost host;
    std::map<std::uint32_t, juce::String> numbers;

    for (auto* p : host.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->paramID;
        const auto number = vstId (id);

        EXPECT_EQ (number, hashOfCodePoints (id)) << id;
        EXPECT_LT (number, 0x80000000u) << id;
        EXPECT_NE (number, presetId) << id;
        EXPECT_NE (number, bypassId) << id;
        EXPECT_FALSE (number >= midiControllerBase && number - midiControllerBase < midiControllerCount) << id;

        const auto [existing, inserted] = numbers.emplace (number, id);
        EXPECT_TRUE (inserted) << id << " and " << existing->second << " share " << number;
    }

    EXPECT_EQ (numbers.size(), 432u);
}
