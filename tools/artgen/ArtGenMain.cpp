// kv5r-artgen: draws the plug-in's embedded art into image files.
//   kv5r-artgen OUTPUT_FOLDER SET... [--level N] [--only FILE] [--preview FILE.png]
// Each image is drawn deterministically by the drawing kit's painters, checked against its
// listed size and written with a fast zlib level, so the build can run it every time.

#include "ArtPreview.h"
#include "ArtRegistry.h"
#include "PngWriter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <iostream>
#include <mutex>
#include <thread>

namespace
{
// Draws the registered art items of the requested sets and writes each as PNG, JPEG or raw RGBA.
// Items that draw text are produced first on the main thread; the rest are shared by up to four
// workers. Both paths go through the same produce step, and a failed item clears a shared flag
// without stopping the others. The exit code is 0 for success, 1 for a failure and 2 for wrong
// usage or an empty selection.
bool writeArt (const juce::Image& image, const juce::File& file, artgen::ArtFormat format, int level)
{
    switch (format)
    {
        case artgen::ArtFormat::png:
            return artgen::writePng (image, file, level);

        case artgen::ArtFormat::jpeg:
        {
            // A FileOutputStream opens an existing file at its end, so without the delete a second
            // run would append to the old image.
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::JPEGImageFormat jpeg;
            jpeg.setQuality (0.9f);
            const bool ok = out.openedOk() && jpeg.writeImageToStream (image, out);
            // Pushes out the buffered bytes so that a late write error shows up in getStatus.
            out.flush();
            return ok && out.getStatus().wasOk();
        }

        case artgen::ArtFormat::rawRgba:
        {
            juce::MemoryBlock bytes;
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto c = data.getPixelColour (x, y);
                    // Fixed R, G, B, A order, row by row from the top, whatever the image's own
                    // pixel layout. A 2 x 2 image gives 16 bytes.
                    const juce::uint8 px[] = { c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha() };
                    bytes.append (px, sizeof (px));
                }
            return file.replaceWithData (bytes.getData(), bytes.getSize()) && file.getSize() == (juce::int64) bytes.getSize();
        }
    }
    return false;
}

// Returns true only if the image had its listed size and was written. One of the wrong size never
// reaches the disk.
bool produce (const artgen::ArtItem& item, const juce::File& folder, int level, std::mutex& logLock)
{
    const auto image = item.paint();
    const auto file = folder.getChildFile (item.fileName);
    const bool sizeOk = image.getWidth() == item.width && image.getHeight() == item.height;
    const bool written = sizeOk && writeArt (image, file, item.format, level);

    // Taken only after drawing and writing, so workers run in parallel and just their messages
    // wait for each other.
    const std::lock_guard<std::mutex> lock (logLock);
    if (! sizeOk)
        std::cerr << "kv5r-artgen: " << item.fileName << " came out " << image.getWidth() << " x " << image.getHeight()
                  << ", expected " << item.width << " x " << item.height << "\n";
    else if (! written)
        std::cerr << "kv5r-artgen: cannot write " << file.getFullPathName() << "\n";
    return written;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: kv5r-artgen OUTPUT_FOLDER SET... [--level N] [--only FILE] [--preview FILE.png]\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    juce::StringArray sets;
    juce::String only, preview;
    int level = 3;

    for (int i = 2; i < argc; ++i)
    {
        const juce::String arg (juce::String::fromUTF8 (argv[i]));
        // An option counts only with a value after it; as the last argument it is taken for a set
        // name. Levels are clamped, so 12 becomes 9, and text that is no number gives 0.
        if (arg == "--level" && i + 1 < argc)
            level = juce::jlimit (0, 9, juce::String (argv[++i]).getIntValue());
        else if (arg == "--preview" && i + 1 < argc)
            preview = juce::String::fromUTF8 (argv[++i]);
        else if (arg == "--only" && i + 1 < argc)
            only = juce::String::fromUTF8 (argv[++i]);
        else
            sets.add (arg);
    }

    if (! folder.createDirectory())
    {
        std::cerr << "kv5r-artgen: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    // These hold pointers to the registry's items, which must stay alive until the workers are
    // joined.
    std::vector<const artgen::ArtItem*> mainThread, workers;
    for (const auto& item : artgen::artItems())
    {
        // The file filter narrows the chosen sets and does not replace them: the item's set must
        // be listed too.
        if (! sets.contains (item.set) || (only.isNotEmpty() && only != item.fileName))
            continue;
        (item.drawsText ? mainThread : workers).push_back (&item);
    }

    if (mainThread.empty() && workers.empty())
    {
        std::cerr << "kv5r-artgen: nothing to draw for the sets given\n";
        return 2;
    }

    std::mutex logLock;
    // Atomic because several workers may clear it at once. Nothing sets it back to true.
    std::atomic<bool> ok { true };

    for (const auto* item : mainThread)
        if (! produce (*item, folder, level, logLock))
            ok = false;

    // Images without text share nothing but the read-only tables: draw them in parallel.
    std::atomic<size_t> next { 0 };
    // hardware_concurrency may return 0 when the count is unknown; the clamp still gives one
    // thread.
    const auto numThreads = (size_t) juce::jlimit (1, 4, (int) std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (size_t t = 0; t < numThreads; ++t)
        threads.emplace_back ([&] {
            // Each next++ hands an index to one thread only. With 3 items and 4 threads, one of
            // them draws 0, 1 and 2 once each, and a thread that gets 3 or more stops.
            for (auto i = next++; i < workers.size(); i = next++)
                if (! produce (*workers[i], folder, level, logLock))
                    ok = false; });
    // The workers use locals of main by reference, so all must end before the flag is read and
    // before main returns.
    for (auto& t : threads)
        t.join();

    // Drawn only when every image succeeded, and its path is resolved against the working
    // directory, not the output folder.
    if (ok && preview.isNotEmpty() && ! artgen::writeKnobArtPreview (folder, juce::File::getCurrentWorkingDirectory().getChildFile (preview)))
    {
        std::cerr << "kv5r-artgen: cannot draw the preview\n";
        ok = false;
    }

    return ok ? 0 : 1;
}
