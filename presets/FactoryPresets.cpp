// The factory preset tables. One row per preset; the settings columns are
//   threshold, ratio, attack (ms), release (ms), knee, mix, character, makeup (dB), SC HPF (Hz), SC LPF (Hz)
// and the switch columns
//   auto release, time-constant field (time constant + 1), stereo mode, opto mode, all buttons, DST audio, SC external.
// A row sets only controls its circuit's panel has; threshold and SC LPF are always left, so a
// factory single keeps the default threshold and the open low-pass.
#include "FactoryPresets.h"

#include <cstddef>
#include <limits>

namespace presets
{
namespace
{
// Marks a setting the preset leaves alone. Zero cannot do this job because it is a real value:
// "Quarter-Note Pump" sets the knee to 0. NaN is unequal to everything, itself included, so a test
// such as value == na is false even for a marked cell; use std::isnan. In {na, 5, na, na, na, na,
// na, na, na, na} only the second column, the ratio, holds a value. Arithmetic on a marked cell
// gives NaN again, so check before scaling. Building with a finite-math-only option lets the
// compiler drop the NaN test, and the marks would stop working.
constexpr float na = std::numeric_limits<float>::quiet_NaN();
// The same mark for the switch columns, which are integers and have no NaN. It has to lie outside
// the real choices, and 0 is one of them: "Vocal — Smooth Leveler" writes 0 in the fourth column
// to select compress mode, and "Vocal — Hit Hard" writes 1 there for limit mode. Reading a column
// as true or false would go wrong both ways, since -1 converts to true and a deliberate 0 to
// false. Compare with this value before a switch is applied.
constexpr int no = -1;

// Numbers the instruments from 0 in the order of instrumentNames, which instrumentName indexes
// with the same code: guitar is 3 and instrumentNames[3] is "Guitar". The two lists must change
// together. An entry inserted in the middle renumbers those after it, so anything that kept the
// plain number would then mean another instrument. The enum is unscoped, so the table rows can
// name its values directly and they convert to an integer on their own. Each row takes exactly one
// value, unlike the goals, which combine.
enum Instrument
{
    // Code 0, which is also what a zero-filled row would hold. If the singles or chains array were
    // given fewer rows than its declared size, C++ would fill up the rest without an error, and
    // unless the row type sets other defaults those blank rows would count as vocals. Speech is
    // filed here too: "Spoken Word" and "Broadcast VO" use this code.
    vocals,
    // Covers the whole kit as well as its parts: single drums, room mics, percussion and drum
    // buses. "Drum Bus — Punch" is filed here and not under bus, so a listing by bus alone does
    // not show the drum bus rows.
    drums,
    // Goes by the instrument and not by the frequency range. "Kick — Parallel Low End" is about
    // the low end, yet it is filed under drums.
    bass,
    // Holds acoustic and electric parts alike, and a group made only of guitars too: "Distorted
    // Guitar Bus" has this code. A group that mixes guitars with other sources, such as "Sub-Bus —
    // Guitars/Keys/Vox", goes under bus.
    guitar,
    // For the full mix, mastering, stems and groups of mixed sources. A bus that carries one kind
    // of source keeps that source's code, so "Vocal Bus" is under vocals and "Drum Bus — Density"
    // under drums. The word in a preset's name therefore does not tell its code.
    bus,
    // The last code doubles as the place for rows tied to no single instrument, which is why its
    // label reads "Keys & Other". "Universal Start", "Tape" and "Sidechain Duck" are here beside
    // "Piano & Keys", and so is "Brass & Horns". A new instrument appended after this one leaves
    // the codes above unchanged, but it needs its name at the end of instrumentNames and
    // numInstruments raised to match.
    keys
};

// One bit for each goal, so a row can carry several at once: punch | aggression is 1 + 32 = 33,
// and "Chain: Punch & Crush (160 || 76 ALL)" has punch | glue | crush, 1 + 4 + 8 = 13. Test
// membership with &, since an equality test misses rows that have a second goal. The shift count
// is also the index into goalNames and the argument of goalName, so glue, shifted by 2, is
// goalNames[2]. A new goal takes the next free shift, 7, with its name added at the end of that
// list.
constexpr uint32_t punch = 1u << 0, leveling = 1u << 1, glue = 1u << 2, crush = 1u << 3, color = 1u << 4,
                   aggression = 1u << 5, utility = 1u << 6;

// For rows that change no switch. All seven entries are spelled out because a shorter list would
// be completed with 0, not with no, and 0 is a real choice, such as compress mode in the opto
// column. The same holds for the switch lists written out in the rows: if numFactorySwitches
// grows, each needs another no, or the preset would set the new switch to 0. Position decides the
// meaning: {no, no, no, no, 1, no, no} sets the fifth column, all buttons, and leaves the other
// six as they are.
constexpr std::array<int, numFactorySwitches> leaveSwitches { no, no, no, no, no, no, no };

// clang-format off
constexpr std::array<FactoryPreset, numFactorySingles> singles {{
    // KV-160: ratio, character, mix, makeup and the side-chain filter.
    {"Kick — Punch & Thwack", 1, drums, punch, 6, 10, "A firm ratio grabs the body of the kick and lets the beater click through on top.", false, {na, 5, na, na, na, na, na, na, na, na}, leaveSwitches},
    {"Snare — Crack", 1, drums, punch, 4, 8, "Moderate ratio with the lows kept out of the detector, so the crack jumps forward without choking the ring.", false, {na, 4, na, na, na, na, 0.1f, na, 60, na}, leaveSwitches},
    {"Snare — Heavy 12:1", 1, drums, punch | aggression, 6, 10, "High ratio for a snare that sits flat and loud; good for dense rock mixes.", false, {na, 12, na, na, na, na, na, na, na, na}, leaveSwitches},
    {"Bass — Punchy DI", 1, bass, punch, 4, 8, "Evens out a DI bass and keeps the note attacks snappy.", false, {na, 4, na, na, na, na, na, na, na, na}, leaveSwitches},
    {"Bass — Smooth", 1, bass, leveling, 3, 6, "Gentle ratio and a little character for a round, steady low end.", false, {na, 2.5f, na, na, na, na, 0.05f, na, na, na}, leaveSwitches},
    {"Drum Bus — Impact", 1, drums, punch | glue, 3, 6, "Low-ratio RMS control that pulls the kit together; the side-chain filter keeps the kick from pumping it.", false, {na, 3, na, na, na, na, na, na, 80, na}, leaveSwitches},
    {"Rock Vocal", 1, vocals, leveling | aggression, 5, 9, "Holds a shouted vocal in front of loud guitars; a touch of character adds edge.", false, {na, 6, na, na, na, na, 0.15f, na, na, na}, leaveSwitches},
    {"Vocal — Transparent", 1, vocals, leveling, 2, 5, "Light 2:1 levelling with the breath and rumble kept out of the detector.", false, {na, 2, na, na, na, na, na, na, 100, na}, leaveSwitches},
    {"Acoustic Guitar — Even", 1, guitar, leveling, 3, 6, "Keeps strummed parts even without flattening the picking.", false, {na, 3, na, na, na, na, na, na, 90, na}, leaveSwitches},
    {"Rhythm Guitar — Groove", 1, guitar, punch | leveling, 3, 6, "Tightens chugging rhythm parts so they lock with the drums.", false, {na, 4, na, na, na, na, na, na, 120, na}, leaveSwitches},
    {"Parallel Drum Crush", 1, drums, crush, 12, 20, "Heavy squash blended under the dry kit for weight and sustain.", false, {na, 20, na, na, na, 0.4f, 0.2f, na, na, na}, leaveSwitches},
    {"Color Only", 1, keys, color, 0, 1, "Almost no compression; the character stage adds harmonics and density.", false, {na, 1.2f, na, na, na, na, 0.5f, na, na, na}, leaveSwitches},
    {"Kick — Parallel Low End", 1, drums, punch | crush, 10, 16, "A crushed copy of the kick under the dry one fattens the low end.", false, {na, 10, na, na, na, 0.45f, na, na, na, na}, leaveSwitches},
    {"Bass — Parallel Bite", 1, bass, crush | aggression, 10, 16, "Hard compression and grit blended in for a bass that cuts on small speakers.", false, {na, 12, na, na, na, 0.4f, 0.25f, na, na, na}, leaveSwitches},
    {"Snare — Parallel Thick", 1, drums, crush, 10, 16, "Half-blended squash that brings up the snare's body and room.", false, {na, 10, na, na, na, 0.5f, na, na, 100, na}, leaveSwitches},

    // KV-4K: stepped ratio 2/4/10, attack 0.1..30 ms, release 100..1200 ms or auto.
    {"Mix Bus — Classic Glue", 2, bus, glue, 1, 2, "Slow attack and auto release: the mix breathes and hangs together.", false, {na, 4, 30, na, na, na, na, na, na, na}, {1, no, no, no, no, no, no}},
    {"Mix Bus — Rock", 2, bus, glue | punch, 2, 4, "Medium attack and release for a mix that punches and stays upfront.", false, {na, 4, 10, 300, na, na, na, na, na, na}, leaveSwitches},
    {"Mix Bus — Console 4/30/100", 2, bus, glue, 2, 4, "The classic console bus compressor's own fixed values: 4:1, 30 ms, 100 ms.", false, {na, 4, 30, 100, na, na, na, na, na, na}, leaveSwitches},
    {"Mix Bus — Gentle 2:1", 2, bus, glue, 1, 3, "The lowest ratio with auto release for a barely audible hold on the mix.", false, {na, 2, 30, na, na, na, na, na, na, na}, {1, no, no, no, no, no, no}},
    {"Drum Bus — Punch", 2, drums, punch | glue, 3, 6, "The attack lets transients through, the fast release brings the room back up.", false, {na, 4, 10, 100, na, na, na, na, na, na}, leaveSwitches},
    {"Drum Bus — Density", 2, drums, glue | crush, 4, 8, "Faster attack and a longer release thicken the kit.", false, {na, 4, 3, 300, na, na, na, na, na, na}, leaveSwitches},
    {"Drum Bus — Light Glue", 2, drums, glue, 1, 3, "2:1 with auto release just to make the kit feel like one instrument.", false, {na, 2, 30, na, na, na, na, na, na, na}, {1, no, no, no, no, no, no}},
    {"Drum Sub — Tight Control", 2, drums, leveling | glue, 3, 6, "Keeps a kick-and-sub group even; the side-chain filter stops the lows driving it.", false, {na, 4, 1, 100, na, na, na, na, 60, na}, leaveSwitches},
    {"Drum Pump — Parallel", 2, drums, crush | aggression, 8, 14, "10:1 with the fastest attack, blended half in for audible pumping.", false, {na, 10, 0.1f, 100, na, 0.5f, na, na, na, na}, leaveSwitches},
    {"Bus + Sidechain Filter", 2, bus, glue | utility, 2, 4, "Bus glue with the side-chain high-pass up, so the low end no longer pumps the mix.", false, {na, 4, 30, na, na, na, na, na, 150, na}, {1, no, no, no, no, no, no}},
    {"Sub-Bus — Guitars/Keys/Vox", 2, bus, glue, 2, 4, "Gentle glue for a group of melodic parts.", false, {na, 2, 10, 300, na, na, na, na, na, na}, leaveSwitches},
    {"Stem Glue — Tighter", 2, bus, glue, 3, 5, "A little faster and firmer than the mix-bus settings, for stems.", false, {na, 4, 3, 300, na, na, na, na, na, na}, leaveSwitches},
    {"Mix Bus — Girth & Density", 2, bus, glue | color, 2, 4, "Low ratio with some character for a thicker, warmer mix.", false, {na, 2, 10, na, na, na, 0.2f, na, na, na}, {1, no, no, no, no, no, no}},
    {"Mix Bus — Metal Master", 2, bus, glue | aggression, 3, 6, "Fast and firm for dense guitars; the filter keeps kick drums from ducking the mix.", false, {na, 4, 1, 100, na, na, na, na, 100, na}, leaveSwitches},
    {"Drum Bus — Crush 10:1", 2, drums, crush | aggression, 8, 14, "The highest ratio with a fast attack: a flattened, exciting kit.", false, {na, 10, 0.3f, 100, na, na, na, na, na, na}, leaveSwitches},

    // KV-76: ratio 4/8/12/20 (40 all buttons, 20.5..38 button sets), attack 0.02..0.8 ms, release 50..1100 ms.
    {"Lead Vocal", 3, vocals, leveling, 3, 7, "Medium-slow timing for a present, controlled lead vocal.", false, {na, 4, 0.5f, 300, na, na, na, na, na, na}, leaveSwitches},
    {"10-2-4 Classic", 3, vocals, leveling, 3, 6, "The familiar starting point: 4:1, attack a little slow of centre, release quick.", false, {na, 4, 0.22f, 130, na, na, na, na, na, na}, leaveSwitches},
    {"Rap Vocal — Aggressive", 3, vocals, aggression | punch, 6, 10, "8:1 with fast timing to keep every word in your face.", false, {na, 8, 0.1f, 100, na, na, 0.15f, na, na, na}, leaveSwitches},
    {"Vocal — Tracking (Vantrel)", 3, vocals, leveling, 2, 5, "Slow attack and release for safe, gentle control while recording.", false, {na, 4, 0.8f, 500, na, na, na, na, na, na}, leaveSwitches},
    {"Vocal — Parallel Aggression", 3, vocals, crush | aggression, 10, 16, "A smashed vocal blended under the dry one for energy without losing dynamics.", false, {na, 20, 0.05f, 60, na, 0.4f, na, na, na, na}, leaveSwitches},
    {"Vocal Chain — Stage 1", 3, vocals, punch | leveling, 3, 6, "Catches peaks; follow with KV-2A to level the body. Needle should return to zero during normal singing.", false, {na, 8, 0.2f, 80, na, na, na, na, na, na}, leaveSwitches},
    {"Bass — Punch", 3, bass, punch, 4, 8, "Slow attack lets the pick through; the release follows the notes.", false, {na, 4, 0.6f, 200, na, na, na, na, na, na}, leaveSwitches},
    {"Bass — Tight Growl", 3, bass, leveling | aggression, 6, 10, "Fast and firm with some grit for an even, growling bass.", false, {na, 8, 0.3f, 100, na, na, 0.2f, na, na, na}, leaveSwitches},
    {"Kick", 3, drums, punch, 4, 8, "Slowest attack and a quick release shape the kick's click and thump.", false, {na, 4, 0.8f, 100, na, na, na, na, na, na}, leaveSwitches},
    {"Snare", 3, drums, punch, 4, 8, "8:1 with a medium attack for a snare that snaps.", false, {na, 8, 0.5f, 80, na, na, na, na, na, na}, leaveSwitches},
    {"Snare — Parallel Crush", 3, drums, crush, 12, 20, "Fastest times at 20:1, blended in for a fat, sustained snare.", false, {na, 20, 0.02f, 50, na, 0.45f, na, na, na, na}, leaveSwitches},
    {"Room Mics — Explode", 3, drums, crush | color, 10, 20, "All buttons in on the room mics: the kit explodes out of the speakers.", false, {na, 40, 0.02f, 90, na, na, na, na, na, na}, {no, no, no, no, 1, no, no}},
    {"Drum Bus — Parallel", 3, drums, crush | glue, 8, 14, "Fast 12:1 squash blended under the dry drums.", false, {na, 12, 0.1f, 100, na, 0.4f, na, na, na, na}, leaveSwitches},
    {"Distorted Guitar Bus", 3, guitar, leveling, 3, 6, "Evens out stacked distorted guitars; low end kept out of the detector.", false, {na, 4, 0.4f, 200, na, na, na, na, 100, na}, leaveSwitches},
    {"All Buttons — British", 3, drums, aggression | color, 10, 18, "All buttons in: the over-compressed, distorted sound of the famous trick.", false, {na, 40, 0.1f, 200, na, na, na, na, na, na}, {no, no, no, no, 1, no, no}},
    {"Fast/Fast Grit", 3, keys, aggression | color, 6, 12, "Fastest attack and release add distortion on low notes; use it as an effect.", false, {na, 8, 0.02f, 50, na, na, 0.3f, na, na, na}, leaveSwitches},
    {"Black Dog DI Guitar", 3, guitar, punch | color, 4, 8, "A DI guitar squeezed and driven for a direct, biting rock tone.", false, {na, 4, 0.3f, 150, na, na, 0.2f, na, na, na}, leaveSwitches},
    {"Soul Bass — 4+8 Combo", 3, bass, leveling | punch, 4, 8, "Two ratio buttons held together: a softer knee with a firm hold on the notes.", false, {na, 22, 0.5f, 250, na, na, na, na, na, na}, leaveSwitches},
    {"Vocal — Fast Peak Catcher", 3, vocals, utility | leveling, 2, 4, "Fastest attack at 12:1 touches only the loudest syllables.", false, {na, 12, 0.02f, 60, na, na, na, na, na, na}, leaveSwitches},
    {"Mono Kit Mic Magic", 3, drums, color | crush, 8, 14, "One mic in front of the kit, squashed into a big, vintage drum sound.", false, {na, 20, 0.2f, 300, na, na, na, na, na, na}, leaveSwitches},

    // KV-76B: the same controls with the other set of tables.
    {"Vocal — Forward Mojo", 4, vocals, leveling | color, 4, 8, "Brings a vocal forward with a little harmonic push.", false, {na, 4, 0.3f, 200, na, na, 0.2f, na, na, na}, leaveSwitches},
    {"Vocal — Bright Aggressive", 4, vocals, aggression, 6, 10, "Fast 8:1 with the lows filtered out of the detector; the vocal stays bright and loud.", false, {na, 8, 0.1f, 100, na, na, na, na, 150, na}, leaveSwitches},
    {"Acoustic Guitar — Bright", 4, guitar, leveling, 3, 6, "Slow attack keeps the strings' sparkle while the body is held even.", false, {na, 4, 0.6f, 250, na, na, na, na, 100, na}, leaveSwitches},
    {"Drum Rooms — 76B All In", 4, drums, crush | color, 12, 20, "All buttons in on the rooms for a wild, breathing ambience.", false, {na, 40, 0.05f, 150, na, na, na, na, na, na}, {no, no, no, no, 1, no, no}},
    {"Brass & Horns", 4, keys, leveling, 3, 6, "Tames loud brass stabs without dulling them.", false, {na, 4, 0.4f, 300, na, na, na, na, na, na}, leaveSwitches},
    {"Bass — Grit", 4, bass, color | aggression, 5, 9, "8:1 and character for a bass with bite and growl.", false, {na, 8, 0.3f, 120, na, na, 0.3f, na, na, na}, leaveSwitches},

    // KV-2A: peak reduction (the threshold, left at its default), compress or limit, character.
    {"Vocal — Smooth Leveler", 5, vocals, leveling, 3, 6, "The optical cell's slow, programme-dependent release levels a vocal smoothly.", false, {na, na, na, na, na, na, na, na, na, na}, {no, no, no, 0, no, no, no}},
    {"Vocal — Hit Hard", 5, vocals, leveling | aggression, 8, 12, "Limit mode pushed hard for a dense, upfront vocal.", false, {na, na, na, na, na, na, na, na, na, na}, {no, no, no, 1, no, no, no}},
    {"Vocal — After the FET", 5, vocals, leveling, 2, 4, "Gentle levelling after a fast compressor has caught the peaks.", false, {na, na, na, na, na, na, na, na, na, na}, {no, no, no, 0, no, no, no}},
    {"Bass — Limit", 5, bass, punch | leveling, 4, 7, "Limit mode holds the bass at a steady level with a firm edge.", false, {na, na, na, na, na, na, na, na, na, na}, {no, no, no, 1, no, no, no}},
    {"Bass — Smooth Opto", 5, bass, leveling, 3, 6, "Compress mode for a warm, smoothly levelled bass line.", false, {na, na, na, na, na, na, na, na, na, na}, {no, no, no, 0, no, no, no}},
    {"Acoustic Guitar — Smooth", 5, guitar, leveling, 2, 5, "Soft levelling for fingerpicked or strummed acoustic parts.", false, {na, na, na, na, na, na, na, na, 80, na}, {no, no, no, 0, no, no, no}},
    {"Electric Guitar — Smooth", 5, guitar, leveling, 3, 6, "Evens out clean electric parts and lengthens their sustain.", false, {na, na, na, na, na, na, na, na, na, na}, {no, no, no, 0, no, no, no}},
    {"Drum Bus — Limit Blend", 5, drums, glue | crush, 5, 9, "Limit mode blended half in: the kit gains weight and keeps its hits.", false, {na, na, na, na, na, 0.5f, na, na, na, na}, {no, no, no, 1, no, no, no}},
    {"Mix Bus — Opto Glue", 5, bus, glue, 1, 3, "Slow optical levelling on the mix; the filter keeps the low end from driving it.", false, {na, na, na, na, na, na, na, na, 100, na}, {no, no, no, 0, no, no, no}},
    {"NY Parallel Drums", 5, drums, crush, 10, 16, "A limited copy of the drums blended under the dry kit.", false, {na, na, na, na, na, 0.45f, 0.1f, na, na, na}, {no, no, no, 1, no, no, no}},
    {"Strings, Horns & Piano", 5, keys, leveling, 2, 5, "Transparent levelling for acoustic instruments with a wide range.", false, {na, na, na, na, na, na, na, na, na, na}, {no, no, no, 0, no, no, no}},
    {"Tube Color", 5, keys, color, 0, 3, "Mostly the tube stage's warmth; the blend keeps the compression light.", false, {na, na, na, na, na, 0.3f, 0.5f, na, na, na}, {no, no, no, 0, no, no, no}},
    {"Bass — Emphasis Trick", 5, bass, leveling | utility, 3, 6, "The side-chain cut makes the cell react less to the lows, so the bass keeps its weight.", false, {na, na, na, na, na, na, na, na, 200, na}, {no, no, no, 0, no, no, no}},
    {"Room Mics — Opto Crush", 5, drums, crush | color, 10, 16, "Limit mode and character flatten the rooms into a dense wash.", false, {na, na, na, na, na, na, 0.2f, na, na, na}, {no, no, no, 1, no, no, no}},
    {"Spoken Word", 5, vocals, leveling | utility, 3, 6, "Steady levelling for speech; the filter keeps plosives from grabbing the cell.", false, {na, na, na, na, na, na, na, na, 120, na}, {no, no, no, 0, no, no, no}},

    // KV-670: time constant, stereo mode, character, mix.
    {"Lead Vocal — TC1", 6, vocals, leveling, 3, 6, "The fastest time constant follows the phrasing of a lead vocal.", false, {na, na, na, na, na, na, na, na, na, na}, {no, 1, no, no, no, no, no}},
    {"Vocal Bus", 6, vocals, glue | leveling, 2, 4, "Holds a stack of vocals together with smooth, tube-coloured control.", false, {na, na, na, na, na, na, na, na, na, na}, {no, 2, no, no, no, no, no}},
    {"Drum Bus — M/S Width", 6, drums, punch | glue, 3, 6, "Mid and side compressed apart: the centre punches while the overheads stay wide.", false, {na, na, na, na, na, na, na, na, na, na}, {no, 2, 2, no, no, no, no}},
    {"Drum Bus — Aggressive", 6, drums, aggression | punch, 5, 9, "Fast time constant and character for a driven, forward kit.", false, {na, na, na, na, na, na, 0.2f, na, na, na}, {no, 1, no, no, no, no, no}},
    {"Mix Bus — Glue TC5", 6, bus, glue, 1, 3, "The slow, programme-dependent time constant 5 for gentle glue.", false, {na, na, na, na, na, na, na, na, na, na}, {no, 5, no, no, no, no, no}},
    {"Mix Bus — Mastering", 6, bus, glue, 1, 2, "Light, slow control for a finished mix; the lowest lows kept out of the detector.", false, {na, na, na, na, na, na, na, na, 60, na}, {no, 4, no, no, no, no, no}},
    {"Mastering — TC6", 6, bus, glue | leveling, 1, 2, "The slowest, most programme-dependent time constant: almost invisible levelling.", false, {na, na, na, na, na, na, na, na, na, na}, {no, 6, no, no, no, no, no}},
    {"Bass — TC3", 6, bass, leveling, 3, 6, "Time constant 3 for a steady bass that still breathes.", false, {na, na, na, na, na, na, na, na, na, na}, {no, 3, no, no, no, no, no}},
    {"Piano & Acoustic Keys", 6, keys, leveling, 2, 4, "Smooth control of a wide-ranging piano without audible pumping.", false, {na, na, na, na, na, na, na, na, na, na}, {no, 3, no, no, no, no, no}},
    {"Horn / Keys / Vocal Bus", 6, bus, glue, 2, 4, "Glue for a mixed group of melodic parts.", false, {na, na, na, na, na, na, na, na, na, na}, {no, 4, no, no, no, no, no}},
    {"Parallel Heavy", 6, drums, crush | color, 8, 14, "Deep, coloured compression blended under the dry signal.", false, {na, na, na, na, na, 0.4f, 0.25f, na, na, na}, {no, 2, no, no, no, no, no}},
    {"Drum Pump — Revolver", 6, drums, crush | aggression, 8, 14, "Driven hard on the fastest time constant so the kit pumps and breathes.", false, {na, na, na, na, na, na, 0.15f, na, na, na}, {no, 1, no, no, no, no, no}},
    {"Vocal to Tape", 6, vocals, color, 0, 3, "Mostly saturation; the blend keeps the compression light, like a vocal printed hot to tape.", false, {na, na, na, na, na, 0.3f, 0.45f, na, na, na}, {no, 3, no, no, no, no, no}},
    {"Orchestral — TC4", 6, keys, leveling, 1, 3, "Slow time constant 4 for orchestral material that must keep its dynamics.", false, {na, na, na, na, na, na, na, na, na, na}, {no, 4, no, no, no, no, no}},
    {"Program Leveler — TC6", 6, keys, leveling | utility, 2, 5, "Time constant 6 as an automatic leveller for long programme material.", false, {na, na, na, na, na, na, na, na, na, na}, {no, 6, no, no, no, no, no}},

    // KV-DST: ratio steps 1..20 and Nuke (40), attack 0.03..28 ms, release 40..850 ms, stereo mode, audio mode.
    {"Universal Start", 7, keys, leveling, 3, 6, "A neutral 4:1 starting point for almost any source.", false, {na, 4, 10, 130, na, na, na, na, na, na}, leaveSwitches},
    {"Vocal — General", 7, vocals, leveling, 4, 8, "Medium timing for everyday vocal control.", false, {na, 4, 6.5f, 200, na, na, na, na, na, na}, leaveSwitches},
    {"Vocal — Aggressive", 7, vocals, aggression | leveling, 8, 12, "10:1 and a little character for a loud, pinned vocal.", false, {na, 10, 2.5f, 130, na, na, 0.15f, na, na, na}, leaveSwitches},
    {"Vocal — Opto Flavour", 7, vocals, leveling | color, 10, 15, "Slow attack and release give an optical-style glide to the levelling.", false, {na, 10, 28, 45, na, na, na, na, 80, na}, leaveSwitches},
    {"Vocal — De-Harsh", 7, vocals, utility | leveling, 3, 6, "The side-chain presence boost makes harsh upper mids trigger the gain first.", false, {na, 3, 2.5f, 130, na, na, na, na, 1500, na}, leaveSwitches},
    {"Bass — Solid", 7, bass, leveling, 4, 8, "Slow timing holds the bass steady under the mix.", false, {na, 4, 13, 380, na, na, na, na, na, na}, leaveSwitches},
    {"Bass — Clacky Player", 7, bass, punch | leveling, 6, 10, "The fastest attack catches hard plucks and slaps before they jump out.", false, {na, 6, 0.03f, 130, na, na, na, na, na, na}, leaveSwitches},
    {"Bass — Grunge", 7, bass, color | aggression, 6, 12, "Dist 3 with fast attack and long release for a dirty, fuzzy bass.", false, {na, 6, 1.2f, 370, na, na, na, na, na, na}, {no, no, no, no, no, 2, no}},
    {"Electric Guitar — Tamed", 7, guitar, leveling, 3, 6, "Takes the spikes out of an electric part without losing its drive.", false, {na, 3, 6.5f, 380, na, na, na, na, na, na}, leaveSwitches},
    {"Acoustic Guitar — Glassy", 7, guitar, leveling | color, 3, 6, "Light character and filtered detection for a clear, glassy strum.", false, {na, 4, 2.5f, 200, na, na, 0.1f, na, 120, na}, leaveSwitches},
    {"Piano & Keys", 7, keys, leveling, 2, 5, "2:1 with slow timing keeps keys even and natural.", false, {na, 2, 13, 380, na, na, na, na, na, na}, leaveSwitches},
    {"Drum Close Mics", 7, drums, punch, 4, 8, "Medium attack and quick release for toms, snare and kick close mics.", false, {na, 6, 6.5f, 130, na, na, na, na, na, na}, leaveSwitches},
    {"Kick — Opto", 7, drums, leveling | punch, 4, 8, "The slowest attack and a long release level the kick like an optical unit.", false, {na, 4, 28, 380, na, na, na, na, na, na}, leaveSwitches},
    {"Rooms — Dromsby", 7, drums, crush | color, 10, 16, "20:1 with character: the room mics bloom after every hit.", false, {na, 20, 2.5f, 130, na, na, 0.2f, na, na, na}, leaveSwitches},
    {"Rooms — Nuke", 7, drums, crush | aggression, 12, 20, "The Nuke ratio with the fastest attack flattens the rooms completely.", false, {na, 40, 0.03f, 130, na, na, na, na, na, na}, leaveSwitches},
    {"Drum Bus — Parallel Energy", 7, drums, crush | punch, 8, 14, "A 10:1 copy blended under the kit adds energy and sustain.", false, {na, 10, 2.5f, 130, na, 0.45f, na, na, na, na}, leaveSwitches},
    {"Snare Ring — Parallel", 7, drums, crush, 10, 16, "Crushed with a long release and blended in to bring out the snare's ring.", false, {na, 20, 0.03f, 380, na, 0.35f, na, na, na, na}, leaveSwitches},
    {"Tape", 7, keys, color, 0, 3, "Dist 2 and slow, light control for the soft saturation of tape.", false, {na, 2, 28, 380, na, na, 0.4f, na, na, na}, {no, no, no, no, no, 1, no}},
    {"Saturated Tape", 7, keys, color | aggression, 1, 4, "Dist 3 pushed harder for tape driven into saturation.", false, {na, 2, 28, 380, na, na, 0.7f, na, na, na}, {no, no, no, no, no, 2, no}},
    {"Emulate — FET", 7, keys, punch | aggression, 5, 9, "Fastest attack and a quick release behave like a fast FET unit.", false, {na, 4, 0.03f, 130, na, na, na, na, na, na}, leaveSwitches},
    {"Emulate — VCA", 7, keys, punch | glue, 3, 6, "Medium attack and release like a clean VCA compressor.", false, {na, 4, 2.5f, 130, na, na, na, na, na, na}, leaveSwitches},
    {"Emulate — Vari-Mu", 7, keys, glue | color, 2, 5, "Low ratio, slow timing and a little character like a tube compressor.", false, {na, 2, 13, 650, na, na, 0.1f, na, na, na}, leaveSwitches},
    {"Mix Bus — 2:1", 7, bus, glue, 1, 3, "2:1 with slow attack and release for quiet glue on the mix.", false, {na, 2, 28, 380, na, na, na, na, na, na}, leaveSwitches},
    {"Warmth Only — 1:1", 7, keys, color, 0, 0, "1:1 passes audio through the warming circuits with no intentional compression.", false, {na, 1, na, na, na, na, 0.35f, na, na, na}, leaveSwitches},
    {"Drum Bus — Designer's Smack", 7, drums, punch | aggression, 6, 10, "The shortest release makes the kit smack and breathe with the tempo.", false, {na, 6, 6.5f, 40, na, na, na, na, na, na}, leaveSwitches},
    {"Percussion — Ambience Lift", 7, drums, color | crush, 6, 10, "Fast 10:1 blended half in brings up the room around shakers and hand drums.", false, {na, 10, 0.03f, 380, na, 0.5f, na, na, na, na}, leaveSwitches},
    {"Toms — Manual Recipe", 7, drums, punch, 4, 8, "Slow attack keeps the stick, medium release tames the sustain.", false, {na, 4, 13, 200, na, na, na, na, 80, na}, leaveSwitches},
    {"Kick — Thump", 7, drums, punch, 4, 8, "The slowest attack lets the beater through and adds thump behind it.", false, {na, 4, 28, 130, na, na, na, na, na, na}, leaveSwitches},

    // KV-D1: ratio, attack, release, knee, auto release; lookahead digital.
    {"Vocal — Transparent Leveler", 0, vocals, leveling, 3, 6, "Soft knee and auto release for clean, invisible vocal levelling.", false, {na, 3, 10, 150, 0.6f, na, na, na, na, na}, {1, no, no, no, no, no, no}},
    {"Mix Bus — Invisible Glue", 0, bus, glue, 1, 2, "A very soft, low-ratio hold on the mix that leaves the transients alone.", false, {na, 1.5f, 30, 300, 0.8f, na, na, na, na, na}, leaveSwitches},
    {"Drum Bus — Clean Punch", 0, drums, punch, 3, 6, "The attack lets hits through, the quick release brings up the sustain.", false, {na, 3, 20, 80, 0.3f, na, na, na, na, na}, leaveSwitches},
    {"Sidechain Duck", 0, keys, utility, 6, 12, "Keyed from the external side chain: the track ducks under the key signal.", false, {na, 8, 1, 150, 0.1f, na, na, na, na, na}, {no, no, no, no, no, no, 1}},
    {"Peak Control — Near-Limit", 0, keys, utility, 1, 4, "20:1 with a hard knee and fast timing catches peaks like a gentle limiter.", false, {na, 20, 0.1f, 50, 0.05f, na, na, na, na, na}, leaveSwitches},
    {"Parallel Sheen", 0, vocals, crush | color, 8, 14, "A compressed, lightly saturated copy blended in adds sheen and density.", false, {na, 10, 0.5f, 60, 0.2f, 0.35f, 0.2f, na, na, na}, leaveSwitches},
    {"Broadcast VO", 0, vocals, leveling | utility, 3, 8, "Fast, firm control and makeup for an even, loud voice-over.", false, {na, 3, 1, 10, 0.17f, na, na, 6, 90, na}, leaveSwitches},
    {"Quarter-Note Pump", 0, keys, crush | utility, 10, 15, "Keyed from a kick on the external side chain, the long release pumps in quarter notes.", false, {na, 20, 0.1f, 470, 0, na, na, na, na, na}, {no, no, no, no, no, no, 1}},
    {"Sibilance Tamer", 0, vocals, utility, 3, 6, "PARTIAL: a broadband compressor with the side chain high-passed, not a true de-esser; it turns the whole voice down on hard S sounds.", true, {na, 5, 0.1f, 12, 0.08f, na, na, na, 2000, na}, leaveSwitches},
    {"Upward Parallel Lift", 0, keys, crush | leveling, 10, 16, "A squashed copy with makeup blended in lifts the quiet passages.", false, {na, 12, 0.5f, 200, 0.3f, 0.4f, na, 6, na, na}, leaveSwitches},
    {"Mastering Touch", 0, bus, glue, 0.5f, 1.5f, "The lightest touch: a soft knee and a low ratio for finished mixes.", false, {na, 1.5f, 30, 250, 0.9f, na, na, na, na, na}, leaveSwitches},
}};

// For a chain slot that changes no setting of its circuit. In the chains below, the slots on
// circuits 5 and 6 use it, while those on other circuits set at least a ratio. The entries have to
// be written out: if numFactorySettings grew, the missing ones would be filled with 0.0f, which is
// a value and not the mark. The singles table stands above this line and so cannot name it; its
// rows write out their ten cells even when all of them are na, as "Vocal — Smooth Leveler" does.
constexpr std::array<float, numFactorySettings> leave { na, na, na, na, na, na, na, na, na, na };
// Chain slots have one switch fewer than singles. The one left out is the last column, SC
// external; the first six keep their places, so {no, no, no, 1, no, no} is still limit mode in the
// opto column and {no, no, no, no, 1, no} still all buttons. A slot therefore cannot choose the
// external side chain. The size is counted back from the full set: a column added after SC
// external would make it 8 - 1 = 7 and let SC external into the slots, so put a new column before
// it or change this size too.
constexpr std::array<int, numFactorySwitches - 1> leaveChainSwitches { no, no, no, no, no, no };
// Fills the places of a chain row after its last stage. The empty braces give zeros, not na or no,
// so a reader that applied this slot would write 0 to settings and switches alike. Nor can it be
// told by its circuit number, because 0 is a real circuit: "Chain: Vintage Vocal Squash (670 >
// D1)" uses it for its second stage. The stage count in the row is what separates the used slots
// from these; read only that many from the front.
constexpr FactoryChainSlot unused { 0, 0, {}, {} };
// For a chain that sets no blend value; na has the same meaning here as in the settings, so it
// needs the same std::isnan test. Eight of the eleven chains use this array. The other three fill
// only the first place, with 0.65, 0.75 and 0.3, and keep na in the remaining four. Those three
// have their stages on numbered lanes; none of the series chains sets a blend.
constexpr std::array<float, 5> noBlend { na, na, na, na, na };

// After the texts, instrument and goals, a row gives its stage count, four slots and the blend. A
// slot starts with circuit number and lane. Lane 0 throughout marks a series chain in the listed
// order; lanes 1, 2 and so on mark stages side by side. "Chain: Vocal Classic (76 > 2A)" has count
// 2: circuit 3 on lane 0 with ratio 4, attack 0.15 ms and release 90 ms, then circuit 5 unchanged,
// then two unused slots. Keep the stages at the front and the count equal to them: too low drops a
// stage, too high reaches the zeros of unused.
constexpr std::array<FactoryChainPreset, numFactoryChains> chains {{
    {"Chain: Vocal Classic (76 > 2A)", vocals, leveling, 4, 8, "The FET catches the peaks, the optical cell levels the body behind it.", 2,
        {{{3, 0, {na, 4, 0.15f, 90, na, na, na, na, na, na}, leaveChainSwitches},
          {5, 0, leave, leaveChainSwitches}, unused, unused}}, noBlend},
    {"Chain: Kestrow Vocal (2A || 76 || 670 || DST)", vocals, leveling, 3, 8, "Four different compressors on parallel lanes, each adding its own shade to one vocal.", 4,
        {{{5, 1, leave, leaveChainSwitches},
          {3, 2, {na, 4, 0.3f, 300, na, na, na, na, na, na}, leaveChainSwitches},
          {6, 3, leave, {no, 1, no, no, no, no}},
          {7, 4, {na, 6, 10, 200, na, na, na, na, na, na}, leaveChainSwitches}}}, noBlend},
    {"Chain: Vocal Smooth (2A > 76)", vocals, leveling, 3, 6, "The limiting optical cell first, then a gentle FET for polish.", 2,
        {{{5, 0, leave, {no, no, no, 1, no, no}},
          {3, 0, {na, 4, 0.6f, 90, na, na, na, na, na, na}, leaveChainSwitches}, unused, unused}}, noBlend},
    {"Chain: Vocal Modern (DST > 2A)", vocals, leveling | aggression, 4, 8, "Firm, modern control first, smooth optical levelling second.", 2,
        {{{7, 0, {na, 6, 10, 200, na, na, na, na, na, na}, leaveChainSwitches},
          {5, 0, leave, leaveChainSwitches}, unused, unused}}, noBlend},
    {"Chain: Drum Punch + Glue (160 > 4K)", drums, punch | glue, 3, 7, "The VCA shapes the hits, the bus compressor glues the kit.", 2,
        {{{1, 0, {na, 4, na, na, na, na, na, na, na, na}, leaveChainSwitches},
          {2, 0, {na, 2, 30, na, na, na, na, na, na, na}, {1, no, no, no, no, no}}, unused, unused}}, noBlend},
    {"Chain: Mix Glue Vintage (670 > 4K)", bus, glue | color, 1, 4, "Tube colour and slow levelling, then classic bus glue.", 2,
        {{{6, 0, leave, {no, 2, no, no, no, no}},
          {2, 0, {na, 2, 30, na, na, na, na, na, na, na}, {1, no, no, no, no, no}}, unused, unused}}, noBlend},
    {"Chain: Vintage Vocal Squash (670 > D1)", vocals, leveling | color, 4, 8, "Fast tube levelling, then a clean soft-knee stage holds the result.", 2,
        {{{6, 0, leave, {no, 1, no, no, no, no}},
          {0, 0, {na, 2, 5, 200, 0.5f, na, na, na, na, na}, leaveChainSwitches}, unused, unused}}, noBlend},
    {"Chain: NY Drum Crush (76 ALL || dry)", drums, glue | crush, 5, 10, "All buttons in on a parallel lane, blended with the dry kit.", 1,
        {{{3, 1, {na, 40, 0.1f, 50, na, na, na, na, na, na}, {no, no, no, no, 1, no}}, unused, unused, unused}},
        {0.65f, na, na, na, na}},
    {"Chain: Parallel Meat (DST Nuke || dry)", drums, crush, 8, 15, "The Nuke ratio on a parallel lane adds meat under the dry drums.", 1,
        {{{7, 1, {na, 40, 1, 100, na, na, na, na, na, na}, leaveChainSwitches}, unused, unused, unused}},
        {0.75f, na, na, na, na}},
    {"Chain: Bass Split Tone (76 || 2A)", bass, punch | leveling, 3, 7, "A fast FET and a smooth optical cell side by side: attack from one, body from the other.", 2,
        {{{3, 1, {na, 4, 0.1f, 90, na, na, na, na, na, na}, leaveChainSwitches},
          {5, 2, leave, leaveChainSwitches}, unused, unused}}, noBlend},
    {"Chain: Punch & Crush (160 || 76 ALL)", drums, punch | glue | crush, 5, 10, "VCA punch on one lane, all-buttons crush on the other.", 2,
        {{{1, 1, {na, 4, na, na, na, na, na, na, na, na}, leaveChainSwitches},
          {3, 2, {na, 40, 0.1f, 50, na, na, na, na, na, na}, {no, no, no, no, 1, no}}, unused, unused}},
        {0.3f, na, na, na, na}},
}};
// clang-format on

constexpr std::array<const char*, numInstruments> instrumentNames { "Vocals", "Drums", "Bass", "Guitar", "Bus", "Keys & Other" };
// Indexed by bit number, not by mask, so the order must follow the shifts of the goal constants:
// crush is 1u << 3 and its label "Crush & Parallel" stands at index 3. The compiler rejects more
// names than numGoals but accepts fewer, and fills the rest with null pointers. goalName would
// then return null for such a bit, so raise the count and add the name in the same change. The
// same goes for instrumentNames and numInstruments.
constexpr std::array<const char*, numGoals> goalNames { "Punch", "Leveling", "Glue", "Crush & Parallel", "Color", "Aggression", "Utility" };
} // namespace

// Hands out the table itself, not a copy. It is a constant with static storage, so the reference
// and pointers into it stay valid for the whole run, and it is ready even while other globals are
// being constructed. The rows stand in groups by circuit, in the order 1 to 7 and then 0, so a
// row's position does not give its circuit; read the number in the row. A row put in the middle
// moves the index of each row after it, which matters to any caller that keeps an index.
const std::array<FactoryPreset, numFactorySingles>& factorySingles() { return singles; }
// The table has the same lifetime as the singles but another row type: a chain has no circuit
// number of its own, only those in its slots. Walk the slots from the first up to the row's stage
// count, and treat na and no in them as in a single, with six switches instead of seven. "Chain:
// NY Drum Crush (76 ALL || dry)" has one stage, while the chain with 2A, 76, 670 and DST fills all
// four slots, so neither a second stage nor an unused slot can be taken for granted.
const std::array<FactoryChainPreset, numFactoryChains>& factoryChains() { return chains; }

// Checks both ends before the cast, since std::size_t is unsigned and -1 would turn into a huge
// index. The code is the one stored in a preset row: 2 gives "Bass". A code out of range gets a
// string literal in place of a null pointer, so callers need no null check as long as
// instrumentNames has a name for each of its numInstruments places. The text lives as long as the
// program, and the caller must not free it.
const char* instrumentName (int code) { return code >= 0 && code < numInstruments ? instrumentNames[(std::size_t) code] : ""; }
// Takes one bit number, not the goals value of a row. For punch | leveling, which is 3, go through
// the bits from 0 to numGoals - 1 and call this for each one that is set: 0 gives "Punch" and 1
// gives "Leveling". Passing the 3 itself would give "Crush & Parallel", a plausible but wrong
// label that the range check cannot catch. A negative bit, or one from numGoals up, is answered
// without touching the array.
const char* goalName (int bit) { return bit >= 0 && bit < numGoals ? goalNames[(std::size_t) bit] : ""; }
// Turns the circuit number of a single or of a chain slot into its display name. Unlike
// instruments and goals, circuits have no name list here; the text comes from circuitRegistry, so
// a circuit renamed there is renamed for the presets as well. The numbers in the tables are
// positions in that registry: reordering it would leave the presets pointing at other circuits,
// with settings chosen for the old ones. isCircuitIndex is the only guard in front of the cast and
// the array access, so it has to be asked first.
const char* presetCircuitName (int index) { return isCircuitIndex (index) ? circuitRegistry[(std::size_t) index].displayName : ""; }
} // namespace presets
