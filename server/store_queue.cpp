#include "store_queue.h"

#include <event2/event.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

#include "account_store.h"
#include "log.h"

namespace server {

void InlineStore::Post(Work work, Done done) {
    if (work) work(store_);
    if (done) done();
}

StoreWorker::StoreWorker(event_base* base, std::string path) : base_(base), path_(std::move(path)) {}

StoreWorker::~StoreWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (wakeEvent_) event_free(wakeEvent_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
    if (store_) store_->Close();
}

bool StoreWorker::Start() {
    store_ = std::make_unique<AccountStore>();
    if (!store_->Open(path_, kWriteBusyTimeoutMs)) return false;
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        Log(kLogError, "database worker: no eventfd");
        return false;
    }
    wakeEvent_ = event_new(base_, wakeFd_, EV_READ | EV_PERSIST, &StoreWorker::OnFinished, this);
    event_add(wakeEvent_, nullptr);
    thread_ = std::thread([this] { Run(); });
    return true;
}

void StoreWorker::Post(Work work, Done done) {
    ++outstanding_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back(Job{std::move(work), std::move(done)});
    }
    ready_.notify_one();
}

void StoreWorker::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ready_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
        if (queued_.empty()) return;   // stopping, and nothing left to write
        Job job = std::move(queued_.front());
        queued_.pop_front();
        working_ = true;
        lock.unlock();
        if (job.work) job.work(*store_);
        lock.lock();
        working_ = false;
        finished_.push_back(std::move(job));
        const std::uint64_t one = 1;
        if (::write(wakeFd_, &one, sizeof one) < 0) {
            // The counter is full only after 2^64 - 1 wakes: the loop is reading it.
        }
        idle_.notify_all();
    }
}

void StoreWorker::OnFinished(int fd, short, void* arg) {
    std::uint64_t count = 0;
    if (::read(fd, &count, sizeof count) < 0) {
        // Nothing to read: another wake took it; the queue is looked at anyway.
    }
    static_cast<StoreWorker*>(arg)->RunFinished();
}

// The `done` halves, in the order their jobs were posted (one worker: one order).
void StoreWorker::RunFinished() {
    std::deque<Job> finished;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished.swap(finished_);
    }
    for (Job& job : finished) {
        --outstanding_;
        if (job.done) job.done();
    }
}

void StoreWorker::Drain() {
    // A `done` may post more (a refused settlement's void record): until none is left.
    while (outstanding_ > 0) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            idle_.wait(lock, [this] { return queued_.empty() && !working_; });
        }
        RunFinished();
    }
}

}  // namespace server
