// What every reader of outside input shares: the UTF-8 check, the JSON guard over bytes (the
// depth and member limits, text ending inside a character, surrogate halves joined) and the
// bounded reader that reads regular files only.
#include "support/HostileFiles.h"

#include "platform/BoundedTextFile.h"
#include "platform/JsonGuard.h"
#include "platform/Utf8Text.h"

using tnl::platform::TextFileStatus;

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

juce::var parseBytes (const std::string& bytes, int maxDepth = 32, int maxMembers = tnl::platform::anyNumberOfMembers)
{
    return tnl::platform::parseGuardedJson (bytes.data(), bytes.size(), maxDepth, maxMembers);
}

// A folder of its own under the test run's temporary HOME.
struct ScratchFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("outside-text", "", false);
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
};
} // namespace

TEST (Utf8Text, OnlyWellFormedBytesBecomeText)
{
    struct Case
    {
        std::string bytes;
        bool wellFormed;
    };
    const Case cases[] = {
        { "", true },
        { "plain ASCII", true },
        { "\xc3\xa9t\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xa4", true }, // two, three and four bytes
        { "\xf4\x8f\xbf\xbf", true },                                // U+10FFFF
        { "ends in \xc3", false },                                   // every cut-off sequence
        { "ends in \xe2\x80", false },
        { "ends in \xf0\x9f\x8e", false },
        { "\xf0\"}", false },  // a lead byte before ASCII
        { "\x80", false },     // a stray continuation byte
        { "\xc0\x80", false }, // overlong forms
        { "\xe0\x80\xaf", false },
        { "\xf0\x80\x80\xaf", false },
        { "\xed\xa0\xbc", false },         // a surrogate
        { "\xf4\x90\x80\x80", false },     // past U+10FFFF
        { "\xf8\x88\x80\x80\x80", false }, // five-byte lead
        { std::string ("nul\0inside", 10), false }
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (tnl::platform::isWellFormedUtf8 (c.bytes.data(), c.bytes.size()), c.wellFormed) << c.bytes;
        const auto text = tnl::platform::textFromUtf8 (c.bytes.data(), c.bytes.size());
        ASSERT_EQ (text.has_value(), c.wellFormed) << c.bytes;
        if (text.has_value())
        {
            EXPECT_EQ (text->toStdString(), c.bytes);
        }
    }

    // The prefix form the state reader uses: a cut-off tail and what follows a zero byte are
    // left out; a malformed sequence before them is not.
    EXPECT_EQ (tnl::platform::wellFormedUtf8Length ("ab\xe2\x80", 4), 2u);
    EXPECT_EQ (tnl::platform::wellFormedUtf8Length ("ab\0\xff", 4), 2u);
    EXPECT_FALSE (tnl::platform::wellFormedUtf8Length ("a\xffz", 3).has_value());
}

// The bytes of a controller line or a file that end inside a multi-byte character: made into a
// string as they are, the framework's decoder stepped over the terminator (and the guard read
// past the heap block). Refused like malformed JSON, as bytes and as a string alike.
TEST (JsonGuard, TextEndingInsideACharacterIsRefused)
{
    for (const char* tail : { "\xc3", "\xe2\x82", "\xf0\x9f\x8e", "\xf0" })
    {
        const std::string bytes = std::string ("{\"t\": \"ping\"}") + tail;
        EXPECT_TRUE (parseBytes (bytes).isVoid()) << tail;
        EXPECT_TRUE (tnl::platform::parseGuardedJson (juce::String::fromUTF8 (bytes.data(), (int) bytes.size())).isVoid()) << tail;
    }
    for (const char* inside : { "{\"t\": \"\xf0\"}", "{\"t\": \"\xc0\xa2\"}", "{\"t\": \"\xed\xa0\xbc\"}" })
        EXPECT_TRUE (parseBytes (inside).isVoid()) << inside;

    EXPECT_EQ (parseBytes ("{\"t\": \"\xe2\x82\xac\"}")["t"].toString(), utf8 ("\xe2\x82\xac"));
}

TEST (JsonGuard, ObjectsCanBeLimitedInMembers)
{
    // Members count per object; colons inside strings and in nested objects are not the outer
    // object's.
    const juce::String three = "{\"a\": 1, \"b:c\": {\"x\": 1, \"y\": 2, \"z\": 3}, \"d\": [{\"e\": 1}]}";
    EXPECT_TRUE (tnl::platform::parseGuardedJson (three, 32, 3).isObject());
    EXPECT_TRUE (tnl::platform::parseGuardedJson (three, 32, 2).isVoid());
    EXPECT_TRUE (tnl::platform::parseGuardedJson (three).isObject());
    EXPECT_TRUE (parseBytes (three.toStdString(), 32, 2).isVoid());
}

