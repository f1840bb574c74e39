// The control catalog, its positions and texts, and the catalog, state, ui, meter and mixer
// messages built from a real processor.
#include "FakeController.h"

#include "bridge/ControlCatalog.h"
#include "bridge/ControlTexts.h"
#include "processor/TarnelCompressorProcessor.h"
#include "support/ParameterAccess.h"

using namespace bridgetest;

using namespace paramtest;

namespace
{
// Builds real processors, changes their parameters by plain value and compares what the bridge
// messages and the catalog functions say with the parameters themselves or with literal texts and
// positions. The messages and entries are snapshots, so a test sets its parameters first and
// builds afterwards. Tests that need a processor make their own, which keeps one test's settings
// out of the next. entryOf hands back a reference into the catalog it is given, so callers keep
// that catalog in a named local while they use the entry.
const brovane::ControlEntry& entryOf (const std::vector<brovane::ControlEntry>& catalog, const char* role)
{
    for (const auto& e : catalog)
        if (e.role == role)
            return e;
    // ADD_FAILURE records the failure without leaving the function, so something still has to be
    // returned. The first entry serves, which requires a catalog that is not empty.
    ADD_FAILURE() << "no role " << role;
    return catalog.front();
}

// An item that lacks the key counts as false. The list must hold an array, because getArray() is
// dereferenced without a check.
int countTrue (const juce::var& list, const char* key)
{
    int n = 0;
    for (const auto& item : *list.getArray())
        n += (bool) item.getProperty (key, false) ? 1 : 0;
    return n;
}
} // namespace

TEST (BridgeCatalog, CatalogMessageDescribesEveryParameterCircuitAndRole)
{
    TarnelCompressorProcessor p;
    const auto catalog = p.getBridge()->buildCatalog();

    EXPECT_EQ (catalog["params"].size(), 432);
    EXPECT_EQ (countTrue (catalog["params"], "hidden"), 15);
    EXPECT_EQ (catalog["circuits"].size(), 9);
    // The feature table has the same size for all nine circuits, so a circuit without a feature
    // says false instead of leaving the key out.
    for (const auto& circuit : *catalog["circuits"].getArray())
        EXPECT_EQ (circuit["features"].getDynamicObject()->getProperties().size(), 15);
    // One circuit with a knee and one without show that the flag depends on the circuit and is not
    // a constant.
    EXPECT_TRUE ((bool) catalog["circuits"][6]["features"]["knee"]);
    EXPECT_FALSE ((bool) catalog["circuits"][1]["features"]["knee"]);
    EXPECT_EQ (catalog["roles"].size(), 31);
    EXPECT_EQ ((int) catalog["maxSlots"], 10);
    EXPECT_EQ ((int) catalog["maxSections"], 5);
    EXPECT_EQ ((int) catalog["maxBranches"], 6);

    // A parameter of the third slot belongs to slot 2; chain and section parameters to none.
    for (const auto& item : *catalog["params"].getArray())
    {
        // Ids count slots from one and leave the first slot without a suffix, while the message
        // counts from zero: "_s3" gives slot 2.
        if (item["id"].toString() == "threshold_s3")
        {
            EXPECT_EQ ((int) item["slot"], 2);
        }
        if (item["id"].toString() == "sectionDrive1" || item["id"].toString() == "chainSize")
        {
            // A void value is needed here because 0 would name the first slot.
            EXPECT_TRUE (item["slot"].isVoid());
        }
        if (item["id"].toString() == "chainSize")
        {
            EXPECT_EQ (item["kind"].toString(), juce::String ("int"));
            EXPECT_EQ ((int) item["min"], 1);
            EXPECT_EQ ((int) item["max"], 10);
        }
    }
}

