// Damaged, foreign and hostile state blocks: nothing crashes, nothing is half-loaded, and a
// value that is not a finite number never reaches a parameter.
#include "StateTestSupport.h"

#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace statetest;

namespace
{
// The same opening that saveState writes, with a space where a line break might be expected.
// BlockLayout in StateIOTest.cpp checks that prefix on a real block, so the two strings have to
// stay alike.
const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

// Takes ints so that the call sites can mix characters and numbers. Each append copies the first
// byte of the int, which is its low byte on a little-endian machine, so values must stay within
// 0..255.
juce::MemoryBlock rawBlock (std::initializer_list<int> bytes)
{
    juce::MemoryBlock block;
    for (int b : bytes)
        block.append (&b, 1);
    return block;
}

// A processor whose settings all differ from the defaults, so any partial load shows.
class RejectedBlock : public ::testing::Test
{
protected:
    // The refresh request is cleared after the edits, so one that is pending later can only come
    // from the block under test. The snapshot is taken last because it is the reference for each
    // comparison that follows.
    void SetUp() override
    {
        set (p, "threshold", -44.0f);
        set (p, "chainSize", 5);
        set (p, "slotLane_s2", 3);
        set (p, "scListen_s4", 1);
        p.editorScale = 1.5f;
        p.setFetLegacyLevel (false);
        p.clearFullRefreshRequest();
        before = normalisedValues (p);
    }

    // Loads into the one shared processor and compares with the snapshot from SetUp, which is not
    // retaken. If one block does get through, the checks after it fail as well, so the first label
    // reported is the one to look at.
    void expectUnchanged (const juce::MemoryBlock& block, const char* what)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (normalisedValues (p), before) << what;
        // The scale and the legacy flag are not parameters, so the value comparison alone would
        // miss a load that read just the root's attributes.
        EXPECT_EQ (p.editorScale.load(), 1.5f) << what;
        EXPECT_FALSE (p.isFetLegacyLevel()) << what;
        EXPECT_FALSE (p.isFullRefreshPending()) << what;
        // A load that raised the counter and then returned early would leave it above 0, even with
        // all values intact.
        EXPECT_EQ (p.getApplyCounter(), 0) << what;
    }

    TarnelCompressorProcessor p;
    std::vector<float> before;
};
} // namespace

TEST_F (RejectedBlock, ShortForeignAndMalformedBlocksChangeNothing)
{
    // A null pointer with a claimed size of 100 must not be read; the second call has neither data
    // nor size.
    p.setStateInformation (nullptr, 100);
    p.setStateInformation (nullptr, 0);
    EXPECT_EQ (normalisedValues (p), before);

    // The fixed seed gives the same 100 bytes on each run, so a failure can be repeated.
    juce::Random random (3);
    juce::MemoryBlock foreign (100);
    for (size_t i = 0; i < foreign.getSize(); ++i)
        foreign[i] = (char) random.nextInt (256);

    // The damaged copies hold the processor's own settings, so most values would look right even
    // if one were accepted. It would still show: a load turns scListen_s4 off and requests a full
    // refresh, and expectUnchanged checks both.
    const auto good = saveState (p);
    juce::MemoryBlock zeroLength (good);
    // Bytes 4 to 7 are the little-endian length field, right after the four magic bytes.
    zeroLength[4] = zeroLength[5] = zeroLength[6] = zeroLength[7] = 0;
    juce::MemoryBlock negativeLength (good);
    // Byte 7 is the top byte of the length. With 0x80 in it the value is at least 2^31, which is
    // negative when read as a signed int.
    negativeLength[7] = (char) 0x80;
    juce::MemoryBlock wrongMagic (good);
    wrongMagic[0] = 'X';
    // The length field still states the full size. A length beyond the block is not a reason for
    // refusal by itself (see LengthLargerThanTheBlockReadsOnlyWhatIsThere); here the text that is
    // left breaks off before the root is closed.
    juce::MemoryBlock halfState (good.getData(), good.getSize() / 2);
    juce::MemoryBlock negativeSize (good);

    expectUnchanged ({}, "empty");
    expectUnchanged (rawBlock ({ 'V', 'C', '2', '!' }), "magic only");
    // The length announces 4 bytes of text, but the block ends right after the length field.
    expectUnchanged (rawBlock ({ 'V', 'C', '2', '!', 4, 0, 0, 0 }), "8 bytes");
    expectUnchanged (foreign, "100 bytes of another format");
    expectUnchanged (zeroLength, "length 0");
    expectUnchanged (negativeLength, "length above 2^31");
    expectUnchanged (wrongMagic, "wrong magic");
    expectUnchanged (halfState, "truncated state");
    expectUnchanged (blockFromText ("this is not xml"), "text");
    // Here and in the next block the threshold is -3 while the processor holds -44, so applying
    // the child before noticing the bad root would show at once.
    expectUnchanged (blockFromText (header + "<Parameters><PARAM id=\"threshold\" value=\"-3\"/>"), "unclosed root");
    expectUnchanged (blockFromText (header + "<Other><PARAM id=\"threshold\" value=\"-3\"/></Other>"), "another root");

    // Called directly because expectUnchanged takes the size from the block and cannot pass a
    // negative one. The data itself is a valid state, so the size alone has to stop the load.
    p.setStateInformation (negativeSize.getData(), -5);
    EXPECT_EQ (normalisedValues (p), before);
}