TEST (JsonGuard, SurrogateHalvesAreJoined)
{
    // What the framework's writer makes of a character outside the Basic Multilingual Plane.
    const juce::String mic = utf8 ("Mic \xf0\x9f\x8e\xa4");
    const auto written = juce::JSON::toString (juce::var (mic));
    ASSERT_TRUE (written.containsIgnoreCase ("\\ud83c\\udfa4")) << written;
    EXPECT_EQ (tnl::platform::parseGuardedJson ("[" + written + "]")[0].toString(), mic);

    struct Case
    {
        const char* json;
        const char* expected;
    };
    for (const auto& c : { Case { "{\"a\": [\"\\uD83C\\uDFA4\", {\"b\": \"x\\ud83d\\ude00y\"}]}", "\xf0\x9f\x8e\xa4|x\xf0\x9f\x98\x80y" },
                           Case { "{\"a\": [\"\\ud83c!\", {\"b\": \"\\udfa4\"}]}", "\xef\xbf\xbd!|\xef\xbf\xbd" }, // a half alone
                           Case { "{\"a\": [\"\\\\ud83c\", {\"b\": \"\\u00e9\"}]}", "\\ud83c|\xc3\xa9" } })        // an escaped backslash
    {
        const auto v = tnl::platform::parseGuardedJson (c.json);
        EXPECT_EQ (v["a"][0].toString() + "|" + v["a"][1]["b"].toString(), utf8 (c.expected)) << c.json;
    }
}

TEST (BoundedTextFile, ReadsRegularFilesOnlyAndNeverMoreThanTheLimit)
{
    ScratchFolder scratch;
    const auto at = [&] (const char* name) { return scratch.folder.getChildFile (name); };

    ASSERT_TRUE (hostile::writeBytes (at ("text.json"), "{\"a\": \"\xc3\xa9\"}"));
    ASSERT_TRUE (hostile::writeBytes (at ("limit.json"), std::string (100, ' ')));
    ASSERT_TRUE (hostile::writeBytes (at ("over.json"), std::string (101, ' ')));
    ASSERT_TRUE (hostile::writeBytes (at ("bom.json"), "\xef\xbb\xbf{}"));
    ASSERT_TRUE (hostile::writeBytes (at ("cut.json"), "{}\xe2\x82"));
    ASSERT_TRUE (hostile::writeBytes (at ("nul.json"), std::string ("{}\0", 3)));
    ASSERT_TRUE (hostile::makeFifo (at ("fifo.json")));
    ASSERT_TRUE (hostile::makeLink (at ("zero.json"), "/dev/zero"));
    ASSERT_TRUE (hostile::makeLink (at ("urandom.json"), "/dev/urandom"));
    ASSERT_TRUE (hostile::makeLink (at ("link.json"), "text.json"));
    ASSERT_TRUE (hostile::makeLink (at ("dangling.json"), "gone.json"));
    ASSERT_TRUE (at ("folder.json").createDirectory());

    struct Case
    {
        const char* name;
        TextFileStatus status;
        const char* text;
    };
    for (const auto& c : { Case { "text.json", TextFileStatus::read, "{\"a\": \"\xc3\xa9\"}" },
                           Case { "link.json", TextFileStatus::read, "{\"a\": \"\xc3\xa9\"}" },
                           Case { "limit.json", TextFileStatus::read, nullptr },
                           Case { "bom.json", TextFileStatus::read, "{}" },
                           Case { "over.json", TextFileStatus::tooLarge, "" },
                           Case { "cut.json", TextFileStatus::notText, "" },
                           Case { "nul.json", TextFileStatus::notText, "" },
                           Case { "fifo.json", TextFileStatus::notRegular, "" },
                           Case { "zero.json", TextFileStatus::notRegular, "" },
                           Case { "urandom.json", TextFileStatus::notRegular, "" },
                           Case { "folder.json", TextFileStatus::notRegular, "" },
                           Case { "dangling.json", TextFileStatus::missing, "" },
                           Case { "absent.json", TextFileStatus::missing, "" } })
    {
        tnl::platform::TextFileRead read;
        const auto readFile = [&] { read = tnl::platform::readBoundedTextFile (at (c.name), 100); };
        ASSERT_TRUE (hostile::finishesWithin (10000, readFile, at ("fifo.json"))) << c.name;
        EXPECT_EQ (read.status, c.status) << c.name;
        if (c.text != nullptr)
        {
            EXPECT_EQ (read.text, utf8 (c.text)) << c.name;
        }
    }
    EXPECT_EQ (tnl::platform::readBoundedTextFile (at ("limit.json"), 100).text.length(), 100);
    EXPECT_EQ (tnl::platform::readBoundedTextFile (juce::File(), 100).status, TextFileStatus::missing);

    // The identity follows the file a path names: the same after another read, another once a
    // new file has been moved over it.
    const auto first = tnl::platform::readBoundedTextFile (at ("text.json"), 100).identity;
    EXPECT_EQ (tnl::platform::readBoundedTextFile (at ("link.json"), 100).identity, first);
    EXPECT_EQ (tnl::platform::fileIdentity (at ("text.json")), first);
    ASSERT_TRUE (hostile::writeBytes (at ("new.json"), "{\"a\": \"\xc3\xa9\"}"));
    ASSERT_TRUE (at ("new.json").moveFileTo (at ("text.json")));
    EXPECT_NE (tnl::platform::readBoundedTextFile (at ("text.json"), 100).identity, first);
    EXPECT_FALSE (tnl::platform::fileIdentity (at ("absent.json")).has_value());
}
