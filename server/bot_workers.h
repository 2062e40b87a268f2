// Where the bots decide. A decision of a hard bot costs milliseconds of CPU; made on
// the event loop it would hold up every connection and table behind it. The loop posts
// a decision as a job of two halves, `work` (run on one of the worker threads; it must
// touch nothing but what the job owns) and `done` (back on the event loop). Jobs run
// on several threads, so their `done` halves come back in any order: the table checks
// that a decision is still for its present state (game::TableGame::OnBotDecision).
//
// Stop() (shutdown) lets each worker finish the job in hand and drops every job not
// started and every `done` not yet run: a table that is still open at that point is
// past its last round.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct event_base;
struct event;

namespace server {

class BotWorkers {
public:
    using Work = std::function<void()>;
    using Done = std::function<void()>;

    // threads: 0 for DefaultThreads().
    BotWorkers(event_base* base, unsigned threads = 0);
    ~BotWorkers();
    BotWorkers(const BotWorkers&) = delete;
    BotWorkers& operator=(const BotWorkers&) = delete;

    // One thread fewer than the machine's cores, at least one: the loop keeps a core.
    static unsigned DefaultThreads();

    bool Start();   // false when the loop cannot be woken (no eventfd; logged)
    // Queues one job; `done` runs on the loop after `work`. Ignored once stopped.
    void Post(Work work, Done done);
    void Stop();
    unsigned Threads() const { return threads_; }
    // Jobs posted whose `done` has not run (nor been dropped).
    std::size_t Outstanding() const { return outstanding_; }

private:
    struct Job {
        Work work;
        Done done;
    };
    static void OnFinished(int fd, short, void* arg);
    void Run();
    void RunFinished();

    event_base* base_;
    unsigned threads_;
    std::vector<std::thread> workers_;
    int wakeFd_ = -1;                  // eventfd: a worker tells the loop that jobs finished
    event* wakeEvent_ = nullptr;
    std::size_t outstanding_ = 0;      // the loop's count
    bool stopped_ = false;             // the loop's view: no more jobs

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> queued_;           // waiting for a worker
    std::deque<Job> finished_;         // worked, waiting for their `done` on the loop
    bool stopping_ = false;
};

}  // namespace server
