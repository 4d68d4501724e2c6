// The worker ahead of its caller: a listing asked for before the worker has begun it is left to the
// caller or waited for, as chosen; each listing is handed out once; the worker stops after its
// current job.
#include "base/OrderedWorker.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace tovnik {
namespace {

// Jobs are numbers; making one gives ten times it. Job 1 says when it has begun and waits at a gate
// until the test opens it, so whatever follows it is not begun before then.
struct GatedJobs {
    std::promise<void> begun;
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::mutex mutex;
    std::vector<int> made;

    std::function<int(const int&)> maker()
    {
        return [this](const int& job) {
            if (job == 1) {
                begun.set_value();
                opened.wait();
            }
            const std::lock_guard lock(mutex);
            made.push_back(job);
            return job * 10;
        };
    }
    std::vector<int> madeSoFar()
    {
        const std::lock_guard lock(mutex);
        return made;
    }
    // Opens the gate a quarter of a second from now: long enough for the caller to be waiting, or
    // for the worker's owner to have asked it to stop, however busy the machine.
    void openLater()
    {
        opener = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            gate.set_value();
        });
    }
    std::thread opener;
    ~GatedJobs()
    {
        if (opener.joinable()) {
            opener.join();
        }
    }
};

auto is(int wanted)
{
    return [wanted](const int& job) { return job == wanted; };
}

TEST(OrderedWorker, AListingNotBegunIsLeftToACallerWhoMayMakeIt)
{
    GatedJobs jobs;
    {
        OrderedWorker<int, int> worker({1, 2, 3}, jobs.maker(), CallerMay::MakeUnbegun);
        jobs.begun.get_future().wait();
        EXPECT_EQ(worker.take(is(2)), std::nullopt) << "not begun: the caller's to make";
        EXPECT_EQ(worker.take(is(4)), std::nullopt) << "not listed";
        jobs.gate.set_value();
        EXPECT_EQ(worker.take(is(1)), 10) << "begun: waited for";
    }
    const std::vector<int> made = jobs.madeSoFar();
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.front(), 1);
    EXPECT_EQ(std::count(made.begin(), made.end(), 2), 0) << "the worker skips what the caller makes";
}

TEST(OrderedWorker, ACallerWhoMayOnlyWaitGetsEachListingMadeOnce)
{
    GatedJobs jobs;
    OrderedWorker<int, int> worker({1, 2, 2, 3}, jobs.maker(), CallerMay::OnlyWait);
    jobs.openLater();
    EXPECT_EQ(worker.take(is(3)), 30);
    EXPECT_EQ(worker.take(is(2)), 20);
    EXPECT_EQ(worker.take(is(2)), 20);
    EXPECT_EQ(worker.take(is(2)), std::nullopt);
    EXPECT_EQ(worker.take(is(3)), std::nullopt);
    EXPECT_EQ(jobs.madeSoFar(), (std::vector<int>{1, 2, 2, 3}));
}

TEST(OrderedWorker, StopsAfterItsCurrentJobWhenItEnds)
{
    GatedJobs jobs;
    {
        OrderedWorker<int, int> worker({1, 2, 3}, jobs.maker(), CallerMay::OnlyWait);
        jobs.begun.get_future().wait();
        jobs.openLater(); // the worker is inside job 1 when the destructor asks it to stop
    }
    EXPECT_EQ(jobs.madeSoFar(), (std::vector<int>{1}));
}

} // namespace
} // namespace tovnik
