/*
 * Turns the chain into the mixer's row of strips and gives each one its rectangles.
 * buildMixerStrips lists the strips from left to right with empty rectangles; layoutMixerStrips
 * then fills those in and returns the column positions, which the panel also uses for its
 * separators. Nothing is kept between calls, so a changed chain needs both steps again, in that
 * order.
 */
#include "controls/MixerStrip.h"

namespace brovane
{
namespace
{
constexpr float gridPitch = 106.0f;
constexpr float gridWidth = 96.0f;
constexpr float columnHeight = 420.0f;
constexpr int laneColumns = 6;

// Every track ends at top + 348 and only its start differs: a slot's is 202 long, the others' 288.
void placeStrip (MixerStrip& s, float x, float top, float width)
{
    s.bounds = { x, top, width, columnHeight };
    s.header = { x + 4.0f, top + 4.0f, width - 8.0f, 38.0f };
    const float trackTop = top + (s.kind == MixerStrip::Slot ? 146.0f : 60.0f);
    s.faderTrack = { x + width / 2.0f - 7.0f, trackTop, 14.0f, top + 348.0f - trackTop };
    const float boxWidth = juce::jmin (76.0f, width - 8.0f);
    s.valueBox = { x + (width - boxWidth) / 2.0f, top + 390.0f, boxWidth, 24.0f };
}
} // namespace

std::vector<MixerStrip> buildMixerStrips (int chainCount, const std::array<int, 10>& lanes)
{
    // The limits keep every read of lanes in range; a count of 0 still gives one slot.
    const int n = juce::jlimit (1, 10, chainCount);
    std::vector<MixerStrip> strips;
    strips.reserve ((size_t) n + 4);

    strips.push_back ({ MixerStrip::Drive, -1, 0, {}, {}, {}, {} });
    for (int s = 0; s < n; ++s)
        strips.push_back ({ MixerStrip::Slot, s, juce::jlimit (0, 6, lanes[(size_t) s]), {}, {}, {}, {} });
    // ADD fills at most the sixth middle column, so only seven or more slots leave the fixed grid.
    if (n < 6)
        strips.push_back ({ MixerStrip::Add, -1, 0, {}, {}, {}, {} });
    strips.push_back ({ MixerStrip::Dry, -1, 0, {}, {}, {}, {} });
    strips.push_back ({ MixerStrip::Master, -1, 0, {}, {}, {}, {} });
    return strips;
}

MixerColumns layoutMixerStrips (std::vector<MixerStrip>& strips, juce::Rectangle<float> content)
{
    MixerColumns columns;
    columns.top = content.getY() + 84.0f;
    columns.height = columnHeight;

    int middle = 0; // slot and ADD strips
    for (const auto& s : strips)
        if (s.kind == MixerStrip::Slot || s.kind == MixerStrip::Add)
            ++middle;

    if (middle <= laneColumns)
    {
        // The fixed grid: DRIVE, six lane columns, DRY and MASTER.
        const float x0 = (content.getWidth() - 934.0f) / 2.0f + content.getX();
        for (int j = 0; j <= laneColumns; ++j)
            columns.x.push_back (x0 + gridPitch * (float) j);
        columns.x.push_back (x0 + 742.0f);
        columns.x.push_back (x0 + 848.0f);
        columns.width = gridWidth;

        // Counts columns from left to right and is unrelated to the strip's own lane. At most six
        // middle strips get here, so it stays clear of Dry's column 7.
        int lane = 1;
        for (auto& s : strips)
        {
            const float x = s.kind == MixerStrip::Drive    ? columns.x[0]
                            : s.kind == MixerStrip::Dry    ? columns.x[7]
                            : s.kind == MixerStrip::Master ? columns.x[8]
                                                           : columns.x[(size_t) lane++];
            placeStrip (s, x, columns.top, gridWidth);
        }
        return columns;
    }

    // More strips than lane columns: every strip gets a column of its own, spread evenly.
    const int count = (int) strips.size();
    // Ten slots in a 1000 wide content make 13 strips: pitch 888 / 12 = 74, width 68, span 956,
    // margins 22. The floor of 7 keeps columns at least 1 wide.
    const float pitch = juce::jmax (7.0f, juce::jmin (gridPitch, (content.getWidth() - 112.0f) / (float) (count - 1)));
    columns.width = juce::jmin (gridWidth, pitch - 6.0f);
    const float span = pitch * (float) (count - 1) + columns.width;
    const float x0 = content.getX() + (content.getWidth() - span) / 2.0f;
    for (int j = 0; j < count; ++j)
    {
        columns.x.push_back (x0 + pitch * (float) j);
        placeStrip (strips[(size_t) j], columns.x.back(), columns.top, columns.width);
    }
    return columns;
}
} // namespace brovane