// Walks the catalog and the processor's parameter list side by side, picks the expected kind from
// the parameter's class, and for floats rebuilds the range from the message alone to compare its
// mapping with the real one.
TEST (BridgeCatalog, EveryParameterIsDescribedAsItMapsAndSnaps)
{
    // A controller that maps a position with the catalog's numbers, as the framework's skewed
    // range does, lands where the parameter itself does, for all 432 parameters.
    TarnelCompressorProcessor p;
    // The copy of the var keeps the array alive after the temporary catalog object is gone.
    const auto params = p.getBridge()->buildCatalog()["params"];
    // The loop uses one index for both lists, so a difference in length has to stop the test here.
    ASSERT_EQ (params.size(), (int) p.getParameters().size());

    int floats = 0;
    for (int i = 0; i < params.size(); ++i)
    {
        const auto& item = params[i];
        const auto id = item["id"].toString();
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[i]);
        ASSERT_NE (param, nullptr) << id;
        // Equal ids at equal indices also fix the order: the catalog lists parameters as the
        // processor does.
        ASSERT_EQ (param->getParameterID(), id);
        // Both sides are normalised values from 0 to 1, unlike min and max further down, which are
        // plain values.
        EXPECT_FLOAT_EQ ((float) (double) item["default"], param->getDefaultValue()) << id;

        const auto kind = item["kind"].toString();
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (param))
        {
            ASSERT_EQ (kind, "choice") << id;
            // A shorter list must end the test before the loop below indexes into it.
            ASSERT_EQ (item["choices"].size(), choice->choices.size()) << id;
            for (int c = 0; c < choice->choices.size(); ++c)
                EXPECT_EQ (item["choices"][c].toString(), choice->choices[c]) << id;
        }
        else if (dynamic_cast<juce::AudioParameterBool*> (param) != nullptr)
            EXPECT_EQ (kind, "bool") << id;
        else if (auto* integer = dynamic_cast<juce::AudioParameterInt*> (param))
        {
            ASSERT_EQ (kind, "int") << id;
            EXPECT_EQ ((int) item["min"], integer->getRange().getStart()) << id;
            EXPECT_EQ ((int) item["max"], integer->getRange().getEnd()) << id;
        }
        else
        {
            ASSERT_EQ (kind, "float") << id;
            ++floats;
            const auto& own = param->getNormalisableRange();
            // These four numbers are all a controller gets. A parameter whose range used its own
            // conversion functions or a symmetric skew could not be described by them and would
            // show up at the positions below.
            const juce::NormalisableRange<float> described ((float) (double) item["min"], (float) (double) item["max"],
                                                            (float) (double) item["step"], (float) (double) item["skew"]);
            // Exact comparison works because a float widened to double and narrowed again keeps
            // its value.
            EXPECT_EQ (described.start, own.start) << id;
            EXPECT_EQ (described.end, own.end) << id;
            EXPECT_EQ (described.interval, own.interval) << id;
            for (const float position : { 0.0f, 0.05f, 0.2f, 0.38f, 0.5f, 0.77f, 1.0f })
            {
                const float plain = own.convertFrom0to1 (position);
                // The tolerance grows with the range: a span of 60 units allows an error of
                // 0.0006, a span of 1 only 0.00001.
                const float tolerance = 1.0e-5f * (own.end - own.start);
                EXPECT_NEAR (described.convertFrom0to1 (position), plain, tolerance) << id << " at " << position;
                // The way back starts from the parameter's own plain value, so an error in the
                // forward mapping is not cancelled out by the same error in reverse.
                EXPECT_NEAR (described.convertTo0to1 (plain), position, 1.0e-5f) << id << " at " << position;
                // An interval of 0 means a continuous range, which has no steps to compare.
                if (described.interval > 0.0f)
                {
                    EXPECT_NEAR (described.snapToLegalValue (plain), own.snapToLegalValue (plain), tolerance) << id;
                }
            }
        }
    }
    // Makes sure the float branch really ran; without it the range checks could be skipped
    // unnoticed.
    EXPECT_GT (floats, 200);
}

// The state, ui and meter messages cover the slots in the chain only, while section parameters
// stay in the state whatever the chain's length.
TEST (BridgeCatalog, ChainSizeLimitsStateUiAndMeter)
{
    TarnelCompressorProcessor p;
    setPlain (p, "chainSize", 3.0f);
    auto& bridge = *p.getBridge();

    const auto state = bridge.buildState();
    // The 245 fewer than the catalog's 432 fit 35 parameters for each of the seven slots past the
    // chain. Values and texts must match in number, since a controller shows them together.
    EXPECT_EQ (state["values"].getDynamicObject()->getProperties().size(), 187);
    EXPECT_EQ (state["text"].getDynamicObject()->getProperties().size(), 187);
    EXPECT_TRUE (state["values"].hasProperty ("threshold_s3"));
    EXPECT_FALSE (state["values"].hasProperty ("threshold_s4"));
    // Section 5 and branch 6 are the highest the catalog's limits allow, so this id shows that a
    // chain of three does not cut the section parameters.
    EXPECT_TRUE (state["values"].hasProperty ("sectionRet5_6"));

    EXPECT_EQ (bridge.buildUi()["slots"].size(), 3);
    EXPECT_EQ (bridge.buildMeter()["slots"].size(), 3);
    EXPECT_EQ (bridge.buildPanel (0)["controls"].size(), 31);
}

