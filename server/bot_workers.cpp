/*
 * Runs the posted `work` halves on a pool of threads and hands each finished job back to the event
 * loop through an eventfd, where its `done` half runs. One mutex guards queued_, finished_ and
 * stopping_. outstanding_ and stopped_ are touched only on the loop. Start must succeed before
 * Post queues anything, and Stop joins every thread.
 */
#include "bot_workers.h"

#include <event2/event.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "log.h"

namespace server {

BotWorkers::BotWorkers(event_base* base, unsigned threads)
    : base_(base), threads_(threads != 0 ? threads : DefaultThreads()) {}

BotWorkers::~BotWorkers() {
    Stop();
    if (wakeEvent_) event_free(wakeEvent_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

unsigned BotWorkers::DefaultThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    // For example, 8 cores give 7 threads. One core, or an unknown count (0), gives 1.
    return std::max(1u, cores > 1 ? cores - 1 : 1u);
}

bool BotWorkers::Start() {
    // Non-blocking, so the loop's read returns at once when the counter is empty. Several wakes
    // add into one counter, which is why RunFinished takes the whole finished_ queue.
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        Log(kLogError, "bot workers: no eventfd");
        return false;
    }
    wakeEvent_ = event_new(base_, wakeFd_, EV_READ | EV_PERSIST, &BotWorkers::OnFinished, this);
    if (!wakeEvent_ || event_add(wakeEvent_, nullptr) != 0) {
        Log(kLogError, "bot workers: cannot watch the eventfd");
        return false;
    }
    // Threads start only after the wake is watched. If Start fails earlier, workers_ stays empty
    // and Post ignores every job.
    for (unsigned i = 0; i < threads_; ++i) workers_.emplace_back([this] { Run(); });
    return true;
}

void BotWorkers::Post(Work work, Done done) {
    if (stopped_ || workers_.empty()) return;
    ++outstanding_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back(Job{std::move(work), std::move(done)});
    }
    ready_.notify_one();
}

void BotWorkers::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ready_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
        if (stopping_) return;
        Job job = std::move(queued_.front());
        queued_.pop_front();
        // The lock is released while the work runs, so other workers and the loop can move jobs
        // meanwhile.
        lock.unlock();
        if (job.work) job.work();
        lock.lock();
        if (stopping_) return;   // its `done` is dropped with the rest
        finished_.push_back(std::move(job));
        const std::uint64_t one = 1;
        if (::write(wakeFd_, &one, sizeof one) < 0) {
            // The counter is full only after 2^64 - 1 wakes: the loop is reading it.
        }
    }
}

void BotWorkers::OnFinished(int fd, short, void* arg) {
    std::uint64_t count = 0;
    if (::read(fd, &count, sizeof count) < 0) {
        // Nothing to read: another wake took it; the queue is looked at anyway.
    }
    static_cast<BotWorkers*>(arg)->RunFinished();
}

void BotWorkers::RunFinished() {
    std::deque<Job> finished;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The `done` halves run without the lock, so one that posts a new job can take the mutex.
        finished.swap(finished_);
    }
    for (Job& job : finished) {
        // A `done` may call Stop. The jobs left in the batch are then dropped.
        if (stopped_) return;
        --outstanding_;
        if (job.done) job.done();
    }
}

void BotWorkers::Stop() {
    if (stopped_) return;
    stopped_ = true;
    std::deque<Job> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        dropped.swap(queued_);
    }
    ready_.notify_all();
    // Each worker finishes the job in hand. After the joins, no thread can push to finished_.
    for (std::thread& t : workers_) {
        if (t.joinable()) t.join();
    }
    workers_.clear();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.clear();
    }
    outstanding_ = 0;
}

}  // namespace server
