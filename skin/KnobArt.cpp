/*
 * Turns embedded image bytes into decoded images, picks the knob kind that can be drawn with them,
 * and paints the backdrop. knobArtBytes supplies the bytes, decodeKnobArt checks and decodes them,
 * and loadKnobArt keeps the result in a slot per image that the other functions share. The kind
 * has to go through resolveKnobKind before it reaches knobCapArt, knobBackArt or knobTopArt, which
 * return null when there is no image to draw. Decoding happens on request, so even asking whether
 * art is present can trigger it.
 */
#include "skin/KnobArt.h"

#include "skin/KeptUntilShutdown.h"
#include "skin/KnobKindTable.h"

#include <KnobArtData.h>
#include <zlib.h>

#include <cstring>

namespace brovane
{
namespace
{
// One function-local static per image, so each is built (and decoded) on its own.
template <KnobArtImage which>
juce::Image& artSlot()
{
    // The slot starts as an invalid image, which loadKnobArt takes to mean not decoded yet.
    return keptUntilShutdown ([] { return juce::Image(); });
}

// Maps the runtime value to a template argument, which must be known at compile time. The backdrop
// case breaks out to the final return, so the function returns a slot on every path.
juce::Image& slotFor (KnobArtImage image)
{
    switch (image)
    {
        case KnobArtImage::filmstrip1:
            return artSlot<KnobArtImage::filmstrip1>();
        case KnobArtImage::filmstrip2:
            return artSlot<KnobArtImage::filmstrip2>();
        case KnobArtImage::filmstrip5:
            return artSlot<KnobArtImage::filmstrip5>();
        case KnobArtImage::filmstrip7:
            return artSlot<KnobArtImage::filmstrip7>();
        case KnobArtImage::filmstrip9:
            return artSlot<KnobArtImage::filmstrip9>();
        case KnobArtImage::filmstrip11:
            return artSlot<KnobArtImage::filmstrip11>();
        case KnobArtImage::filmstrip12:
            return artSlot<KnobArtImage::filmstrip12>();
        case KnobArtImage::filmstrip16:
            return artSlot<KnobArtImage::filmstrip16>();
        case KnobArtImage::filmstrip17:
            return artSlot<KnobArtImage::filmstrip17>();
        case KnobArtImage::dialBack:
            return artSlot<KnobArtImage::dialBack>();
        case KnobArtImage::dialCap:
            return artSlot<KnobArtImage::dialCap>();
        case KnobArtImage::steppedDialCap:
            return artSlot<KnobArtImage::steppedDialCap>();
        case KnobArtImage::dialTop:
            return artSlot<KnobArtImage::dialTop>();
        case KnobArtImage::backdrop:
            break;
    }
    return artSlot<KnobArtImage::backdrop>();
}

// Needs four readable bytes at p. Each byte is widened before its shift, because a plain int could
// overflow when the top byte is 0x80 or more. Bytes 00 00 00 0D give 13.
std::uint32_t bigEndian32 (const unsigned char* p) noexcept
{
    return ((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | (std::uint32_t) p[3];
}

// The framework's PNG reader, built against the system libpng, crashes on a damaged
// stream instead of failing, so PNG bytes are checked chunk by chunk (lengths and CRCs,
// IHDR first, IEND last) before they are handed over.
bool isSoundPng (const unsigned char* data, size_t size) noexcept
{
    static constexpr unsigned char signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (size < 8 || std::memcmp (data, signature, 8) != 0)
        return false;

    size_t pos = 8;
    bool first = true, sawData = false;
    // A chunk takes at least 12 bytes: four each for length, type and CRC. A shorter tail ends the
    // loop and the data is rejected, as IEND was not reached.
    while (pos + 12 <= size)
    {
        const auto length = (size_t) bigEndian32 (data + pos);
        // The loop condition keeps this subtraction from wrapping, whereas adding an untrusted
        // length to pos could wrap where size_t is 32 bits.
        if (length > size - pos - 12)
            return false;
        const auto* type = data + pos + 4;
        const auto crc = bigEndian32 (data + pos + 8 + length);
        // The CRC covers the type and the data but not the length field, hence the start at type
        // and the four extra bytes.
        if (crc32 (0L, type, (uInt) (length + 4)) != crc)
            return false;
        if (first && std::memcmp (type, "IHDR", 4) != 0)
            return false;
        first = false;
        sawData = sawData || std::memcmp (type, "IDAT", 4) == 0;
        // IEND ends the check, so bytes after it are ignored. A stream without an IDAT chunk is
        // rejected even when its CRCs match.
        if (std::memcmp (type, "IEND", 4) == 0)
            return sawData;
        pos += length + 12;
    }
    return false;
}

bool present (KnobArtImage image)
{
    return loadKnobArt (image).isValid();
}

// The pointer refers to the shared slot, so the caller must not delete it. loadKnobArt does not
// reassign a slot that holds a valid image.
const juce::Image* ifPresent (KnobArtImage image)
{
    const auto& img = loadKnobArt (image);
    return img.isValid() ? &img : nullptr;
}
} // namespace

KnobArtBytes knobArtBytes (KnobArtImage image) noexcept
{
    using namespace KnobArtData;
    switch (image)
    {
        case KnobArtImage::filmstrip1:
            return { knob_strip_1_png, (size_t) knob_strip_1_pngSize };
        case KnobArtImage::filmstrip2:
            return { knob_strip_2_png, (size_t) knob_strip_2_pngSize };
        case KnobArtImage::filmstrip5:
            return { knob_strip_5_png, (size_t) knob_strip_5_pngSize };
        case KnobArtImage::filmstrip7:
            return { knob_strip_7_png, (size_t) knob_strip_7_pngSize };
        case KnobArtImage::filmstrip9:
            return { knob_strip_9_png, (size_t) knob_strip_9_pngSize };
        case KnobArtImage::filmstrip11:
            return { knob_strip_11_png, (size_t) knob_strip_11_pngSize };
        case KnobArtImage::filmstrip12:
            return { knob_strip_12_png, (size_t) knob_strip_12_pngSize };
        case KnobArtImage::filmstrip16:
            return { knob_strip_16_png, (size_t) knob_strip_16_pngSize };
        case KnobArtImage::filmstrip17:
            return { knob_strip_17_png, (size_t) knob_strip_17_pngSize };
        case KnobArtImage::dialBack:
            return { knob_dial_back_png, (size_t) knob_dial_back_pngSize };
        case KnobArtImage::dialCap:
            return { knob_dial_cap_png, (size_t) knob_dial_cap_pngSize };
        case KnobArtImage::steppedDialCap:
            return { knob_dial_stepped_cap_png, (size_t) knob_dial_stepped_cap_pngSize };
        case KnobArtImage::dialTop:
            return { knob_dial_top_png, (size_t) knob_dial_top_pngSize };
        case KnobArtImage::backdrop:
            return { knob_backdrop_png, (size_t) knob_backdrop_pngSize };
    }
    return {};
}

juce::Image decodeKnobArt (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};
    const auto* bytes = static_cast<const unsigned char*> (data);
    // Four signature bytes are enough to send data to the strict check, so a PNG cut off inside
    // its signature is rejected here too. Other formats go straight to the framework's reader.
    if (numBytes >= 4 && std::memcmp (bytes, "\x89PNG", 4) == 0 && ! isSoundPng (bytes, numBytes))
        return {};
    return juce::ImageFileFormat::loadFrom (data, numBytes);
}

const juce::Image& loadKnobArt (KnobArtImage image)
{
    auto& slot = slotFor (image);
    // A failed decode leaves the slot empty, so the next call tries again; a successful one is not
    // repeated.
    if (! slot.isValid())
    {
        const auto bytes = knobArtBytes (image);
        slot = decodeKnobArt (bytes.data, bytes.size);
    }
    return slot;
}

// Tries the alternate art first if requested, then the kind's own art, then a kind that needs no
// strip. For skinKind 11 with altArt11 set, the result is 12 if filmstrip12 is present, else 11 if
// filmstrip11 is, else 10. Images are queried only as far as needed, which matters when the query
// decodes them.
int resolveKnobKind (const KnobKindRequest& r, const std::function<bool (KnobArtImage)>& isPresent)
{
    // An empty function counts as no art present, since calling it would throw.
    const auto has = [&isPresent] (KnobArtImage image) { return isPresent != nullptr && isPresent (image); };

    switch (r.skinKind)
    {
        case 14:
            if (r.stepped)
                return has (KnobArtImage::steppedDialCap) ? 15 : 13;
            // Returned without querying any art, like the kinds that reach the default case.
            return 14;
        case 11:
            if (r.altArt11 && has (KnobArtImage::filmstrip12))
                return 12;
            return has (KnobArtImage::filmstrip11) ? 11 : 10;
        case 7:
            return has (KnobArtImage::filmstrip7) ? 7 : 6;
        case 16:
            if (r.altArt16 && has (KnobArtImage::filmstrip17))
                return 17;
            return has (KnobArtImage::filmstrip16) ? 16 : 3;
        case 5:
            return has (KnobArtImage::filmstrip5) ? 5 : 4;
        case 1:
            if (r.altArt1 && has (KnobArtImage::filmstrip2))
                return 2;
            return has (KnobArtImage::filmstrip1) ? 1 : 0;
        default:
            return r.skinKind;
    }
}

int resolveKnobKind (const KnobKindRequest& request)
{
    return resolveKnobKind (request, present);
}

// Expects a resolved kind: a stepped knob must arrive as 15 to get its own cap, as 14 selects the
// plain one. Kinds without cap art, such as 10 or 13, give null.
const juce::Image* knobCapArt (int kind)
{
    switch (kind)
    {
        case 1:
            return ifPresent (KnobArtImage::filmstrip1);
        case 2:
            return ifPresent (KnobArtImage::filmstrip2);
        case 5:
            return ifPresent (KnobArtImage::filmstrip5);
        case 7:
            return ifPresent (KnobArtImage::filmstrip7);
        case 9:
            return ifPresent (KnobArtImage::filmstrip9);
        case 11:
            return ifPresent (KnobArtImage::filmstrip11);
        case 12:
            return ifPresent (KnobArtImage::filmstrip12);
        case 16:
            return ifPresent (KnobArtImage::filmstrip16);
        case 17:
            return ifPresent (KnobArtImage::filmstrip17);
        case 14:
            return ifPresent (KnobArtImage::dialCap);
        case 15:
            return ifPresent (KnobArtImage::steppedDialCap);
        default:
            return nullptr;
    }
}

const juce::Image* knobBackArt (int kind)
{
    // Kinds 14 and 15 share the back and top images and differ only in the cap.
    return kind == 14 || kind == 15 ? ifPresent (KnobArtImage::dialBack) : nullptr;
}

const juce::Image* knobTopArt (int kind)
{
    return kind == 14 || kind == 15 ? ifPresent (KnobArtImage::dialTop) : nullptr;
}

juce::Rectangle<float> knobBackdropArea (juce::Rectangle<float> box, float s) noexcept
{
    // A negative or NaN size becomes 0 and gives an empty square.
    const auto side = std::max (0.0f, backdropScale * s);
    // Places the image's knob centre, not its middle, on the box centre; the box's own size is not
    // used. With s = 100 the side is 150, and the square starts 74.955 left of and 73.395 above
    // that centre.
    return { box.getCentreX() - backdropCentreX * side, box.getCentreY() - backdropCentreY * side, side, side };
}

void drawKnobBackdrop (juce::Graphics& g, juce::Rectangle<float> box, float s)
{
    const auto& image = loadKnobArt (KnobArtImage::backdrop);
    if (! image.isValid())
        return;
    g.saveState();
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // drawImage uses the current opacity, so a translucent colour set earlier would fade the
    // backdrop. The saved state keeps this and the resampling quality from reaching the caller.
    g.setOpacity (1.0f);
    g.drawImage (image, knobBackdropArea (box, s), juce::RectanglePlacement::stretchToFit);
    g.restoreState();
}
} // namespace brovane