TEST (BridgeCatalog, EntriesFollowTheSlotsCircuit)
{
    TarnelCompressorProcessor p;
    setPlain (p, "circuitType_s2", 6.0f); // KV-670 in slot 1
    setPlain (p, "circuitType_s3", 5.0f); // KV-2A in slot 2

    // The slot argument counts from zero, so 1 reads the "_s2" parameters. The catalog is built
    // after the circuit is set because ids, labels and flags depend on it.
    const auto kv670 = brovane::buildControlCatalog (p, 1);
    ASSERT_EQ (kv670.size(), 31u);
    // A role is bound to a parameter by circuit: the knee role of this one drives dcThreshold, not
    // a parameter called knee.
    EXPECT_EQ (entryOf (kv670, "knee").id, juce::String ("dcThreshold_s2"));
    EXPECT_TRUE (entryOf (kv670, "knee").available);
    EXPECT_TRUE (entryOf (kv670, "knee_b").available);
    EXPECT_TRUE (entryOf (kv670, "threshold_b").inverted);
    EXPECT_EQ (entryOf (kv670, "time_constant").kind, brovane::ControlEntry::steps);
    EXPECT_EQ (entryOf (kv670, "time_constant").stepCount, 6);

    const auto tt2a = brovane::buildControlCatalog (p, 2);
    EXPECT_EQ (entryOf (tt2a, "threshold").label, juce::String ("PEAK REDUCTION"));
    EXPECT_TRUE (entryOf (tt2a, "threshold").inverted);
    EXPECT_EQ (entryOf (tt2a, "makeup").label, juce::String ("GAIN"));
    // The entry is still found, only marked unavailable. Roles that a circuit lacks keep their
    // place in the list.
    EXPECT_FALSE (entryOf (tt2a, "knee_b").available);
    EXPECT_EQ (entryOf (tt2a, "bypass").id, juce::String ("slotBypass_s3"));

    // Slot 0 was left at its default circuit, so this also shows that the settings of slots 1 and
    // 2 do not reach it.
    const auto digital = brovane::buildControlCatalog (p, 0);
    EXPECT_FALSE (entryOf (digital, "knee_b").available);
    EXPECT_EQ (entryOf (digital, "ratio").label, juce::String ("RATIO"));
}

