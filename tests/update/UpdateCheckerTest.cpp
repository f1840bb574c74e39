// The update checker is one per process: every holder shares it, and the last one to let go
// destroys it (its worker thread with it).
#include "update/UpdateChecker.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

TEST (UpdateChecker, SharedByEveryHolderAndGoneWithTheLast)
{
    auto first = tnl::upd::getSharedUpdateChecker();
    auto second = tnl::upd::getSharedUpdateChecker();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, second);
    EXPECT_EQ (first->getThreadName(), juce::String ("KV-5R update"));
    EXPECT_EQ (first->getState(), tnl::upd::UpdateState::Idle);

    std::weak_ptr<tnl::upd::UpdateChecker> watch = first;
    first.reset();
    EXPECT_FALSE (watch.expired());
    second.reset();
    EXPECT_TRUE (watch.expired());

    // A later request creates a new one.
    auto again = tnl::upd::getSharedUpdateChecker();
    EXPECT_NE (again, nullptr);
}

TEST (UpdateChecker, ConcurrentFirstRequestsGetTheSameInstance)
{
    std::array<std::shared_ptr<tnl::upd::UpdateChecker>, 8> handles;
    std::vector<std::thread> threads;
    for (auto& h : handles)
        threads.emplace_back ([&h] { h = tnl::upd::getSharedUpdateChecker(); });
    for (auto& t : threads)
        t.join();
    for (auto& h : handles)
        EXPECT_EQ (h, handles[0]);
}
