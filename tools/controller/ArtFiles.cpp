/*
 * Extracts the Base64 pictures of one reply and writes each to its own file. saveArtPictures
 * builds a shared name stem from the reply, then for each known field decodes the text, lets the
 * leading bytes choose the extension and writes the result. A bad field is noted in problems and
 * the loop goes on, so one failure does not cost the other pictures.
 */
#include "ArtFiles.h"

namespace brovane::ctl
{
namespace
{
// Letters, digits and "_" of a text from the reply, at most 32 of them.
juce::String namePart (const juce::String& text)
{
    juce::String part;
    // The test against 128 is needed because isLetterOrDigit also accepts letters outside ASCII.
    // Dots and slashes drop out, so "a/b.c" becomes "abc" and cannot change the folder.
    for (auto c : text)
        if (part.length() < 32 && (juce::CharacterFunctions::isLetterOrDigit (c) || c == '_') && c < 128)
            part << juce::String::charToString (c);
    return part;
}

const char* extensionOf (const juce::MemoryBlock& bytes)
{
    const auto* b = static_cast<const unsigned char*> (bytes.getData());
    // The size test comes first so that short or empty data is not read past its end.
    if (bytes.getSize() > 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G')
        return ".png";
    if (bytes.getSize() > 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff)
        return ".jpg";
    return nullptr;
}
} // namespace

const juce::StringArray& artPictureFields()
{
    static const juce::StringArray fields { "image", "base", "overlay", "empty", "full", "strip" };
    return fields;
}

juce::Array<juce::File> saveArtPictures (const juce::var& reply, const juce::File& dir, int sequence,
                                         juce::StringArray& problems)
{
    juce::Array<juce::File> written;
    auto* object = reply.getDynamicObject();
    if (object == nullptr)
        return written;

    // Sequence 7 with t "knob" gives "0007-knob", while 12345 keeps all five digits.
    auto stem = juce::String (sequence).paddedLeft ('0', 4) + "-" + namePart (object->getProperty ("t").toString());
    const auto role = namePart (object->getProperty ("role").toString());
    if (role.isNotEmpty())
        stem << "-" << role;

    for (const auto& field : artPictureFields())
    {
        if (! object->hasProperty (field))
            continue;
        juce::MemoryOutputStream decoded;
        const bool ok = juce::Base64::convertFromBase64 (decoded, object->getProperty (field).toString());
        const auto bytes = decoded.getMemoryBlock();
        const char* extension = ok ? extensionOf (bytes) : nullptr;
        if (extension == nullptr)
        {
            problems.add (stem + " " + field + ": not a PNG or JPEG picture");
            continue;
        }
        const auto file = dir.getChildFile (stem + "-" + field + extension);
        if (file.replaceWithData (bytes.getData(), bytes.getSize()))
            written.add (file);
        else
            problems.add ("cannot write " + file.getFullPathName());
    }
    return written;
}
} // namespace brovane::ctl
