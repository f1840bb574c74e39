// The role vocabulary and the help texts: one table of roles shared by the editor and the
// controller's catalog, and a text for every role the editor or the mixer reports.
#include "controls/ControlRoles.h"
#include "controls/HelpTexts.h"
#include "processor/dsp/CircuitRegistry.h"

#include <gtest/gtest.h>

#include <set>

using namespace brovane;

// Walks the table once and tallies its rows by use flag. One row may carry several flags, which is
// why the tallies add up to 54 + 12 + 31 = 97 while only 68 names exist. Adding a role, or
// changing a row's flags, means changing these figures too.
TEST (ControlRoles, TableHoldsEveryRoleOnceInRoleForm)
{
    // Compares names by their text, so a role entered twice is caught: the second insert returns
    // false.
    std::set<juce::String> seen;
    int editor = 0, mixer = 0, catalog = 0;
    for (const auto& row : controlRoleTable())
    {
        EXPECT_TRUE (isRoleName (row.name)) << row.name;
        EXPECT_TRUE (seen.insert (row.name).second) << "twice: " << row.name;
        // The comparison gives 0 or 1, so a row adds at most one to each tally. Adding the masked
        // value itself would count the flag's bit value instead.
        editor += (row.uses & roleOfEditor) != 0;
        mixer += (row.uses & roleOfMixer) != 0;
        catalog += (row.uses & roleOfCatalog) != 0;
        // The flag and the position must agree: a catalog row has a position above 0, any other
        // row has not. Setting one without the other fails here.
        EXPECT_EQ ((row.uses & roleOfCatalog) != 0, row.catalogRow > 0) << row.name;
    }
    EXPECT_EQ (editor, 54);
    EXPECT_EQ (mixer, 12);
    EXPECT_EQ (catalog, 31);
    // The set drops repeats, so together with the insert check this fixes the number of rows at
    // 68.
    EXPECT_EQ ((int) seen.size(), 68);

    EXPECT_TRUE (isControlRole ("time_constant_b"));
    // Case matters: threshold is a role, the capitalised form is not.
    EXPECT_FALSE (isControlRole ("Threshold"));
    EXPECT_FALSE (isControlRole (""));
    // The table spells this role sc_hpf; a hyphen is not part of the role form.
    EXPECT_FALSE (isRoleName ("sc-hpf"));
    EXPECT_FALSE (isRoleName (""));
}

TEST (ControlRoles, CatalogRolesInCatalogOrder)
{
    // The arrays are compared element by element, so a swapped pair fails just as a missing name
    // does. The 31 names here match the catalog tally of the test above; a new catalog role has to
    // go in both places.
    const juce::StringArray expected { "threshold", "attack", "release", "makeup", "ratio", "input", "output", "mix",
                                       "character", "knee", "sc_hpf", "sc_lpf", "time_constant", "auto_gain",
                                       "auto_release", "all_in", "opto_mode", "stereo_mode", "ar_select",
                                       "audio_mode", "out_comp", "sc_listen", "sc_external", "sc_off", "ctrl_link",
                                       "threshold_b", "time_constant_b", "makeup_b", "knee_b", "bypass", "circuit" };
    EXPECT_EQ (catalogRoles(), expected);

    // The two catalog-only roles belong to no editor control.
    for (const char* name : { "opto_mode", "knee_b" })
        EXPECT_EQ (findControlRole (name)->uses, roleOfCatalog) << name;
}

// Tries every combination instead of one circuit per role, because helpTextFor picks its wording
// by circuit and a gap could show on a single one.
TEST (HelpTexts, EveryEditorAndMixerRoleHasATextOnEveryCircuit)
{
    for (const auto& row : controlRoleTable())
    {
        // Rows used by the catalog alone are left out, since opto_mode and knee_b have no text and
        // would fail the checks below.
        if ((row.uses & (roleOfEditor | roleOfMixer)) == 0)
            continue;
        for (int circuit = 0; circuit < numCircuits; ++circuit)
        {
            const auto text = helpTextFor (row.name, circuit);
            EXPECT_TRUE (text.title.isNotEmpty()) << row.name << " on " << circuit;
            EXPECT_TRUE (text.paragraph.isNotEmpty()) << row.name << " on " << circuit;
        }
    }
}

