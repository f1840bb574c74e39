// The editor's 33 ms refresh: it pulls what the window shows from the processor. The full tick
// (hover, window following, meters, toggle states, the slot and circuit followed) comes with
// the refresh work; the deferred plate repaint after a resize is here already.
#include "TarnelCompressorEditor.h"

void TarnelCompressorEditor::timerCallback()
{
    if (pendingRepaintAt != 0 && juce::Time::getMillisecondCounter() >= pendingRepaintAt)
    {
        pendingRepaintAt = 0;
        plate.repaint();
    }
}