TEST_F (RejectedBlock, HostileDocumentsAreRefusedBeforeParsing)
{
    // Built as plain bytes: the documents are large.
    const auto repeated = [] (const char* piece, int times) {
        std::string s;
        for (int i = 0; i < times; ++i)
            s += piece;
        return s;
    };
    // Writes the same layout as blockFromText, but from a std::string. The bytes reach the block
    // exactly as given, which the malformed UTF-8 cases further down depend on.
    const auto blockFromBytes = [] (const std::string& xml) {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        // Written little-endian, 0x21324356 becomes the bytes 56 43 32 21, which spell "VC2!".
        out.writeInt (0x21324356);
        // Counts the text only, without the zero byte written after it.
        out.writeInt ((int) xml.size());
        out.write (xml.data(), xml.size());
        out.writeByte (0);
        // The stream may have grown the block beyond what was written; flushing trims it to the
        // real size. It has to happen here, as the stream still exists when the block is returned.
        out.flush();
        return block;
    };
    const std::string head = header.toStdString() + "<Parameters>";

    // 600000 bytes of start tags without one end tag. A parser that calls itself for each level
    // would go 200000 calls deep, so the nesting has to be noticed before parsing starts.
    expectUnchanged (blockFromBytes (head + repeated ("<a>", 200000)), "200000 nested elements");
    // The "/>" sits inside a single-quoted attribute value. A depth count that took it for the end
    // of an empty element would stay flat, while the real nesting reaches 50000 levels.
    expectUnchanged (blockFromBytes (head + repeated ("<a b='/>' c=\"x\">", 50000) + "</Parameters>"), "quoted '/>' does not close");
    // The same trap with comments: each "</a>" is comment text and closes nothing, so the depth
    // still grows by one per piece.
    expectUnchanged (blockFromBytes (head + repeated ("<a>x<!-- </a> -->", 50000) + "</Parameters>"), "end tags inside comments");
    // Malformed UTF-8 is refused: an overlong '<', bytes the decoder would step past, a stray
    // continuation byte, an encoded surrogate.
    expectUnchanged (blockFromBytes (head + repeated ("\xc0\xbc"
                                                      "a>",
                                                      60000)),
                     "overlong '<'");
    // A valid child placed before the bad bytes: a load that kept what it had read up to the
    // damage would move the threshold to -3.
    const std::string param = "<PARAM id=\"threshold\" value=\"-3\"/>";
    for (const char* bad : { "\xff\xff\xff", "\xf8\x88\x80\x80\x80", "\x80", "\xed\xa0\x80", "\xe9t\xe9" })
        expectUnchanged (blockFromBytes (head + param + "<PARAM id=\"x\" value=\"" + bad + "\"/></Parameters>"), bad);

    // The entity a contains itself twice, so expanding it doubles the references each round and
    // never reaches plain text.
    const juce::String bomb = header + "<!DOCTYPE Parameters [<!ENTITY a \"&a;&a;\">]>"
                                       "<Parameters><PARAM id=\"threshold\" value=\"&a;\"/></Parameters>";
    expectUnchanged (blockFromText (bomb), "recursive entity");

    // A processing instruction after the declaration, even where a quote seems to hide it:
    // the parser loops forever on one followed by text.
    expectUnchanged (blockFromText (header + "<Parameters><PARAM id=\"threshold\" value=\"-3\"/>"
                                    + header + "x</Parameters>"),
                     "declaration inside the content");
    expectUnchanged (blockFromText (header + "<Parameters><PARAM id=\"threshold\" value=\"1.<?xml a=\"1\"?>0\"/>x</Parameters>"),
                     "declaration inside a value");
}

