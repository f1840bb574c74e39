/*
    kv5r-gallery OUTPUT_FOLDER [SHEET...]
    Renders every registered contact sheet (or only the named ones) headless and writes
    OUTPUT_FOLDER/<sheet>.png. Exits non-zero when a sheet cannot be drawn or written.
*/
#include "SheetRegistry.h"

#include "processor/ProcessorServices.h"
#include "update/UpdateChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: kv5r-gallery OUTPUT_FOLDER [SHEET...]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    // The sheets' processors hold the update checker as the plug-in's do (their editors show
    // its chip and menu entries); they make no editor or controller link of their own.
    ProcessorServices services;
    services.shareUpdateChecker = tnl::upd::getSharedUpdateChecker;
    installProcessorServices (services);

    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! folder.createDirectory())
    {
        std::cerr << "kv5r-gallery: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    juce::StringArray wanted;
    for (int i = 2; i < argc; ++i)
        wanted.add (juce::String::fromUTF8 (argv[i]));

    int failures = 0;
    for (const auto& sheet : gallery::registeredSheets())
    {
        if (! wanted.isEmpty() && ! wanted.contains (sheet.name))
            continue;

        const auto image = sheet.draw();
        const auto file = folder.getChildFile (sheet.name + ".png");
        file.deleteFile();

        bool written = false;
        if (image.isValid())
        {
            juce::FileOutputStream out (file);
            juce::PNGImageFormat png;
            written = out.openedOk() && png.writeImageToStream (image, out);
            out.flush();
            written = written && out.getStatus().wasOk();
        }

        if (written)
            std::cout << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
        else
        {
            std::cerr << "kv5r-gallery: could not write " << file.getFullPathName() << "\n";
            ++failures;
        }
    }

    return failures == 0 ? 0 : 1;
}
