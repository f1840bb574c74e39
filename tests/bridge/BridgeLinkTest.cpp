// The bridge's link against the stand-in controller: the greeting, the first five messages,
// framing, back-off, the queue's limits and what happens when the peer misbehaves.
#include "FakeController.h"

#include "bridge/BridgeProtocol.h"
#include "bridge/SocketWrites.h"
#include "processor/TarnelCompressorProcessor.h"

#include <cerrno>
#include <iostream>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

using namespace bridgetest;

namespace
{
// Scales the bridge's timings for the processors made in its scope.
struct ScopedTimings
{
    explicit ScopedTimings (double factor) { ControllerBridge::defaultTimings() = ControllerBridge::Timings().scaled (factor); }
    ~ScopedTimings() { ControllerBridge::defaultTimings() = ControllerBridge::Timings(); }
};

// Captures what is written to the standard error stream in its scope.
struct CapturedErrors
{
    CapturedErrors()
        : previous (std::cerr.rdbuf (text.rdbuf()))
    {
    }
    ~CapturedErrors() { std::cerr.rdbuf (previous); }
    std::string str() const { return text.str(); }
    std::stringstream text;
    std::streambuf* previous;
};

std::string welcomeLine (const char* app = brovane::link::controllerAppName)
{
    return std::string ("{\"t\": \"welcome\", \"app\": \"") + app + "\"}\n";
}

// A controller that accepts and greets but never reads, and a processor whose bridge has
// linked to it.
struct NonReadingPeer
{
    static brovane::ctl::ControllerOptions options()
    {
        brovane::ctl::ControllerOptions o;
        o.noRead = true;
        return o;
    }

    NonReadingPeer()
    {
        controller.writeSettings();
        processor = std::make_unique<TarnelCompressorProcessor>();
        EXPECT_TRUE (pumpUntil ([this] { return bridge().connected.load(); }));
    }

    ControllerBridge& bridge() { return *processor->getBridge(); }

    FakeController controller { options() };
    std::unique_ptr<TarnelCompressorProcessor> processor;
};

brovane::ctl::ControllerOptions silentOptions()
{
    brovane::ctl::ControllerOptions o;
    o.silent = true;
    return o;
}
} // namespace

TEST (BridgeLink, HandshakeSendsHelloCatalogUiPanelAndStateFirst)
{
    FakeController controller;
    controller.writeSettings();
    TarnelCompressorProcessor p;
    ASSERT_TRUE (controller.waitForHandshake());

    const auto types = controller.types();
    ASSERT_GE (types.size(), 5);
    EXPECT_EQ (types.joinIntoString (",", 0, 5), juce::String ("hello,catalog,ui,panel,state"));
    EXPECT_TRUE (pumpUntil ([&] { return p.getBridge()->connected.load(); }));

    const auto hello = controller.last ("hello");
    EXPECT_EQ ((int) hello["proto"], 1);
    EXPECT_EQ (hello["plugin"].toString(), juce::String ("KV-5R"));
    EXPECT_EQ (hello["pluginVersion"].toString(), juce::String ("1.0.114"));
    EXPECT_EQ (hello["instance"].toString(), p.getBridge()->getInstanceId());
    EXPECT_EQ (hello["runtime"].toString(), p.getBridge()->getRuntimeId());
    EXPECT_TRUE (hello["track"].isVoid());
    EXPECT_TRUE (hello.hasProperty ("format"));
    EXPECT_FALSE ((bool) hello["editorOpen"]);

    // The first line is written with the keys in order, "t" first, on one line.
    EXPECT_TRUE (controller->getLines()[0].text.startsWith ("{\"t\": \"hello\", \"proto\": 1, \"plugin\": \"KV-5R\""));
}

TEST (BridgeLink, GreetingSplitOverPacketsIsAssembled)
{
    FakeController controller (silentOptions());
    controller.writeSettings();
    TarnelCompressorProcessor p;
    ASSERT_TRUE (controller->waitForConnection (3000));

    const auto welcome = welcomeLine();
    controller->sendRaw (welcome.substr (0, 9));
    pump (60);
    controller->sendRaw (welcome.substr (9, 12));
    pump (60);
    controller->sendRaw (welcome.substr (21));
    EXPECT_GE (controller->waitForType ("hello", 3000), 0);
}