// Two blocks whose end does not match their header or their text. Both still hold a complete root
// element, so they must load, unlike the truncated state above.
TEST (StateBadInput, LengthLargerThanTheBlockReadsOnlyWhatIsThere)
{
    TarnelCompressorProcessor source;
    set (source, "threshold", -12.5f);
    auto block = saveState (source);
    // Together with byte 7 the length becomes 0x10FFFFFF, about 285 million. It is positive as a
    // signed int, so a check for negative lengths lets it pass, and the reader has to limit it to
    // the size of the block.
    block[4] = block[5] = block[6] = (char) 0xff;
    block[7] = 0x10;

    TarnelCompressorProcessor target;
    loadState (target, block);
    EXPECT_EQ (get (target, "threshold"), -12.5f);

    // A UTF-8 sequence cut off by the end of the block is read without looking past it.
    auto cut = blockFromText (header + "<Parameters><PARAM id=\"threshold\" value=\"-7\"/></Parameters><!-- ");
    // Drops the closing zero byte, so that the next two bytes are the very last of the block and
    // no terminator stops a decoder that reads on.
    cut.removeSection (cut.getSize() - 1, 1);
    // 0xE2 announces a three-byte sequence and only two bytes are there. They stand in a comment
    // behind the closed root, so the threshold of -7 can still be read in full.
    cut.append ("\xe2\x82", 2);
    // The text is now everything after the 8 header bytes, with no zero byte to subtract. The
    // stated length therefore matches the block exactly, and only the cut sequence is unusual.
    const auto n = (juce::uint32) cut.getSize() - 8;
    std::memcpy (cut.begin() + 4, &n, 4);
    TarnelCompressorProcessor other;
    other.setStateInformation (cut.getData(), (int) cut.getSize());
    EXPECT_EQ (get (other, "threshold"), -7.0f);
}

