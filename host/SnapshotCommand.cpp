// kv5r-host snapshot: opens the plug-in's editor the way a host does (the framework's VST3
// hosting editor, which embeds the plug-in's own X11 view), shows it in a window, lets it
// settle and writes the window's pixels as the X server holds them. A component snapshot
// cannot see the embedded view, so the pixels are read back from the server: from the window's
// own off-screen copy when the server offers the Composite extension (so other windows on the
// same display cannot overlap it), else from the screen.

#include "HostCommands.h"

#include "PluginSession.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace
{
struct SnapshotOptions
{
    juce::String bundle, out, stateIn;
    juce::StringArray sets;
    int width = 0;    // 0: the size the editor opens at
    int settle = 600; // ms
    juce::String error;
};

SnapshotOptions parseSnapshotOptions (const juce::StringArray& args)
{
    SnapshotOptions o;
    for (int i = 0; i < args.size() && o.error.isEmpty(); ++i)
    {
        const auto& a = args[i];
        const auto value = [&] { return takeOptionValue (args, i, o.error); };

        if (a == "--out")
            o.out = value();
        else if (a == "--set")
            o.sets.add (value());
        else if (a == "--state-in")
            o.stateIn = value();
        else if (a == "--width")
            o.width = value().getIntValue();
        else if (a == "--settle")
            o.settle = value().getIntValue();
        else
            takePlainArgument (a, o.bundle, o.error);
    }

    if (o.error.isEmpty() && o.bundle.isEmpty()) o.error = "no bundle given";
    if (o.error.isEmpty() && o.out.isEmpty()) o.error = "snapshot needs --out";
    if (o.error.isEmpty() && (o.width < 0 || o.width > 8192)) o.error = "width must be 1..8192";
    if (o.error.isEmpty() && (o.settle < 0 || o.settle > 60000)) o.error = "settle time must be 0..60000 ms";
    return o;
}

// The pixels of a window or of its off-screen pixmap (the window's children included) in the
// window's visual, or an invalid image.
juce::Image grabPixels (::Display* display, ::Window window, ::Drawable source, int width, int height)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.visual == nullptr)
        return {};
    // A pixmap carries no visual: the colour masks are the window's.
    const auto* visual = attributes.visual;
    const unsigned long masks[3] = { visual->red_mask, visual->green_mask, visual->blue_mask };

    XImage* xi = XGetImage (display, source, 0, 0, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap);
    if (xi == nullptr)
        return {};

    const auto shiftOf = [] (unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        return shift;
    };
    const int shifts[3] = { shiftOf (masks[0]), shiftOf (masks[1]), shiftOf (masks[2]) };

    juce::Image image (juce::Image::RGB, width, height, false);
    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto p = XGetPixel (xi, x, y);
                data.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p & masks[0]) >> shifts[0]), (juce::uint8) ((p & masks[1]) >> shifts[1]), (juce::uint8) ((p & masks[2]) >> shifts[2])));
            }
    }
    XDestroyImage (xi);
    return image;
}

constexpr int stableReadGapMs = 150, maxStableReads = 60;

// A window not painted yet is all one colour.
bool isOneColour (const juce::Image& image)
{
    const auto first = image.getPixelAt (0, 0);
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            if (image.getPixelAt (x, y) != first)
                return false;
    return true;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}

void settle (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    do
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    while (juce::Time::getMillisecondCounter() < end);
}
} // namespace

int runSnapshot (const juce::StringArray& args)
{
    const auto o = parseSnapshotOptions (args);
    if (o.error.isNotEmpty())
        return fail (o.error);

    const char* displayName = std::getenv ("DISPLAY");
    ::Display* display = displayName != nullptr && *displayName != 0 ? XOpenDisplay (nullptr) : nullptr;
    if (display == nullptr)
        return fail ("snapshot needs an X display");
    const std::unique_ptr<::Display, int (*) (::Display*)> displayOwner (display, XCloseDisplay);
    tolerateLostWindowErrors();

    PluginSession session (o.bundle, 48000.0, 512);
    if (! session.ok())
        return fail (session.error());
    auto& plugin = session.plugin();

    if (const auto error = loadStateFile (plugin, o.stateIn); error.isNotEmpty())
        return fail (error);
    if (const auto error = applySettings (session, o.sets); error.isNotEmpty())
        return fail (error);

    plugin.prepareToPlay (48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
        return fail ("the plug-in has no editor");

    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    const auto window = (::Window) (juce::pointer_sized_uint) editor->getWindowHandle();

    // With Composite the window (and the plug-in's view inside it) renders into a pixmap of its
    // own from here on.
    int compositeEvent = 0, compositeError = 0;
    const bool offScreen = window != 0 && XCompositeQueryExtension (display, &compositeEvent, &compositeError);
    if (offScreen)
    {
        XCompositeRedirectWindow (display, window, CompositeRedirectAutomatic);
        XSync (display, False);
    }
    // The hosting editor takes the plug-in view's size when the view is attached; a new width
    // is asked of the view afterwards, as a user's drag would (the plug-in may constrain it).
    if (o.width > 0)
    {
        settle (100);
        const int openWidth = editor->getWidth(), openHeight = editor->getHeight();
        // A view attached late (on a busy machine) sets the opening size again: ask once more.
        for (int attempt = 0; attempt < 10 && openWidth > 0 && o.width != openWidth; ++attempt)
        {
            editor->setSize (o.width, juce::roundToInt ((double) o.width * openHeight / openWidth));
            settle (100);
            if (editor->getWidth() != openWidth)
                break;
        }
    }
    settle (o.settle);

    // Read from the screen, the server only hands out pixels that are on it.
    const auto width = editor->getWidth(), height = editor->getHeight();
    const int screenWidth = DisplayWidth (display, DefaultScreen (display));
    const int screenHeight = DisplayHeight (display, DefaultScreen (display));
    const bool fits = offScreen || (width <= screenWidth && height <= screenHeight);
    const auto capture = [&]() -> juce::Image {
        if (offScreen)
        {
            const auto pixmap = XCompositeNameWindowPixmap (display, window);
            auto pixels = grabPixels (display, window, pixmap, width, height);
            XFreePixmap (display, pixmap);
            return pixels;
        }
        if (window != 0 && fits)
            return grabPixels (display, window, window, width, height);
        return {};
    };
    // A busy machine (or a Debug build) may still be painting after the settle time: the
    // picture is taken once something is painted and two reads a short settle apart agree (or
    // after some seconds more, as it then stands).
    juce::Image image = capture();
    for (int attempt = 0; attempt < maxStableReads && image.isValid(); ++attempt)
    {
        settle (stableReadGapMs);
        auto again = capture();
        const bool same = samePixels (image, again);
        image = again;
        if (same && ! isOneColour (image))
            break;
    }
    if (offScreen)
    {
        XCompositeUnredirectWindow (display, window, CompositeRedirectAutomatic);
        XSync (display, False);
    }

    editor->removeFromDesktop();
    plugin.editorBeingDeleted (editor.get());
    editor.reset();
    plugin.releaseResources();

    if (! fits)
        return fail ("the editor (" + juce::String (width) + " x " + juce::String (height) + ") does not fit on the X screen ("
                     + juce::String (screenWidth) + " x " + juce::String (screenHeight) + ")");
    if (! image.isValid())
        return fail ("cannot read the window's pixels");

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (o.out);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
        return fail ("cannot write " + o.out);
    stream.flush();
    if (! stream.getStatus().wasOk())
        return fail ("cannot write " + o.out);

    std::cout << "{\"width\": " << width << ", \"height\": " << height << "}" << std::endl;
    return 0;
}
