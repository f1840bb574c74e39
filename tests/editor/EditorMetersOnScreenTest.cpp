// The needle meter and the rail meter of the real editor on the test display, while a drum-like
// signal compresses hard: they repaint only what moved, from cached layers, yet once the data
// stands still the window's pixels as the X server shows them are those of the whole editor
// painted afresh (the graph and the level history are replayed frame by frame in their own
// tests).
#include "editor/TarnelCompressorEditor.h"
#include "processor/TarnelCompressorProcessor.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdlib>

namespace
{
bool haveDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

void runMessageLoop (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Kick and snare hits, 10 ms each, with silence between: the meters swing all the time.
void playBlocks (TarnelCompressorProcessor& p, int blocks, int& phase)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (phase);
    for (int b = 0; b < blocks; ++b, ++phase)
    {
        const bool hit = phase % 12 < 2;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, hit ? 0.7f * std::sin ((float) i * 0.03f) + 0.2f * (random.nextFloat() - 0.5f) : 0.0f);
        p.processBlock (buffer, midi);
    }
}

// The window's pixels in area (editor coordinates) as the X server shows them, beside the
// editor painted whole into an image; the number of pixels where the two differ.
int pixelsDifferingOnScreen (juce::Component& editor, juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return -1;
    const auto window = (::Window) (juce::pointer_sized_uint) editor.getPeer()->getNativeHandle();
    auto* shown = XGetImage (display, window, area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    const auto painted = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    int differing = shown == nullptr ? -1 : 0;
    for (int y = 0; shown != nullptr && y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = (juce::uint32) XGetPixel (shown, x, y) & 0xffffffu;
            if (pixel != (painted.getPixelAt (area.getX() + x, area.getY() + y).getARGB() & 0xffffffu))
            {
                if (differing < 8 || differing % 50 == 0)
                    printf ("DIFF at %d,%d screen %06x painted %06x\n", area.getX() + x, area.getY() + y, pixel, painted.getPixelAt (area.getX() + x, area.getY() + y).getARGB() & 0xffffffu);
                ++differing;
            }
        }
    if (shown != nullptr)
        XDestroyImage (shown);
    XCloseDisplay (display);
    return differing;
}
} // namespace

TEST (EditorMetersOnScreen, PartialRepaintsLeaveTheWindowAsAWholePaintWouldShowIt)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    TarnelCompressorProcessor p;
    for (const auto& [id, value] : { std::pair<const char*, float> { "threshold", -40.0f }, { "ratio", 10.0f } })
        if (auto* parameter = p.parameters.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    p.prepareToPlay (48000.0, 512);
    p.editorScale = 1.0f;
    std::unique_ptr<juce::AudioProcessorEditor> created (p.createEditor());
    auto& e = dynamic_cast<TarnelCompressorEditor&> (*created);
    e.setTopLeftPosition (0, 0);
    e.addToDesktop (0);
    e.setVisible (true);
    for (int i = 0; i < 100 && ! e.isShowing(); ++i)
        runMessageLoop (10);
    ASSERT_TRUE (e.isShowing());

    struct View
    {
        const char* name;
        juce::Button* tab;
        std::vector<juce::Component*> meters;
    };
    int phase = 0;
    for (const auto& view : { View { "METER", &e.meterTab, { &e.vuMeter } }, View { "EXPAND", &e.expandTab, { &e.railMeter } } })
    {
        view.tab->triggerClick();
        e.startTimer (TarnelCompressorEditor::refreshIntervalMs);
        runMessageLoop (300);
        for (int i = 0; i < 40; ++i) // about 1.3 s of audio in 20 ms steps: the meters move
        {
            playBlocks (p, 2, phase);
            runMessageLoop (20);
        }
        // The data stands still: the editor's refresh stops writing the meters, whose own
        // timers go on but find nothing to repaint (or repaint the same pixels).
        e.stopTimer();
        runMessageLoop (300);

        for (auto* meter : view.meters)
        {
            ASSERT_TRUE (meter->isShowing()) << view.name;
            const auto area = e.getLocalArea (meter, meter->getLocalBounds()).getIntersection ({ 0, 0, e.getWidth(), 700 });
            EXPECT_EQ (pixelsDifferingOnScreen (e, area), 0) << view.name;
        }
    }
    e.meterTab.triggerClick();
    runMessageLoop (50);
    e.removeFromDesktop();
    p.editorBeingDeleted (&e);
}