TEST (BridgeLink, WrongOrLateGreetingsAreDropped)
{
    struct Case
    {
        const char* name;
        std::string greeting;
        int closedWithinMs;
    };
    const Case cases[] = {
        { "another application", welcomeLine ("OTHERAP"), 500 },
        { "not a welcome", "{\"t\": \"hello\", \"app\": \"KV5RCTL\"}\n", 500 },
        { "no line feed", welcomeLine().substr (0, welcomeLine().size() - 1), 2300 },
        { "8193 characters, no line feed", std::string (8193, 'x'), 500 },
        { "ends inside a character", welcomeLine().substr (0, welcomeLine().size() - 1) + "\xf0\n", 500 },
    };

    for (const auto& c : cases)
    {
        FakeController controller (silentOptions());
        controller.writeSettings();
        TarnelCompressorProcessor p;
        ASSERT_TRUE (controller->waitForConnection (3000)) << c.name;
        const auto sentAt = controller->elapsedMs();
        controller->sendRaw (c.greeting);

        ASSERT_TRUE (pumpUntil ([&] { return ! controller->isConnected(); },
                                3000))
            << c.name;
        EXPECT_LT ((int) (controller->elapsedMs() - sentAt), c.closedWithinMs) << c.name;
        EXPECT_EQ (controller->getLineCount(), 0) << c.name;
        EXPECT_FALSE (p.getBridge()->connected.load()) << c.name;
    }
}

TEST (BridgeLink, LinesArrivingWithTheGreetingAreAllDispatched)
{
    FakeController controller (silentOptions());
    controller.writeSettings();
    TarnelCompressorProcessor p;
    ASSERT_TRUE (controller->waitForConnection (3000));

    // One packet: the greeting, two whole lines and the start of a third.
    controller->sendRaw (welcomeLine() + "{\"t\": \"label\", \"label\": \"Bass\"}\n{\"t\": \"meters\", \"on\": true}\n{\"t\": \"sl");
    ASSERT_TRUE (controller.waitForHandshake());
    EXPECT_TRUE (pumpUntil ([&] { return p.getBridge()->getLabel() == "Bass" && p.getBridge()->metersOn.load(); }));

    // The partial line is completed by the next packet.
    controller->sendRaw ("ot\", \"n\": 2}\n");
    EXPECT_TRUE (pumpUntil ([&] { return p.focusedSlot.load() == 2; }));
}

TEST (BridgeLink, SilentPeerIsRetriedWithGrowingBackoff)
{
    const ScopedTimings fast (0.25);
    FakeController controller (silentOptions());
    controller.writeSettings();
    TarnelCompressorProcessor p;

    ASSERT_TRUE (controller->waitForAccepts (4, 6000));
    const auto accepts = controller->getAcceptTimes();
    // Each attempt waits out the greeting (1.5 s) and then 2 s, 3 s, 4 s (at a quarter).
    const int expectedGaps[] = { 875, 1125, 1375 };
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR ((int) (accepts[(size_t) i + 1] - accepts[(size_t) i]), expectedGaps[i], 110) << "gap " << i;
    EXPECT_EQ (controller->getLineCount(), 0);
}

TEST (BridgeLink, PingIsAnsweredWhileTheMessageThreadIsBlocked)
{
    FakeController controller;
    controller.writeSettings();
    TarnelCompressorProcessor p;
    ASSERT_TRUE (controller.waitForHandshake());

    controller->whileWaiting = nullptr; // from here on nothing pumps the message loop
    const int from = controller->getLineCount();
    controller.send (object ({ { "t", "ping" } }));
    EXPECT_GE (controller->waitForType ("pong", 2000, from), 0);
}