TEST (StateBadInput, StoredValuesAreCheckedBeforeTheyReachParameters)
{
    struct Case
    {
        const char* id;
        const char* stored;
        float expected; // natural units; NAN for the default
    };
    // Each row has a parameter id of its own, so no row can overwrite another within the single
    // document. Text that is not wholly a number gives the default ("-12abc" does not become -12),
    // while a finite number outside the range goes to the nearest end: "17" becomes 8 and "-4"
    // becomes 1. "2.6" for a stepped parameter rounds to 3.
    const Case cases[] = {
        { "threshold", "nan", NAN },
        { "threshold_s2", "NaN", NAN },
        { "threshold_s3", "inf", NAN },
        { "threshold_s4", "-inf", NAN },
        { "threshold_s5", "1e999", NAN },
        { "threshold_s6", "abc", NAN },
        { "threshold_s7", "", NAN },
        { "threshold_s8", "-12abc", NAN },
        { "threshold_s9", "1000", 0.0f }, // range -60..0
        { "threshold_s10", "-1000", -60.0f },
        { "makeupGain", " 12.34 ", 12.3f }, // snapped to the 0.1 dB step
        { "circuitType", "17", 8.0f },
        { "circuitType_s2", "nan", 0.0f },
        { "chainSize", "-4", 1.0f },
        { "bypass", "inf", 0.0f },
        { "slotLane_s3", "2.6", 3.0f },
        { "sectionRet2_4", "1e3", 2.0f },
        { "ratio", "+8", 8.0f },
    };

    juce::String text = header + "<Parameters>";
    for (const auto& c : cases)
        text << "<PARAM id=\"" << c.id << "\" value=\"" << c.stored << "\"/>";
    // Children that are incomplete or misplaced follow the table rows. They must neither stop the
    // load nor hide the children before them.
    text << "<PARAM id=\"knee\"/>" // no value at all
         << "<PARAM id=\"attack\" value=\"nan\" extra=\"1\"/>"
         << "<PARAM value=\"3\"/>" // no id
         << "<Junk id=\"release\" value=\"nan\"><Deeper/></Junk>"
         << "some text between elements"
         << "</Parameters>";

    TarnelCompressorProcessor p;
    // Moves knee away from its default first. Its child has no value, and only this start tells
    // falling back to the default apart from leaving the parameter alone.
    set (p, "knee", 0.7f);
    loadState (p, blockFromText (text));

    for (const auto& c : cases)
    {
        auto& r = param (p, c.id);
        // NaN is unequal to itself, so the marker has to be found with isnan. The default comes
        // from the parameter, which keeps the table free of numbers that would change along with
        // it.
        const float expected = std::isnan (c.expected) ? r.convertFrom0to1 (r.getDefaultValue()) : c.expected;
        EXPECT_FLOAT_EQ (get (p, c.id), expected) << c.id << " from \"" << c.stored << "\"";
    }
    EXPECT_FLOAT_EQ (get (p, "knee"), param (p, "knee").convertFrom0to1 (param (p, "knee").getDefaultValue()));

    // Covers all parameters, including those the document does not name, since a bad value could
    // also arrive through something derived from another one.
    for (auto* q : p.getParameters())
    {
        EXPECT_TRUE (std::isfinite (q->getValue()));
        EXPECT_GE (q->getValue(), 0.0f);
        EXPECT_LE (q->getValue(), 1.0f);
    }
    // The raw values are stored apart from what getValue returns, so they are checked separately.
    // Both ids were given "nan" in the document.
    for (auto* raw : { p.parameters.getRawParameterValue ("threshold"), p.parameters.getRawParameterValue ("attack") })
        EXPECT_TRUE (std::isfinite (raw->load()));

    // The tree the next save writes holds only numbers.
    auto xml = xmlOf (saveState (p));
    for (auto* child : xml->getChildIterator())
    {
        if (child->hasTagName ("PARAM") && p.parameters.getParameter (child->getStringAttribute ("id")) != nullptr)
        {
            // The fallback is NAN, so a child whose value is missing or unreadable fails here too
            // and does not pass as 0.
            EXPECT_TRUE (std::isfinite (child->getDoubleAttribute ("value", NAN))) << child->getStringAttribute ("id");
        }
    }
}

TEST (StateBadInput, DuplicateChildrenLeaveOneChildPerParameter)
{
    TarnelCompressorProcessor p;
    // The repeats are arranged so that each rule gives a different number: the first ratio would
    // be 6, the last is 3. For threshold the last entry is "nan", and the result has to be the
    // default of -30 and not the earlier -20. For knee the base64:value attribute stands before
    // the plain 0.5, and the default is expected there as well.
    loadState (p, blockFromText (header + "<Parameters>"
                                          "<PARAM id=\"threshold\" value=\"-10\"/>"
                                          "<PARAM id=\"threshold\" value=\"-20\"/>"
                                          "<PARAM id=\"threshold\" value=\"nan\"/>"
                                          "<PARAM id=\"ratio\" value=\"6\"/>"
                                          "<PARAM id=\"ratio\" value=\"3\"/>"
                                          "<PARAM id=\"ratio_s2\" value=\"5\" value=\"9\"/>"
                                          "<PARAM id=\"knee\" base64:value=\"AAAA\" value=\"0.5\"/>"
                                          "</Parameters>"));
    EXPECT_FLOAT_EQ (get (p, "threshold"), -30.0f); // the last one wins, and it is not a number
    EXPECT_FLOAT_EQ (get (p, "ratio"), 3.0f);
    EXPECT_FLOAT_EQ (get (p, "ratio_s2"), 5.0f); // the first of two attributes, as the reader reports it
    EXPECT_FLOAT_EQ (get (p, "knee"), param (p, "knee").convertFrom0to1 (param (p, "knee").getDefaultValue()));

    // What loaded saves and loads again unchanged.
    const auto loaded = normalisedValues (p);
    loadState (p, saveState (p));
    EXPECT_EQ (normalisedValues (p), loaded);

    auto xml = xmlOf (saveState (p));
    int thresholds = 0;
    for (auto* child : xml->getChildIterator())
        thresholds += child->getStringAttribute ("id") == "threshold" ? 1 : 0;
    EXPECT_EQ (thresholds, 1);
    // One child for each of the 432 parameters: the repeats are gone and the parameters absent
    // from the document have been added.
    EXPECT_EQ (xml->getNumChildElements(), 432);

    // Later edits reach the saved tree (the child that stayed is the one connected).
    set (p, "threshold", -5.0f);
    EXPECT_DOUBLE_EQ (paramChild (*xmlOf (saveState (p)), "threshold")->getDoubleAttribute ("value"), -5.0);
}

