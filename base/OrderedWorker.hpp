#pragma once
// Work ahead of need, in order: while it lives, a worker thread makes the result of each job it was
// given, in the order given (the order its caller will ask for them), and take() hands the results
// out. Each listing is handed out once; a listing asked for before the worker has begun it is either
// left to the caller (CallerMay::MakeUnbegun) or waited for (CallerMay::OnlyWait). The destructor
// stops the worker after its current job and frees what nobody took. Where the build has no worker
// threads, each job is made when its listing is asked for, by the caller as CallerMay says.
#include "base/WorkerThreads.hpp"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace tovnik {

enum class CallerMay { MakeUnbegun, OnlyWait };

template <typename Job, typename Result>
class OrderedWorker {
public:
    OrderedWorker(std::vector<Job> jobs, std::function<Result(const Job&)> make, CallerMay callerMay)
        : make_(std::move(make)), callerMay_(callerMay)
    {
        slots_.reserve(jobs.size());
        for (Job& job : jobs) {
            slots_.push_back(Slot{std::move(job), State::Waiting, false, {}});
        }
        if constexpr (kWorkerThreads) {
            worker_ = std::thread([this] { work(); });
        }
    }
    ~OrderedWorker()
    {
        if constexpr (!kWorkerThreads) {
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        worker_.join();
    }
    OrderedWorker(const OrderedWorker&) = delete;
    OrderedWorker& operator=(const OrderedWorker&) = delete;

    // The result of the first listing not yet handed out whose job `matches`, once the worker has
    // made it; nothing when no such listing exists or when it is the caller's to make.
    template <typename Matches>
    std::optional<Result> take(Matches matches)
    {
        std::unique_lock lock(mutex_);
        for (Slot& slot : slots_) {
            if (slot.claimed || !matches(slot.job)) {
                continue;
            }
            slot.claimed = true;
            if constexpr (!kWorkerThreads) {
                if (callerMay_ == CallerMay::OnlyWait) {
                    return make_(slot.job);
                }
            }
            if (slot.state == State::Waiting && callerMay_ == CallerMay::MakeUnbegun) {
                slot.state = State::LeftToCaller;
                return std::nullopt;
            }
            ready_.wait(lock, [&slot] { return slot.state == State::Made; });
            return std::move(slot.result);
        }
        return std::nullopt;
    }

private:
    enum class State { Waiting, Making, Made, LeftToCaller };
    struct Slot {
        Job job;
        State state;
        bool claimed; // asked for
        Result result;
    };

    void work()
    {
        for (Slot& slot : slots_) {
            {
                const std::lock_guard lock(mutex_);
                if (stopping_) {
                    return;
                }
                if (slot.state == State::LeftToCaller) {
                    continue;
                }
                slot.state = State::Making;
            }
            Result result = make_(slot.job);
            {
                const std::lock_guard lock(mutex_);
                slot.result = std::move(result);
                slot.state = State::Made;
            }
            ready_.notify_all();
        }
    }

    std::function<Result(const Job&)> make_;
    CallerMay callerMay_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable ready_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace tovnik
