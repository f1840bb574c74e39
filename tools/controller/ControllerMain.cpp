// kv5r-controller: a stand-in controller application for trying the plug-in's bridge.
//   kv5r-controller [--port N] [--app NAME] [--silent] [--no-read] [--max-chars N]
//                   [--script FILE] [--seconds S] [--wait-connect S] [--save-art DIR]
// Listens on 127.0.0.1 (port 0 picks a free one and prints it), greets every connection with
// {"t": "welcome", "app": ...}, prints each accept, close and received line with the
// milliseconds since start, and sends the lines of the script (or of standard input) once a
// connection is open. Script lines: a JSON line to send; "sleep MS"; "expect TYPE MS" (waits for
// a line of that type on the open connection after the previous expectation; unmet, the program
// exits with 1 at once);
// blank lines and lines starting with '#' are skipped. After the script it runs until the peer
// closes, or until --seconds have passed. With --save-art every picture of a received art reply
// ("image", "base", "overlay", "empty", "full", "strip") is written into DIR as a PNG or JPEG file.
#include "ArtFiles.h"
#include "StandInController.h"
#include "platform/JsonGuard.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <iostream>
#include <mutex>

namespace
{
std::mutex printLock;

void print (juce::uint32 ms, const juce::String& what)
{
    const std::lock_guard<std::mutex> guard (printLock);
    std::cout << "[" << juce::String (ms).paddedLeft (' ', 6) << " ms] " << what << std::endl;
}

int usage (const juce::String& problem)
{
    std::cerr << "kv5r-controller: " << problem << std::endl
              << "usage: kv5r-controller [--port N] [--app NAME] [--silent] [--no-read] [--max-chars N]"
                 " [--script FILE] [--seconds S] [--wait-connect S] [--save-art DIR]"
              << std::endl;
    return 2;
}

juce::String shorten (const juce::String& text, int maxChars)
{
    if (maxChars <= 0 || text.length() <= maxChars)
        return text;
    return text.substring (0, maxChars) + " ... (" + juce::String (text.length()) + " chars)";
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    brovane::ctl::ControllerOptions options;
    juce::String scriptPath, artPath;
    int maxChars = 240;
    double seconds = 0.0, waitConnect = 30.0;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String a = juce::String::fromUTF8 (argv[i]);
        const auto next = [&]() -> juce::String { return i + 1 < argc ? juce::String::fromUTF8 (argv[++i]) : juce::String(); };

        if (a == "--port")
            options.port = next().getIntValue();
        else if (a == "--app")
            options.app = next();
        else if (a == "--silent")
            options.silent = true;
        else if (a == "--no-read")
            options.noRead = true;
        else if (a == "--max-chars")
            maxChars = next().getIntValue();
        else if (a == "--script")
            scriptPath = next();
        else if (a == "--seconds")
            seconds = next().getDoubleValue();
        else if (a == "--wait-connect")
            waitConnect = next().getDoubleValue();
        else if (a == "--save-art")
        {
            artPath = next();
            if (artPath.isEmpty())
                return usage ("--save-art needs a folder");
        }
        else
            return usage ("unknown argument " + a);
    }
    if (options.port < 0 || options.port > 65535)
        return usage ("port must be 0..65535");

    juce::StringArray script;
    const bool fromFile = scriptPath.isNotEmpty();
    if (fromFile)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (scriptPath);
        if (! file.existsAsFile())
            return usage ("no script file " + scriptPath);
        script.addLines (file.loadFileAsString());
    }

    juce::File artFolder;
    if (artPath.isNotEmpty())
    {
        artFolder = juce::File::getCurrentWorkingDirectory().getChildFile (artPath);
        if (! artFolder.createDirectory())
            return usage ("cannot make the folder " + artPath);
    }

    std::atomic<int> artReplies { 0 };
    brovane::ctl::StandInController controller (options);
    controller.onEvent = [maxChars, artFolder, &artReplies] (juce::uint32 ms, const juce::String& event, const juce::String& text) {
        if (event != "line")
        {
            print (ms, event + (text.isNotEmpty() ? " " + text : juce::String()));
            return;
        }
        print (ms, "< " + shorten (text, maxChars));
        if (artFolder == juce::File())
            return;

        const auto message = tnl::platform::parseGuardedJson (text);
        bool hasPicture = false;
        for (const auto& field : brovane::ctl::artPictureFields())
            hasPicture = hasPicture || message.hasProperty (field);
        if (! hasPicture)
            return;
        juce::StringArray problems;
        for (const auto& file : brovane::ctl::saveArtPictures (message, artFolder, ++artReplies, problems))
            print (ms, "saved " + file.getFullPathName());
        for (const auto& problem : problems)
            print (ms, "not saved: " + problem);
    };

    juce::String error;
    if (! controller.start (error))
    {
        std::cerr << "kv5r-controller: " << error << std::endl;
        return 1;
    }
    print (controller.elapsedMs(), "listening on 127.0.0.1:" + juce::String (controller.getPort()));

    const auto deadline = seconds > 0.0 ? controller.elapsedMs() + (juce::uint32) (seconds * 1000.0) : 0u;
    const auto timeLeft = [&]() -> int { return deadline == 0 ? 1 << 30 : (int) deadline - (int) controller.elapsedMs(); };

    if (! controller.waitForConnection (juce::jmin (timeLeft(), (int) (waitConnect * 1000.0))))
    {
        std::cerr << "kv5r-controller: no connection" << std::endl;
        return 1;
    }

    int cursor = 0, exitCode = 0;
    std::string stdinLine;
    for (int i = 0;; ++i)
    {
        juce::String line;
        if (fromFile)
        {
            if (i >= script.size())
                break;
            line = script[i].trim();
        }
        else
        {
            if (! std::getline (std::cin, stdinLine))
                break;
            line = juce::String::fromUTF8 (stdinLine.c_str()).trim();
        }

        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        const auto words = juce::StringArray::fromTokens (line, " ", "");
        if (words[0] == "sleep" && words.size() == 2)
        {
            juce::Thread::sleep (words[1].getIntValue());
        }
        else if (words[0] == "expect" && words.size() == 3)
        {
            // Only lines of the connection that is open now count: a host may load an instance
            // briefly (to describe the plug-in) before the one that plays.
            const auto end = controller.elapsedMs() + (juce::uint32) juce::jmax (0, words[2].getIntValue());
            int found = -1;
            for (;;)
            {
                brovane::ctl::ReceivedLine match;
                found = controller.waitForType (words[1], (int) end - (int) controller.elapsedMs(), cursor, &match);
                if (found < 0 || match.connection == controller.getConnectionNumber())
                    break;
                cursor = found + 1;
            }
            if (found < 0)
            {
                print (controller.elapsedMs(), "expect " + words[1] + ": nothing within " + words[2] + " ms");
                exitCode = 1;
                break;
            }
            print (controller.elapsedMs(), "expect " + words[1] + ": met");
            cursor = found + 1;
        }
        else
        {
            print (controller.elapsedMs(), "> " + shorten (line, maxChars));
            if (! controller.sendLine (line))
                print (controller.elapsedMs(), "not connected, line dropped");
        }
    }

    while (exitCode == 0 && controller.isConnected() && timeLeft() > 0)
        juce::Thread::sleep (10);

    controller.stop();
    return exitCode;
}