// Samples the choice of text by role and circuit. The title can change while the role stays the
// same: threshold reads PEAK REDUCTION on circuit 5, INPUT on 3 and 4, and THRESHOLD on 0, 1 and
// 6.
TEST (HelpTexts, TitlesAndParagraphsByCircuit)
{
    struct Case
    {
        const char* role;
        int circuit;
        const char* title;
        // Only the opening is compared, so it must be long enough to tell variants apart. The
        // threshold texts of circuits 0 and 1 share their first two sentences and part only at the
        // third, "Compression eases" against "The knee".
        const char* paragraphStart;
    };
    // Circuit -1 stands for an index below the range and expects the same text as circuit 0.
    const Case cases[] = {
        { "threshold", 5, "PEAK REDUCTION", "Sets how much of the signal the optical cell sees" },
        { "threshold", 3, "INPUT", "There is no threshold knob on this design" },
        { "threshold", 4, "INPUT", "There is no threshold knob on this design" },
        { "threshold", 6, "THRESHOLD", "The input control of a variable-mu design" },
        { "threshold", 1, "THRESHOLD", "The level above which compression starts. Lower it for more gain reduction. The knee" },
        { "threshold", 0, "THRESHOLD", "The level above which compression starts. Lower it for more gain reduction. Compression eases" },
        { "threshold", -1, "THRESHOLD", "The level above which compression starts. Lower it for more gain reduction. Compression eases" },
        { "ratio", 2, "RATIO", "Three fixed ratios of the console bus design." },
        { "ratio_btn", 3, "RATIO", "Fixed ratios of the FET design." },
        { "ratio", 8, "RATIO", "How much the signal above the threshold is reduced" },
        { "attack", 8, "ATTACK", "Active in Manual mode (and ignored in Fixed)." },
        { "release", 2, "RELEASE", "Four fixed steps, 100 ms to 1.2 s, plus AUTO." },
        { "makeup", 5, "MAKE UP", "Restores the level lost to compression. It sits inside the circuit" },
        { "makeup", 0, "MAKE UP", "Restores the level lost to compression. The make-up itself is clean" },
        { "sc_hpf", 0, "SC HPF", "Removes low frequencies from what the detector listens to" },
        { "sc_hpf", 7, "SC HPF", "Morphs the detector between" },
        { "stereo_mode", 7, "STEREO", "Dual lets each channel compress on its own" },
        { "stereo_mode", 6, "STEREO", "Dual Mono compresses left and right independently" },
        { "dc_threshold", 6, "KNEE", "The 670's internal DC threshold trim" },
        { "preset_next", 0, "PRESETS", "Steps through the presets." },
        { "preset_b", 0, "A / B", "Two memories to compare settings." },
        { "mix_return", 0, "RETURN", "The branch's level in the sum, up to +6 dB." },
    };
    for (const auto& c : cases)
    {
        const auto text = helpTextFor (c.role, c.circuit);
        EXPECT_EQ (text.title, c.title) << c.role << " on " << c.circuit;
        // Prints the whole paragraph on failure, as the expected opening alone would not show
        // which variant came back.
        EXPECT_TRUE (text.paragraph.startsWith (c.paragraphStart)) << c.role << " on " << c.circuit << ": " << text.paragraph;
    }
}

// These compare the full paragraph, so a change of punctuation or a key name fails here, where the
// prefix checks above could let it pass.
TEST (HelpTexts, WordForWordSamples)
{
    EXPECT_EQ (helpTextFor ("chain_remove", 0).paragraph, "Removes the selected slot from the chain.");
    EXPECT_EQ (helpTextFor ("mix_close", 4).paragraph, "Closes the mixer panel. The routing stays as it is.");
    EXPECT_EQ (helpTextFor ("redo", 0).paragraph,
               "Re-applies the change you just undid (Shift + Cmd/Ctrl + Z or Cmd/Ctrl + Y).");
    EXPECT_EQ (helpTextFor ("time_constant_b", 6).title, "TIME CONST B");
}

TEST (HelpTexts, CharacterEndsWithTheCircuitsSentence)
{
    // Ends with a space because the circuit's sentence is appended directly to it.
    const juce::String base = "At 0 (CLEAN) the circuit already sounds like the original unit it models, with all of that "
                              "design's own colour. CHARACTER adds extra harmonic colour from the output stage on top, from "
                              "a touch to saturated: low settings thicken, high settings distort audibly. Independent of "
                              "how much compression is happening. ";
    const juce::String crystal = "CRYSTAL: clean, bright saturation with a touch of air; stays transparent until pushed.";
    const juce::String velvet = "VELVET: smooth, velvety tube warmth with little edge.";

    EXPECT_EQ (helpTextFor ("character", 0).paragraph, base + crystal);
    // An index of -1 takes the sentence of circuit 0, as the threshold text does.
    EXPECT_EQ (helpTextFor ("character", -1).paragraph, base + crystal);
    EXPECT_EQ (helpTextFor ("character", 8).paragraph, base + velvet);
    // Circuits 8 and 9 share one sentence, so a change to either needs a look at both.
    EXPECT_EQ (helpTextFor ("character", 9).paragraph, base + velvet);
    EXPECT_EQ (helpTextFor ("character", 4).paragraph,
               base + "GRIT: darker, fuller FET distortion than the KV-76, with more low-mid weight.");
    EXPECT_EQ (helpTextFor ("character", 3).title, "CHARACTER");
}

TEST (HelpTexts, RolesWithoutTextGiveNothing)
{
    // Two real roles without a text, an unknown name and an empty one must all behave alike: both
    // strings come back empty, with no placeholder, so a caller can test for emptiness.
    for (const char* role : { "opto_mode", "knee_b", "no_such_role", "" })
    {
        const auto text = helpTextFor (role, 0);
        EXPECT_TRUE (text.title.isEmpty()) << role;
        EXPECT_TRUE (text.paragraph.isEmpty()) << role;
    }
}