TEST (BridgeLink, NestingDecidesWhetherALineIsDispatched)
{
    FakeController controller;
    controller.writeSettings();
    TarnelCompressorProcessor p;
    ASSERT_TRUE (controller.waitForHandshake());

    const auto labelLine = [] (const juce::String& label, int depth) {
        // The object itself is one level; the extra key nests the rest.
        return "{\"t\": \"label\", \"label\": \"" + label + "\", \"x\": " + juce::String::repeatedString ("[", depth - 1) + juce::String::repeatedString ("]", depth - 1) + ", \"s\": \"]]]]\\\"[[[[[[[[[[\"}";
    };

    controller->sendLine (labelLine ("deep33", 33));
    controller->sendLine (labelLine ("deep32", 32));
    controller->sendLine ("[{\"t\": \"label\", \"label\": \"array\"}]");
    controller->sendLine ("   ");
    EXPECT_TRUE (pumpUntil ([&] { return p.getBridge()->getLabel() == "deep32"; }));
    pump (100);
    EXPECT_EQ (p.getBridge()->getLabel(), juce::String ("deep32"));
}

// Lines that are not well-formed UTF-8 (the last one ends inside a character, which made the
// framework's decoder read past the line's end) are dropped like malformed JSON.
TEST (BridgeLink, LinesThatAreNotUtf8AreDropped)
{
    FakeController controller;
    controller.writeSettings();
    TarnelCompressorProcessor p;
    ASSERT_TRUE (controller.waitForHandshake());

    controller->sendRaw ("{\"t\": \"label\", \"label\": \"overlong \xc0\xa2\"}\n");
    controller->sendRaw ("{\"t\": \"label\", \"label\": \"stray \x80\"}\n");
    controller->sendRaw ("{\"t\": \"ping\"}\xf0\n");
    controller->sendRaw ("{\"t\": \"label\", \"label\": \"cut\"}\xe2\x82\n");
    const int from = controller->getLineCount();
    controller->sendRaw ("{\"t\": \"label\", \"label\": \"caf\xc3\xa9\"}\n{\"t\": \"ping\"}\n");

    // Lines are handled in order: by the answer to the last ping the others have been read.
    ASSERT_GE (controller->waitForType ("pong", 3000, from), 0);
    EXPECT_TRUE (pumpUntil ([&] { return p.getBridge()->getLabel() == juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")); }));
    pump (100);
    EXPECT_EQ (controller.types().joinIntoString (" ").indexOf ("pong"), controller.types().joinIntoString (" ").lastIndexOf ("pong"));
    EXPECT_TRUE (p.getBridge()->connected.load());
}

TEST (BridgeLink, QueueIsBoundedByLinesAndBytesDroppingMetersFirst)
{
    TarnelCompressorProcessor p; // the test HOME keeps this bridge off: nothing drains its queue
    auto& bridge = *p.getBridge();

    for (int i = 0; i < 1990; ++i)
        bridge.enqueueLine ("{\"t\": \"param\", \"n\": " + juce::String (i) + "}");
    for (int i = 0; i < 10; ++i)
        bridge.enqueueLine ("{\"t\": \"meter\", \"n\": " + juce::String (i) + "}");
    EXPECT_EQ (bridge.getQueuedLineCount(), 2000u);

    // Ten more lines push out the ten meter lines; the next ones push out the oldest lines.
    for (int i = 0; i < 15; ++i)
        bridge.enqueueLine ("{\"t\": \"label\", \"n\": " + juce::String (i) + "}");
    EXPECT_EQ (bridge.getQueuedLineCount(), 2000u);

    // Lines of 1 MiB: the byte budget of 64 MiB holds, and the newest line always stays.
    const auto big = "{\"t\": \"art\", \"data\": \"" + juce::String::repeatedString ("A", 1024 * 1024) + "\"}";
    for (int i = 0; i < 80; ++i)
        bridge.enqueueLine (big);
    EXPECT_LE (bridge.getQueuedByteCount(), brovane::link::maxQueuedBytes);
    EXPECT_GE (bridge.getQueuedByteCount(), brovane::link::maxQueuedBytes - 2 * 1024 * 1024);
    EXPECT_LT (bridge.getQueuedLineCount(), 80u);

    const auto huge = juce::String::repeatedString ("B", 65 * 1024 * 1024);
    bridge.enqueueLine (huge);
    EXPECT_EQ (bridge.getQueuedLineCount(), 1u);
}

TEST (BridgeLink, QueuedLinesFollowTheHandshakeWithTheMeterLineDroppedFirst)
{
    FakeController controller (silentOptions());
    controller.writeSettings();
    TarnelCompressorProcessor p;
    auto& bridge = *p.getBridge();
    ASSERT_TRUE (controller->waitForConnection (3000));

    // While the bridge waits for the greeting, the queue fills past its limit.
    bridge.enqueueLine ("{\"t\": \"meter\", \"n\": 0}");
    for (int i = 1; i < 2000; ++i)
        bridge.enqueueLine ("{\"t\": \"param\", \"n\": " + juce::String (i) + "}");
    bridge.enqueueLine ("{\"t\": \"label\", \"n\": 2000}");
    EXPECT_EQ (bridge.getQueuedLineCount(), 2000u);

    controller->sendRaw (welcomeLine());
    ASSERT_GE (controller->waitForType ("label", 5000), 0);
    const auto lines = controller->getLines();
    const int state = controller.types().indexOf ("state");
    ASSERT_GE (state, 0);
    EXPECT_EQ ((int) lines[(size_t) state + 1].message["n"], 1);
    EXPECT_EQ (controller.types().indexOf ("meter"), -1);
    EXPECT_EQ ((int) controller.last ("label")["n"], 2000);
}

TEST (BridgeLink, LabelSetWhileDisconnectedArrivesAfterTheNextHandshake)
{
    const ScopedTimings fast (0.1);
    int port = 0;
    {
        FakeController first;
        port = first.port();
        first.writeSettings();
    }

    TarnelCompressorProcessor p;
    pump (100);
    p.getBridge()->setLabel ("Offline");

    brovane::ctl::ControllerOptions options;
    options.port = port;
    FakeController controller (options);
    ASSERT_TRUE (controller.started);
    ASSERT_TRUE (controller.waitForHandshake (5000));
    ASSERT_GE (controller->waitForType ("label", 2000), 0);

    const auto types = controller.types();
    EXPECT_GT (types.indexOf ("label"), types.indexOf ("state"));
    EXPECT_EQ (controller.last ("label")["label"].toString(), juce::String ("Offline"));
}

TEST (BridgeLink, PeerClosingMidWriteIsSurvivedAndRetriedAfterTheBackoff)
{
    const ScopedTimings fast (0.1);
    const CapturedErrors errors;
    NonReadingPeer peer;
    auto& controller = peer.controller;
    auto& bridge = peer.bridge();
    ASSERT_TRUE (bridge.connected.load());

    // Big lines fill the socket: the bridge thread stalls inside its writer while more lines
    // are queued (each signals the thread).
    const auto big = "{\"t\": \"art\", \"data\": \"" + juce::String::repeatedString ("A", 512 * 1024) + "\"}";
    for (int i = 0; i < 64; ++i)
        bridge.enqueueLine (big);
    pump (300);
    for (int i = 0; i < 10; ++i)
        bridge.enqueueLine (big);

    controller->closeConnection();
    const auto closedAt = controller->elapsedMs();
    ASSERT_TRUE (pumpUntil ([&] { return ! bridge.connected.load(); },
                            3000));
    EXPECT_EQ (bridge.getQueuedLineCount(), 0u);

    // The reconnect waits the first back-off (2 s, here 200 ms) even though lines were queued.
    controller->setReading (true);
    ASSERT_TRUE (controller->waitForAccepts (2, 3000));
    EXPECT_GE ((int) (controller->getAcceptTimes()[1] - closedAt), 180);
    // Depending on when the reset arrives, the send itself or the wait for room reports it.
    const auto text = errors.str();
    EXPECT_TRUE (text.find ("[bridge] write failed after ") != std::string::npos || text.find ("[bridge] socket error while waiting to write, errno ") != std::string::npos)
        << text;
}

TEST (BridgeLink, AResetIsReportedWithTheErrorThatEndedTheConnection)
{
    // The peer reads nothing, so closing it resets the connection. With lines too big for the
    // socket the bridge meets the reset while it waits to write; with small ones while it waits
    // for input. Either way the line names the reset, not the "try again" of the send before.
    for (const int lineBytes : { 512 * 1024, 100 })
    {
        SCOPED_TRACE (lineBytes);
        const CapturedErrors errors;
        NonReadingPeer peer;
        auto& controller = peer.controller;
        auto& bridge = peer.bridge();
        ASSERT_TRUE (bridge.connected.load());

        const auto line = "{\"t\": \"art\", \"data\": \"" + juce::String::repeatedString ("A", lineBytes) + "\"}";
        for (int i = 0; i < 64; ++i)
            bridge.enqueueLine (line);
        pump (300);
        controller->closeConnection();
        ASSERT_TRUE (pumpUntil ([&] { return ! bridge.connected.load(); }, 3000));

        const juce::String text (errors.str());
        const auto number = text.fromLastOccurrenceOf ("errno ", false, false).getIntValue();
        EXPECT_TRUE (text.startsWith ("[bridge] ")) << text;
        EXPECT_TRUE (number == ECONNRESET || number == EPIPE) << text;
    }
}

TEST (BridgeLink, StopEndsWithinTheLimitAgainstAStalledPeer)
{
    brovane::ctl::ControllerOptions options;
    options.noRead = true;
    FakeController controller (options);
    controller.writeSettings();
    auto p = std::make_unique<TarnelCompressorProcessor>();
    auto& bridge = *p->getBridge();
    ASSERT_TRUE (pumpUntil ([&] { return bridge.connected.load(); }));

    const auto big = "{\"t\": \"art\", \"data\": \"" + juce::String::repeatedString ("A", 512 * 1024) + "\"}";
    for (int i = 0; i < 64; ++i)
        bridge.enqueueLine (big);
    pump (300);

    const auto started = juce::Time::getMillisecondCounter();
    bridge.stop();
    EXPECT_LT ((int) (juce::Time::getMillisecondCounter() - started), 3000);
    EXPECT_TRUE (bridge.stoppedCleanly());
    EXPECT_FALSE (bridge.isThreadRunning());
    p.reset();
}

TEST (BridgeLink, ProcessorDestroyedDuringAFloodRunsNoLateCallback)
{
    FakeController controller;
    controller.writeSettings();
    auto p = std::make_unique<TarnelCompressorProcessor>();
    ASSERT_TRUE (controller.waitForHandshake());

    // A bounded flood: the framework's message queue slows down with every posted call it holds.
    std::thread flood ([&] {
        const auto line = juce::JSON::toString (object ({ { "t", "label" }, { "label", "x" } }), true);
        for (int i = 0; i < 5000 && controller->sendLine (line); ++i)
        {
        } });

    pump (150);
    const auto alive = p->getBridge()->isAlive();
    p.reset(); // stops the bridge with callbacks still posted
    pump (300);
    flood.join();
    EXPECT_TRUE (alive);
}

TEST (BridgeLink, OverlongLineIsDiscardedAndTheLinkGoesOn)
{
    FakeController controller;
    controller.writeSettings();
    TarnelCompressorProcessor p;
    ASSERT_TRUE (controller.waitForHandshake());

    controller->sendRaw (std::string (1100 * 1024, 'x'));
    controller->sendRaw ("\n{\"t\": \"label\", \"label\": \"after\"}\n");
    EXPECT_TRUE (pumpUntil ([&] { return p.getBridge()->getLabel() == "after"; }));
    EXPECT_TRUE (p.getBridge()->connected.load());
}

TEST (BridgeLink, SendingAfterThePeerClosedFailsWithoutASignal)
{
    // A write to a closed peer raises SIGPIPE unless the send says otherwise; the signal would
    // end this test program (and a host) at once.
    int pair[2];
    ASSERT_EQ (::socketpair (AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_TRUE (brovane::link::makeNonBlocking (pair[0]));
    ::close (pair[1]);

    int error = 0;
    const char text[] = "{\"t\": \"pong\"}\n";
    EXPECT_EQ (brovane::link::sendWithoutSignal (pair[0], text, sizeof (text) - 1, error), -1);
    EXPECT_EQ (error, EPIPE);
    EXPECT_FALSE (brovane::link::isWouldBlock (error));
    ::close (pair[0]);
}