// A host may write any float as a normalised value. One that is not finite changes nothing;
// any other lands inside 0..1, as the nearest end would. Neither reaches the audio path's raw
// values nor the saved state.
TEST (StateBadInput, HostWritesOutsideZeroToOneNeverReachTheParameters)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float written;
        float asIf; // the in-range write it acts as; NaN: no change
    };
    const Case cases[] = { { nan, nan }, { inf, nan }, { -inf, nan }, { -1.0e30f, 0.0f }, { -0.5f, 0.0f }, { 2.0f, 1.0f }, { 1.0e30f, 1.0f } };

    TarnelCompressorProcessor p, twin;
    const auto& params = p.getParameters();
    const auto& twinParams = twin.getParameters();
    juce::Random random (42);
    for (const auto& c : cases)
    {
        juce::StringArray wrong;
        for (int i = 0; i < params.size(); ++i)
        {
            auto* q = params[i];
            const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (q)->paramID;
            // A start of its own in both, then the hostile write here and its in-range twin there.
            const float start = random.nextFloat();
            q->setValueNotifyingHost (start);
            twinParams[i]->setValueNotifyingHost (start);
            // Read back and not copied from start, because a parameter with steps may hold
            // something other than what was written.
            const float before = q->getValue();
            q->setValueNotifyingHost (c.written);
            // For a write that is not finite the twin keeps its start value, which is what p is
            // expected to hold too.
            if (! std::isnan (c.asIf))
                twinParams[i]->setValueNotifyingHost (c.asIf);

            // Compares both the parameter and its raw value. A NaN that got through would fail as
            // well, because NaN equals nothing, not even another NaN.
            const bool same = q->getValue() == twinParams[i]->getValue() && (! std::isnan (c.asIf) || q->getValue() == before)
                              && p.parameters.getRawParameterValue (id)->load() == twin.parameters.getRawParameterValue (id)->load();
            // Failures are collected by id, so a fault that hits all parameters gives one message
            // with the first six names and not hundreds.
            if (! same)
                wrong.add (id + " (" + juce::String (q->getValue()) + ")");
        }
        EXPECT_TRUE (wrong.isEmpty()) << wrong.size() << " parameters after writing " << c.written << ", among them "
                                      << wrong.joinIntoString (", ", 0, 6);

        // The tree the next save writes holds each value inside its range.
        auto xml = xmlOf (saveState (p));
        juce::StringArray saved;
        int checked = 0;
        for (auto* child : xml->getChildIterator())
            if (auto* r = p.parameters.getParameter (child->getStringAttribute ("id")))
            {
                const double v = child->getDoubleAttribute ("value", NAN);
                // Written as a negated "inside the range" on purpose. Comparisons with NaN are
                // false, so a missing or NaN value is reported here, whereas testing for v < start
                // or v > end would let it pass.
                if (! (v >= r->getNormalisableRange().start && v <= r->getNormalisableRange().end))
                    saved.add (child->getStringAttribute ("id") + " (" + juce::String (v) + ")");
                ++checked;
            }
        // Guards the loop itself: without this count a save that dropped children would pass,
        // since only the children present are examined.
        EXPECT_EQ (checked, params.size());
        EXPECT_TRUE (saved.isEmpty()) << saved.size() << " parameters saved after writing " << c.written << ", among them "
                                      << saved.joinIntoString (", ", 0, 6);
    }
}
