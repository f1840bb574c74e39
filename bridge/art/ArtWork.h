#pragma once

// One art reply in the making. Its pictures are drawn in pieces on the message thread, so that
// even the largest request holds that thread only for a piece at a time, and written (PNG or
// JPEG, as Base64) afterwards: by the encoder pool for the controller, or at once.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>
#include <vector>

namespace brovane::art
{
// A finished picture and the reply key that takes its Base64 text.
struct ArtPicture
{
    juce::Identifier field;
    juce::Image image; // a software image, so that another thread may encode it
    bool png = true;   // PNG, else JPEG at quality 0.9
};

// The "strip" picture of a filmstrip: PNG when it keeps its alpha channel or is too tall for
// the JPEG writer, else JPEG.
ArtPicture stripPicture (const juce::Image& strip, bool alpha);

// Bytes a picture of w x h pixels holds (4 per pixel).
juce::int64 pictureBytes (int w, int h) noexcept;

class ArtWork
{
public:
    virtual ~ArtWork() = default;

    // Draws pieces until the millisecond counter (hi-res) has passed deadlineMs, at least one;
    // true once the last piece is drawn. Message thread.
    virtual bool render (double deadlineMs) = 0;

    // Every key of the reply in its order; a picture's key holds empty text until it is
    // written. Complete once render has returned true.
    juce::var reply;
    std::vector<ArtPicture> pictures;
    // The most the request holds while it is drawn and encoded: what the queue's bound counts.
    juce::int64 bytes = 0;
};

// Work drawn as a list of pieces, one call each; a piece may end the list early (finished).
class PiecedArtWork : public ArtWork
{
public:
    bool render (double deadlineMs) override;

    std::vector<std::function<void()>> pieces;
    bool finished = false;

private:
    size_t next = 0;
};

// Writes each picture into its key of the reply.
void writePictures (const juce::var& reply, const std::vector<ArtPicture>& pictures);

// Draws the whole work and writes its pictures: the complete reply.
juce::var finishNow (ArtWork& work);
} // namespace brovane::art