TEST (BridgeCatalog, PositionsAndTextsPerCircuit)
{
    TarnelCompressorProcessor p;
    struct Case
    {
        int circuit;
        const char* role;
        // Kept apart from the role because the two can differ, as with sc_hpf and scHPF.
        const char* id;
        float plain;
        const char* text;
        float position;
    };
    // Stepped controls stand at their step index divided by the last index: timeConstant 3 is the
    // fourth of six steps, hence 3/5. The threshold of circuit 6 runs backwards, so -60 is at 1
    // and 0 at 0.
    const Case cases[] = {
        { 3, "ratio", "ratio", 25.0f, "8+12", 5.0f / 9.0f },
        { 3, "ratio", "ratio", 40.0f, "ALL", 1.0f },
        { 4, "ratio", "ratio", 8.0f, "8:1", 1.0f / 9.0f },
        { 7, "ratio", "ratio", 40.0f, "Nuke", 1.0f },
        { 0, "attack", "attack", 200.0f, "250 ms", 1.0f },
        { 0, "ratio", "ratio", 4.0f, "4.00:1", 0.3758f },
        { 6, "threshold", "threshold", -60.0f, "10.0", 1.0f },
        { 6, "threshold", "threshold", 0.0f, "0.0", 0.0f },
        { 6, "sc_hpf", "scHPF", 100.0f, "100 Hz", 0.5f },
        { 2, "attack", "attack", 3.0f, "3 ms", 0.5667f },
        { 8, "release", "release", 50.0f, "0.05 s", 0.0f },
        { 6, "time_constant", "timeConstant", 3.0f, "TC 4", 3.0f / 5.0f },
    };

    for (const auto& c : cases)
    {
        setPlain (p, "circuitType", (float) c.circuit);
        setPlain (p, c.id, c.plain);
        // The processor is shared by the cases, so the catalog has to be built again after each
        // change of circuit.
        const auto catalog = brovane::buildControlCatalog (p, 0);
        const auto& e = entryOf (catalog, c.role);
        auto& param = parameter (p, c.id);
        const auto traits = brovane::catalogTraits (p, 0, c.circuit);
        EXPECT_EQ (brovane::formatParameterValue (param, c.circuit, traits), juce::String (juce::CharPointer_UTF8 (c.text)))
            << c.circuit << " " << c.role;
        // The table rounds some positions to four decimals, such as 0.3758, so the comparison
        // allows 0.0001.
        EXPECT_NEAR (brovane::positionForValue (e, param), c.position, 1.0e-4) << c.circuit << " " << c.role;
    }

    // The KV-2A threshold is inverted: its position is 1 minus the normalised value.
    setPlain (p, "circuitType", 5.0f);
    setPlain (p, "threshold", -45.0f);
    auto& threshold = parameter (p, "threshold");
    const auto catalog = brovane::buildControlCatalog (p, 0);
    EXPECT_NEAR (brovane::positionForValue (entryOf (catalog, "threshold"), threshold), 1.0f - threshold.getValue(), 1.0e-6);
    // On the threshold's travel from -60 to 0, -45 lies a quarter of the way up. Inverted, that is
    // position 0.75, which agrees with the 75 in the text.
    EXPECT_EQ (brovane::formatParameterValue (threshold, 5, brovane::catalogTraits (p, 0, 5)), juce::String ("PR 75"));

    // A section return of 0 reads "-inf"; the dry level in dB otherwise.
    setPlain (p, "sectionRet1_1", 0.0f);
    setPlain (p, "sectionDry1", 2.0f);
    EXPECT_EQ (brovane::formatParameterValue (parameter (p, "sectionRet1_1"), 0, {}), juce::String ("-inf"));
    // A linear gain of 2 is 20 * log10 (2), about 6.02 dB, shown with one decimal. A gain of 0 has
    // no finite level, hence the separate text above.
    EXPECT_EQ (brovane::formatParameterValue (parameter (p, "sectionDry1"), 0, {}), juce::String ("6.0 dB"));
}

