#pragma once

// Pictures out of the plug-in's art replies: every Base64 picture field of a reply written as the
// PNG or JPEG file it holds, so that what the controller receives can be looked at.

#include <juce_core/juce_core.h>

namespace brovane::ctl
{
// The reply keys that hold Base64 pictures: "image", "base", "overlay", "empty", "full", "strip".
const juce::StringArray& artPictureFields();

// Writes each picture field of the reply into dir as "<sequence>-<t>[-<role>]-<field>.png" or
// ".jpg", as the decoded bytes say (the reply's texts are reduced to letters, digits and "_").
// A field whose bytes are neither PNG nor JPEG is not written and is named in problems.
// Returns the files written.
juce::Array<juce::File> saveArtPictures (const juce::var& reply, const juce::File& dir, int sequence,
                                         juce::StringArray& problems);
} // namespace brovane::ctl
