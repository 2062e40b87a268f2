// Where the account store's writes run. The event loop never waits for SQLite: a
// write (a sign-in, a nickname, a transfer, a settlement) is posted here as a job
// with two halves, `work` (the database part, given the writing store) and `done`
// (the reply, back on the event loop, in the order the jobs were posted).
//
// StoreWorker runs the jobs on a thread of its own with its own connection to the
// file: a database locked by another process delays only the jobs queued behind
// the one that waits (each waits at most kWriteBusyTimeoutMs), never the loop's
// ticks or the requests that only read. InlineStore runs both halves at once, in
// the caller's thread: for tests that drive the Service step by step.
//
// Reads stay on the loop, on the loop's own connection: in WAL mode a reader never
// waits for a writer, and that connection waits for nothing (busy timeout 0).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct event_base;
struct event;

namespace server {

class AccountStore;

// How long a write waits for a lock another process holds before it is refused
// (the one request, with "The server is busy"). Only the worker waits.
inline constexpr int kWriteBusyTimeoutMs = 2000;

class StoreQueue {
public:
    using Work = std::function<void(AccountStore&)>;
    using Done = std::function<void()>;
    virtual ~StoreQueue() = default;
    // Queues one job; `done` runs on the loop after `work` has run.
    virtual void Post(Work work, Done done) = 0;
    // Jobs posted whose `done` has not run yet.
    virtual std::size_t Outstanding() const = 0;
    // Runs every queued job to its end and their `done` halves (shutdown); blocks.
    virtual void Drain() = 0;
};

class InlineStore : public StoreQueue {
public:
    explicit InlineStore(AccountStore& store) : store_(store) {}
    void Post(Work work, Done done) override;
    std::size_t Outstanding() const override { return 0; }
    void Drain() override {}

private:
    AccountStore& store_;
};

class StoreWorker : public StoreQueue {
public:
    // Opens its own connection to the file (which the loop's store has created).
    StoreWorker(event_base* base, std::string path);
    ~StoreWorker() override;
    bool Start();   // false when the file cannot be opened (logged)
    void Post(Work work, Done done) override;
    std::size_t Outstanding() const override { return outstanding_; }
    void Drain() override;

private:
    struct Job {
        Work work;
        Done done;
    };
    static void OnFinished(int fd, short, void* arg);
    void Run();
    void RunFinished();

    event_base* base_;
    std::string path_;
    std::unique_ptr<AccountStore> store_;
    std::thread thread_;
    int wakeFd_ = -1;                  // eventfd: the worker tells the loop that jobs finished
    event* wakeEvent_ = nullptr;
    std::size_t outstanding_ = 0;      // the loop's count: posted, `done` not yet run

    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable idle_;
    std::deque<Job> queued_;           // waiting for the worker
    std::deque<Job> finished_;         // worked, waiting for their `done` on the loop
    bool working_ = false;
    bool stopping_ = false;
};

}  // namespace server