TEST (BridgeCatalog, TextFunctions)
{
    using namespace brovane::texts;
    // A small negative value that rounds to zero must not read "-0.0 dB".
    EXPECT_EQ (dbText (-0.04), juce::String ("0.0 dB"));
    // -6.25 is exact in binary, so this pins how a half is rounded: away from zero.
    EXPECT_EQ (dbText (-6.25), juce::String ("-6.3 dB"));
    // Below one millisecond the unit changes to microseconds. The sign is two bytes in UTF-8, so
    // the expected string needs CharPointer_UTF8.
    EXPECT_EQ (timeText (0.5), juce::String (juce::CharPointer_UTF8 ("500 \xc2\xb5s")));
    EXPECT_EQ (timeText (2.5), juce::String ("2.5 ms"));
    EXPECT_EQ (timeText (123.5), juce::String ("123.5 ms"));
    EXPECT_EQ (timeText (1500.0), juce::String ("1.50 s"));
    EXPECT_EQ (frequencyText (1234.0), juce::String ("1.23 kHz"));
    EXPECT_EQ (ratioText (1, 40.0), juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e:1")));
    EXPECT_EQ (ratioText (2, 3.0), juce::String ("2:1"));
    // Both results fit the negated value less 30: 10 - 30 is -20, and 40 - 30 is +10. A positive
    // result carries its sign.
    EXPECT_EQ (thresholdText (3, false, true, -10.0), juce::String ("-20.0 dB"));
    EXPECT_EQ (thresholdText (3, false, true, -40.0), juce::String ("+10.0 dB"));
    EXPECT_EQ (attackText (3, 0.8), juce::String (juce::CharPointer_UTF8 ("800 \xc2\xb5s")));
    // The number of decimals depends on the circuit: two here, one for circuit 2 on the next line.
    EXPECT_EQ (releaseText (3, 1100.0), juce::String ("1.10 s"));
    EXPECT_EQ (releaseText (2, 1200.0), juce::String ("1.2 s"));
    EXPECT_EQ (releaseText (0, 50.0), juce::String ("50.0 ms"));
}

// Checks the strips first for a slot in series and then for two slots sharing a lane. The strips
// are the drive, one for each slot, the dry level and the master, so one slot gives four and two
// give five.
TEST (BridgeMixer, StripsFollowTheChainAndTheFaderLaw)
{
    TarnelCompressorProcessor p;
    auto& bridge = *p.getBridge();

    auto mixer = bridge.buildMixer();
    EXPECT_EQ (mixer["t"].toString(), juce::String ("mixer"));
    ASSERT_EQ (mixer["strips"].size(), 4);
    EXPECT_FALSE ((bool) mixer["windowOpen"]);

    const auto chan = mixer["strips"][1];
    EXPECT_EQ (chan["kind"].toString(), juce::String ("chan"));
    EXPECT_EQ (chan["label"].toString(), juce::String ("1 KV-D1"));
    EXPECT_EQ (chan["id"].toString(), juce::String ("sectionRet1_0"));
    // Lane 0 means in series, where the slot has no return of its own to move. The strip is kept
    // but reads as closed, and the send keys are left out altogether.
    EXPECT_FALSE ((bool) chan["available"]);
    EXPECT_EQ ((double) chan["t"], 0.0);
    EXPECT_EQ (chan["text"].toString(), juce::String ("-inf"));
    EXPECT_FALSE (chan.hasProperty ("sendId"));
    EXPECT_FALSE (chan.hasProperty ("sendT"));

    setPlain (p, "chainSize", 2.0f);
    setPlain (p, "slotLane", 2.0f);
    setPlain (p, "slotLane_s2", 2.0f);
    setPlain (p, "circuitType_s2", 3.0f);
    setPlain (p, "sectionDry1", 1.0f);
    setPlain (p, "sectionDrive1", 6.0f);
    setPlain (p, "sectionOut1", -30.0f);
    setPlain (p, "sectionRet1_2", 2.0f);
    // Writes the raw value directly, which puts a switch exactly at the halfway point that
    // setPlain could snap away. 0.5 must still count as not muted.
    p.parameters.getRawParameterValue ("slotBypass_s2")->store (0.5f);

    mixer = bridge.buildMixer();
    const auto strips = mixer["strips"];
    ASSERT_EQ (strips.size(), 5);
    EXPECT_NEAR ((double) strips[0]["t"], 0.625, 1.0e-9);
    EXPECT_EQ (strips[0]["text"].toString(), juce::String ("+6.0 dB"));
    EXPECT_EQ (strips[2]["label"].toString(), juce::String ("2 KV-76"));
    // Both slots are on lane 2 of section 1, so their strips move the same return parameter.
    EXPECT_EQ (strips[1]["id"].toString(), strips[2]["id"].toString());
    EXPECT_EQ (strips[2]["sendId"].toString(), juce::String ("sectionSend1_2"));
    EXPECT_TRUE (strips[2]["sendText"].toString().endsWith (" dB"));
    // The fader law puts a gain of 2 at the top of the travel and a gain of 1, 0 dB, at 0.8, as
    // the dry strip below shows.
    EXPECT_NEAR ((double) strips[2]["t"], 1.0, 1.0e-6);
    EXPECT_EQ (strips[2]["text"].toString(), juce::String ("6.0 dB"));
    EXPECT_FALSE ((bool) strips[2]["muted"]);
    EXPECT_NEAR ((double) strips[3]["t"], 0.8, 1.0e-6);
    EXPECT_EQ (strips[3]["text"].toString(), juce::String ("0.0 dB"));
    EXPECT_EQ ((double) strips[4]["t"], 0.0);
    EXPECT_EQ (strips[4]["kind"].toString(), juce::String ("master"));

    setPlain (p, "slotBypass_s2", 1.0f);
    // The message has to be built again, because the one held above does not follow later changes.
    EXPECT_TRUE ((bool) bridge.buildMixer()["strips"][2]["muted"]);
}
