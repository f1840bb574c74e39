/*
    The help texts, one row per role and circuit group, in the order they are matched: the
    first row of a role whose circuits include the circuit wins, so the rows written for every
    (other) circuit come last. Roles that share a text are listed as aliases.
*/
#pragma once

#include <cstdint>

namespace brovane::helptable
{
// Gives a circuit index its own bit, so that groups combine with | and a row can be tested with a
// single &. Circuits 3 and 4 give 8 and 16, together 24; circuit 5 gives 32, and 24 & 32 is 0, so
// a row for 3 and 4 does not apply to it. The cast keeps the low 16 bits: indexes 0 to 15 have a
// bit and 16 to 31 come out as 0. A negative index, or one as large as the width of unsigned int,
// is undefined behaviour in the shift, so an index known only at run time needs a range check
// first.
constexpr std::uint16_t circuitBit (int circuitIndex) { return (std::uint16_t) (1u << circuitIndex); }
// All 16 bits are set, so it meets the bit of every index from 0 to 15: circuitBit (8) & 0xffff is
// 256. Because it meets them all, a row that carries it has to be the last of its role; placed
// higher, it would hide the rows below it. A new circuit is covered by these rows at once, while
// rows that name their circuits apply to it only when its bit is added. An index without a bit of
// its own cannot be found by & and needs a test against this value.
constexpr std::uint16_t anyCircuit = 0xffff; // also any index outside 0..8

// One help text with the key it is found by. The key is role and circuits together, as the role
// alone is not unique: "ratio" has five rows. It is a plain aggregate, which lets the whole table
// be a compile-time constant with no start-up order to think about. The rows fill it by position,
// and three of the four fields are const char*, so a role and a title written in the wrong order
// still compile. The pointers lead to string literals, which live as long as the program; nobody
// owns or frees them.
struct Row
{
    // Has to be compared as text: == on two const char* compares addresses, and equal literals
    // need not share one. The whole string counts, not its beginning, since "threshold" and
    // "threshold_b" are different roles with different texts. The compiler does not check the
    // spelling, so a role renamed elsewhere has to be renamed here in each of its rows and in the
    // aliases that point to it.
    const char* role;
    // Can differ by circuit within one role: "threshold" is headed INPUT on circuits 3 and 4, PEAK
    // REDUCTION on 5 and THRESHOLD on the others. Titles are not unique either, since KNEE heads
    // both "dc_threshold" and "knee", and ADD both "chain_add" and "mix_add", so a title cannot
    // serve as a key. When the hovered control is a LabeledKnob with a caption,
    // HelpHover::showHelpCard shows that caption instead, and a change made here is then not seen
    // on the card.
    const char* title;
    // A byte would be too small, as circuit 8 is bit 256: circuitBit (5) | circuitBit (8) is 32 +
    // 256 = 288. The | of two 16-bit values is an int, and the braces of a row accept it without a
    // cast only because it is a constant that fits. A mask of 0 would match no circuit. The bits
    // follow the same numbering as characterSentences at the end of this header, so renumbering
    // the circuits means changing the masks and the order of that array together.
    std::uint16_t circuits;
    // One literal without line breaks: HelpCard wraps it by word at a fixed width and takes its
    // height from the result, so a longer text makes a taller card. With an empty paragraph
    // HelpHover::showHelpCard shows no card at all, whatever the title. The "character" paragraph
    // ends in a space on purpose of the join: a sentence from characterSentences is appended to
    // it, and without the space the two would run together. The texts are plain ASCII, which is
    // what juce::String expects from a const char*.
    const char* paragraph;
};

// Lets one role borrow all the rows of another, so that a text shared by two controls is written
// once. The name has to be replaced before the rows are searched, with the circuit kept as it is:
// "ratio_btn" on circuit 2 becomes "ratio" and reaches the row with mask 4, the one about three
// fixed ratios. An alias therefore follows its role through every circuit group, and a row added
// to that role later holds for the alias too.
struct Alias
{
    // The borrowing role. None of the names listed here has a row of its own; a row added for one
    // of them would compete with its alias, so a role that gets its own text should leave the
    // alias list. Like Row::role, it has to be compared as text.
    const char* role;
    // Must name a role that has rows, spelled as it is there. No entry points to another alias, so
    // a single replacement is enough and a lookup needs no loop or guard against cycles.
    const char* sameAs;
};

// Order matters only around the anyCircuit rows, as the named masks within a role do not overlap.
// For "threshold" on circuit 5 the bit is 32: the first row's mask 24 misses and the second
// matches, giving PEAK REDUCTION. Circuit 0 misses 24, 32, 64 and 2 and ends at the general row.
// "sc_hpf" has no general row; its masks 32, 26, 64, 128 and 261 add up to 511, each of the nine
// circuits once. A further circuit would have to be added to one of them. The array length comes
// from the initialiser, so a new row needs no count changed.
constexpr Row rows[] = {
    { "threshold", "INPUT", circuitBit (3) | circuitBit (4),
      "There is no threshold knob on this design: the input level decides how much is compressed. Turning INPUT up drives the signal harder into a fixed threshold, giving more gain reduction and more level at once. Balance it with MAKE UP." },
    { "threshold", "PEAK REDUCTION", circuitBit (5),
      "Sets how much of the signal the optical cell sees, i.e. how much compression happens. Clockwise = more. The response is gentle and program-dependent; there is no ratio to set." },
    { "threshold", "THRESHOLD", circuitBit (6),
      "The input control of a variable-mu design: clockwise = more compression. The ratio is not fixed, it increases softly the further the signal goes past the threshold. The 0-10 dial is linear, 6 dB per step: compression starts at 0 dBFS at 0 and at -60 dBFS at 10, so it covers the same range as the other circuits' threshold and a setting brought over from another circuit stays on the dial." },
    { "threshold", "THRESHOLD", circuitBit (1),
      "The level above which compression starts. Lower it for more gain reduction. The knee of this design is hard, so compression begins abruptly at this point: punchy and obvious." },
    { "threshold", "THRESHOLD", anyCircuit,
      "The level above which compression starts. Lower it for more gain reduction. Compression eases in around this point rather than starting abruptly." },
    { "threshold_b", "THRESHOLD B", anyCircuit,
      "The right (or Side) channel's own threshold, active when LINK is off. Lets the two channels compress independently, for example a different threshold for Mid and Side." },
    { "time_constant_b", "TIME CONST B", anyCircuit,
      "The right (or Side) channel's own time constant, active when LINK is off." },
    { "makeup_b", "MAKE UP B", anyCircuit,
      "The right (or Side) channel's own make-up gain, active when LINK is off." },
    { "ratio", "RATIO", circuitBit (3) | circuitBit (4),
      "Fixed ratios of the FET design. 4:1 is transparent levelling, 20:1 is limiting. ALL (all buttons in) is the famous aggressive mode: high ratio, a sharper knee and a distorted, exploding character on transients. Shift-click selects several buttons for the in-between combinations." },
    { "ratio", "RATIO", circuitBit (1),
      "The ratio, from 1:1 (no compression) up to infinity:1 (limiting). Combined with the hard knee this gives the punchy, obvious compression this design is known for." },
    { "ratio", "RATIO", circuitBit (2),
      "Three fixed ratios of the console bus design. 2:1 glues a mix, 4:1 is the classic drum-bus setting, 10:1 acts as a limiter. The knee softens at the lower ratios." },
    { "ratio", "RATIO", circuitBit (7),
      "1:1 is no compression but still the circuit's colour. 2:1 to 6:1 behave like a soft-knee VCA, 10:1 and 20:1 like a hard limiter. Nuke is a brick-wall setting with an extreme release behaviour for crushing drums and room mics." },
    { "ratio", "RATIO", anyCircuit,
      "How much the signal above the threshold is reduced: 2:1 halves the overshoot, 10:1 leaves a tenth. Low ratios for gentle levelling, high ratios for control and limiting." },
    { "all_in", "ALL IN", anyCircuit,
      "All four ratio buttons pressed at once. High ratio, a sharper knee, a lower threshold and a distorted, pumping character on transients. The classic drum-room and parallel-crush effect." },
    { "attack", "ATTACK", circuitBit (3) | circuitBit (4),
      "Very fast on this design: the range is measured in microseconds. FAST sits at the left end of the knob and SLOW at the right. The fastest settings clamp transients and add grit; backing off brings the click of drums through." },
    { "attack", "ATTACK", circuitBit (2),
      "Six fixed steps of the bus design, .1 to 30 ms. The .1 and .3 ms settings grab transients; 10 and 30 ms let the drums breathe through before the compressor catches up." },
    { "attack", "ATTACK", circuitBit (7),
      "Wide-range attack. Fast settings make the circuit act like a limiter and flatten transients; slow ones leave the punch intact and compress the body of the sound." },
    { "attack", "ATTACK", circuitBit (8),
      "Active in Manual mode (and ignored in Fixed). 0.5 to 200 ms. The optical cell adds its own smoothing, so even the fastest setting stays soft and musical." },
    { "attack", "ATTACK", anyCircuit,
      "How fast the compressor reacts to a level rise. Fast attack catches transients and tames peaks; slower attack lets the punch through and compresses what follows." },
    { "release", "RELEASE", circuitBit (3) | circuitBit (4),
      "How fast the gain comes back after a peak: FAST at the left end of the knob, SLOW at the right. Fast release adds density and grit (it can pump on bass); slow release is smoother and more transparent." },
    { "release", "RELEASE", circuitBit (2),
      "Four fixed steps, 100 ms to 1.2 s, plus AUTO. Short releases follow the signal closely and add energy; long ones are smoother. AUTO adapts to the material and is the setting that glues a mix." },
    { "release", "RELEASE", circuitBit (7),
      "How fast the gain recovers. At the higher ratios the release is program-dependent: it slows down after long loud passages so sustained material does not pump." },
    { "release", "RELEASE", circuitBit (8),
      "Active in Manual and Fixed/Manual modes. 50 ms to 5 s. Short settings follow the material closely; long settings level slowly and transparently." },
    { "release", "RELEASE", anyCircuit,
      "How fast the compressor lets go after the signal drops. Fast release follows the signal closely and can pump; slow release is smoother but may hold the level down after a peak." },
    { "auto_release", "AUTO RELEASE", anyCircuit,
      "Lets the release time follow the material instead of the knob: short after brief peaks, long after sustained loud sections. Smoother on complex material, less pumping." },
    { "time_constant", "TIME CONSTANT", anyCircuit,
      "Replaces attack and release on this design. 1 is fastest, 4 slowest. 5 and 6 are program-dependent: they release quickly after short peaks and hold longer after sustained compression, the classic settings for a mix bus." },
    { "dc_threshold", "KNEE", anyCircuit,
      "The 670's internal DC threshold trim, one screw per channel (the right one follows the left while LINK is on). Fully left it is a hard-knee peak limiter that only grabs the loudest peaks; fully right the knee opens to a very gentle ratio that starts compressing far earlier, so the threshold moves with it. The middle is the unit's factory setting." },
    { "ar_select", "SELECT", anyCircuit,
      "Fixed uses the design's built-in fast attack and medium release and ignores the knobs. Manual hands both over to the ATTACK and RELEASE knobs. Fixed/Manual uses the fixed attack with the knob's release, so short peaks are caught while the recovery is yours to set." },
    { "knee", "KNEE", anyCircuit,
      "How gradually compression sets in around the threshold. A hard knee starts exactly at the threshold (precise, audible), a soft knee begins earlier and more gently (transparent). Only the digital circuit exposes this; the others have the knee of their design." },
    { "makeup", "MAKE UP", circuitBit (5) | circuitBit (8),
      "Restores the level lost to compression. It sits inside the circuit, so pushing it hard drives the tube output stage and adds warmth and grit; OUTPUT GAIN stays clean." },
    { "makeup", "MAKE UP", anyCircuit,
      "Restores the level lost to compression. The make-up itself is clean on this circuit, but it feeds the CHARACTER stage, so with CHARACTER turned up more make-up also means more colour. OUTPUT GAIN stays clean." },
    { "input", "INPUT GAIN", anyCircuit,
      "Trims the level going into the compressor. Hotter input means the signal crosses the threshold sooner and the circuit works harder, so it is also a way to drive the compressor's colour. Does not change the output trim." },
    { "output", "OUTPUT GAIN", anyCircuit,
      "Clean level trim after everything else, including the Character stage. Use it to match loudness when comparing with bypass; it never adds colour on its own." },
    { "auto_gain", "AUTO GAIN", anyCircuit,
      "Compensates the level lost to compression so you judge the compression and not a level change. 0 dB targets equal loudness, -12 dB targets 12 dB below (headroom for busses). Off leaves make-up to you. The amount follows a fixed formula from the threshold, ratio and attack you dialled (more at fast attacks, almost none at slow ones), and MAKE UP stays adjustable on top." },
    { "out_comp", "-MAKEUP", anyCircuit,
      "OUTPUT GAIN automatically takes away whatever MAKE UP adds, so the volume stays the same. Use it to turn MAKE UP up and drive the signal harder into the CHARACTER stage: more saturation, same loudness." },
    { "mix", "MIX", anyCircuit,
      "Blends the compressed signal with the dry one for parallel compression. 100 % is the compressor alone; lower values keep the transients of the dry signal while the compressed signal fills in the body. The two are time-aligned, so there is no phasing." },
    { "character", "CHARACTER", anyCircuit,
      "At 0 (CLEAN) the circuit already sounds like the original unit it models, with all of that design's own colour. CHARACTER adds extra harmonic colour from the output stage on top, from a touch to saturated: low settings thicken, high settings distort audibly. Independent of how much compression is happening. " },
    { "sc_hpf", "SC HPF", circuitBit (5),
      "On this design the knob works like the hardware's detector emphasis control: instead of a plain low cut it shifts the detector's attention from the lows toward the upper mids and highs, so sibilance and harshness get compressed more while the low end passes. The audio itself is untouched." },
    { "sc_hpf", "SC HPF", circuitBit (1) | circuitBit (3) | circuitBit (4),
      "A tilt rather than a cut: the detector hears progressively less bass and a little more top as you turn it up, which stops kicks from triggering while keeping the feel of the circuit. The audio itself is untouched." },
    { "sc_hpf", "SC HPF", circuitBit (6),
      "A 12 dB per octave low cut on the detector, 20 Hz to 500 Hz, the filter modified hardware units carry. Set it around 100-200 Hz and the kick no longer drives the compressor; the audio itself is untouched. This circuit has no detector low-pass." },
    { "sc_hpf", "SC HPF", circuitBit (7),
      "Morphs the detector between the design's full-range and band-limited modes, from flat to a bass-insensitive, mid-focused curve. The audio itself is untouched." },
    { "sc_hpf", "SC HPF", circuitBit (0) | circuitBit (2) | circuitBit (8),
      "Removes low frequencies from what the detector listens to, not from the audio. Turn it up so kicks and bass stop pumping the whole mix; the sound passes untouched." },
    { "sc_lpf", "SC LPF", anyCircuit,
      "Removes high frequencies from what the detector listens to. Turn it down so hi-hats and sibilance stop triggering gain reduction. The audio itself is unaffected. Only the KV-D1 has this control; none of the hardware designs carries a detector low-pass." },
    { "sc_listen", "SC LISTEN", anyCircuit,
      "Monitors the detector signal, i.e. what the compressor is reacting to, including the HPF/LPF settings and the external key if selected. Switch it off to hear the compressed audio again. Not saved with the session." },
    { "sc_external", "SC EXT", anyCircuit,
      "Uses the plug-in's sidechain input (another track) as the detector signal instead of the audio being processed. Classic use: ducking a bass under a kick. The audio path still processes this track." },
    { "sc_internal", "SC INT", anyCircuit,
      "The detector listens to the audio being processed (normal operation)." },
    { "sc_off", "SC OFF", anyCircuit,
      "Bypasses the sidechain filters so the detector hears the full-range signal." },
    { "sc_panel", "SIDECHAIN", anyCircuit,
      "Opens the detector controls: the sidechain filters, the external key and the listen switch. None of them change the audio directly, only what the compressor reacts to." },
    { "opto_comp", "COMPRESS", anyCircuit,
      "The gentle levelling mode of the optical design, around 3:1 with a soft knee. Most of the time this is the sound people want from this circuit." },
    { "opto_limit", "LIMIT", anyCircuit,
      "Raises the ratio and tightens the response of the optical design for peak control. Harder and more obvious than Compress." },
    { "stereo_mode", "STEREO", circuitBit (7),
      "Dual lets each channel compress on its own (the image can shift with the material). Linked uses the louder channel for both, which keeps the stereo image stable." },
    { "stereo_mode", "STEREO", anyCircuit,
      "Dual Mono compresses left and right independently (the image can shift). Linked L/R uses one gain for both channels (stable image). The M/S modes split the signal into Mid and Side first, so the centre and the width can be compressed separately, a mastering technique." },
    { "ctrl_link", "LINK", anyCircuit,
      "Ties the right (or Side) channel's threshold, time constant and make-up to the left (or Mid) channel's knobs. Switch it off to set them independently." },
    { "audio_mode", "AUDIO", anyCircuit,
      "The design's distortion modes. Dist 2 adds even-order warmth, Dist 3 adds odd-order edge and limits peaks; both are applied with the CHARACTER amount. Off keeps the circuit's basic colour only." },
    { "circuit", "CIRCUIT", anyCircuit,
      "Chooses the compressor type for this slot. Every circuit has its own detector, timing and colour; the controls that do not exist on that design disappear." },
    { "undo", "UNDO", anyCircuit,
      "Steps back through your last changes: a knob move, a button, a preset load, an A/B switch or a circuit change each count as one step (Cmd/Ctrl + Z). Host automation is not undone here." },
    { "redo", "REDO", anyCircuit,
      "Re-applies the change you just undid (Shift + Cmd/Ctrl + Z or Cmd/Ctrl + Y)." },
    { "hist_zoom", "ZOOM", anyCircuit,
      "Changes how much time the graph shows, from half a second to 30 seconds. Zoomed in, the traces move faster and every transient is visible; zoomed out you see the shape of a whole passage. Command (Ctrl) + scroll over the graph does the same." },
    { "hist_pause", "PAUSE", anyCircuit,
      "Freezes the graph so you can look closely; the audio and the compressor keep running. While paused you can still zoom in and out on the frozen picture. Click in the graph to pause and resume as well." },
    { "history", "GRAPH", anyCircuit,
      "Input level (light), output level (dark) and gain reduction (red) over time, newest at the right. The dashed line is the threshold. Command (Ctrl) + scroll or the + / - buttons change the time span; a click pauses and resumes." },
    { "expand", "EXPAND", anyCircuit,
      "Shows the transfer curve, the gain-reduction history and the per-channel meters in a larger view. Display only." },
    { "meter", "METER", anyCircuit,
      "Shows the gain-reduction meter in the display." },
    { "graph", "GRAPH", anyCircuit,
      "Shows the transfer curve and the gain-reduction history in the display." },
    { "preset_prev", "PRESETS", anyCircuit,
      "Steps through the presets. A preset sets the whole chain, including the circuit and the lanes." },
    { "preset_name", "PRESET", anyCircuit,
      "Opens the preset browser. Presets are starting points: they set the circuit, the chain and the controls, you fine-tune from there." },
    { "bypass", "BYPASS", anyCircuit,
      "Bypasses the whole plug-in: blue, the plug-in is active; grey, the audio passes through unprocessed, delayed by the reported latency so the track stays in time. Hosts show it as the plug-in's bypass control. Not stored in presets or the A/B memories." },
    { "preset_a", "A / B", anyCircuit,
      "Two memories to compare settings. Switch between them while playing; both survive closing the window." },
    { "settings", "SETTINGS", anyCircuit,
      "Choices that apply to the whole plug-in. Target gain reduction: show or hide the preset's suggested gain-reduction range on the meter. Info boxes: switch these hover cards on or off." },
    { "chain_chip", "SLOT", anyCircuit,
      "One compressor of this chain. Click to show its controls; drag to reorder; right-click to bypass it. Each slot is a full compressor with its own circuit." },
    { "chain_add", "ADD", anyCircuit,
      "Adds a compressor slot to the chain (up to ten)." },
    { "chain_remove", "REMOVE", anyCircuit,
      "Removes the selected slot from the chain." },
    { "chain_mode", "MODE", anyCircuit,
      "Series runs the slots one after another. Parallel splits the signal into branches that run side by side and are summed back by the mixer, for example a slow and a fast compressor on the same source." },
    { "chain_router", "MIXER", anyCircuit,
      "Opens the parallel mixer: sends and returns per branch, the dry level and the master." },
    { "mix_send", "SEND", anyCircuit,
      "How much signal feeds this branch." },
    { "mix_return", "RETURN", anyCircuit,
      "The branch's level in the sum, up to +6 dB. Double-click resets to 0 dB; double-click the caption to type a value." },
    { "mix_series", "SERIES", anyCircuit,
      "This slot runs in series, not in a branch, so it has no return level: set its level with its own make-up gain. Press MODE to turn the whole chain into one parallel split." },
    { "mix_dry", "DRY", anyCircuit,
      "The level of the uncompressed signal in the sum, for parallel compression." },
    { "mix_master", "MASTER", anyCircuit,
      "Level of the whole parallel section after the sum." },
    { "mix_drive", "DRIVE", anyCircuit,
      "Level into the parallel section, before the split. Drives every branch harder at once." },
    { "mix_mute", "MUTE", anyCircuit,
      "Silences this branch in the sum without removing it." },
    { "mix_chip", "CIRCUIT", anyCircuit,
      "The compressor in this branch. Click to show its controls." },
    { "mix_add", "ADD", anyCircuit,
      "Adds a branch to the parallel section." },
    { "mix_detach", "DETACH", anyCircuit,
      "Opens the mixer in its own window so it can stay visible while you work on the compressors." },
    { "mix_close", "CLOSE", anyCircuit,
      "Closes the mixer panel. The routing stays as it is." },
    { "slot_bypass", "BYPASS", anyCircuit,
      "Takes this slot out of the chain while keeping its settings." },
};

// Each pair is two controls that do one job: the buttons of the ratio, the two preset arrows, the
// two memories. The shared text has to fit both, which is why a title such as "A / B" or PRESETS
// names the pair and not one side; keep that in mind when rewording "preset_prev" or "preset_a".
// The search order does not matter here, as no role is listed twice.
constexpr Alias aliases[] = {
    { "ratio_btn", "ratio" },
    { "preset_next", "preset_prev" },
    { "preset_b", "preset_a" },
};

// Appended to the CHARACTER paragraph, by circuit index 0..8.
constexpr const char* characterSentences[] = {
    "CRYSTAL: clean, bright saturation with a touch of air; stays transparent until pushed.",                                                                                // KV-D1
    "PUNCH: dense, forward mid-range grit that emphasises attack.",                                                                                                          // KV-160
    "DRIVE: smooth console-style thickening with a gentle top-end sheen (renamed from GLUE in 1.0.17: the console bus VCA glues at CHARACTER 0; the knob only adds drive).", // KV-4K
    "BITE: aggressive FET bite with a presence edge, great on drums and vocals.",                                                                                            // KV-76
    "GRIT: darker, fuller FET distortion than the KV-76, with more low-mid weight.",                                                                                         // KV-76B
    "SILK: soft tube warmth that rounds off the top end.",                                                                                                                   // KV-2A
    "GLOW: rich tube and transformer colour with a warm low end.",                                                                                                           // KV-670
    "CRUSH: hard, modern saturation that can go all the way to crushed.",                                                                                                    // KV-DST
    "VELVET: smooth, velvety tube warmth with little edge.",                                                                                                                 // KV-1B
};
} // namespace brovane::helptable
