/*
    The gallery's tone burst: eight seconds of a 220 Hz tone through a processor set to
    compress (threshold -30 dB, ratio 6): silence, a loud tone, a quieter tone, silence, a
    short loud tone, then a faint one. The meter sheets draw the levels and histories it leaves.
*/
#pragma once

#include <functional>

class TarnelCompressorProcessor;

namespace gallery
{
// Prepares the processor at 48 kHz and plays the burst in blocks of 480 samples; afterBlock,
// when set, runs after every block with the seconds played so far.
void playToneBurst (TarnelCompressorProcessor& processor, const std::function<void (double seconds)>& afterBlock = {});
} // namespace gallery
