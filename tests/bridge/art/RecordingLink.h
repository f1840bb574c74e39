#pragma once

// A stand-in for the bridge's side of the art queue and the encoder pool: replies are recorded
// instead of sent, and the test opens and closes the link at will.

#include "bridge/art/StripEncoding.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace arttest
{
struct RecordingLink
{
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    std::atomic<bool> connected { true };
    std::mutex lock;
    std::vector<juce::var> received;

    // The way back of one request, as the bridge hands it over.
    brovane::art::StripJob job()
    {
        brovane::art::StripJob j;
        j.alive = alive;
        j.connected = [this] { return connected.load(); };
        j.send = [this] (const juce::var& reply) {
            const std::lock_guard<std::mutex> l (lock);
            received.push_back (reply);
        };
        return j;
    }

    size_t count()
    {
        const std::lock_guard<std::mutex> l (lock);
        return received.size();
    }
};

// Waits (sleeping, not pumping) until the condition holds; false after the time-out.
inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return true;
}
} // namespace arttest
