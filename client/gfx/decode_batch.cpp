#include "gfx/decode_batch.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <utility>

namespace gfx {
namespace {

constexpr int kMostDecodeWorkers = 3;   // plenty for the catalogue; each more holds more decoded pictures at once

std::atomic<int> g_workersRunning{0};

}  // namespace

int DecodeWorkerCount() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, kMostDecodeWorkers);
}

int DecodeWorkersRunning() { return g_workersRunning.load(); }

DecodeBatch::DecodeBatch(std::vector<PictureJob> jobs, int workers)
    : jobs_(std::move(jobs)), results_(jobs_.size()), done_(jobs_.size(), false) {
    // SDL_image sets up each format's decoder on its first use and keeps no lock
    // while it does: set up both formats here, before any worker decodes.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    const int wanted = std::min<int>(workers, static_cast<int>(jobs_.size()));
    for (int i = 0; i < wanted; ++i) {
        try {
            threads_.emplace_back([this] { Work(); });
            ++g_workersRunning;
        } catch (const std::system_error&) {
            // No thread to be had: the ones started and the taker do the work.
            break;
        }
    }
}

DecodeBatch::~DecodeBatch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    for (std::thread& t : threads_) {
        t.join();
        --g_workersRunning;
    }
}

bool DecodeBatch::DecodeNext(std::unique_lock<std::mutex>& lock) {
    if (stopping_ || next_ >= jobs_.size()) return false;
    const std::size_t index = next_++;
    lock.unlock();
    const PictureJob& job = jobs_[index];
    DecodedPicture picture = DecodePicture(job.file, job.a, job.b, job.mode);
    lock.lock();
    results_[index] = std::move(picture);
    done_[index] = true;
    finished_.notify_all();
    return true;
}

void DecodeBatch::Work() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (DecodeNext(lock)) {
        }
    }
    // SDL keeps its error text per thread and frees it only for threads it started itself.
    SDL_TLSCleanup();
}

DecodedPicture DecodeBatch::Take(std::size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done_[index]) {
        // Every job before next_ is started, so while index is not done either a
        // worker has it in hand (wait for it) or the taker gets to it itself.
        if (!DecodeNext(lock)) finished_.wait(lock);
    }
    return std::move(results_[index]);
}

}  // namespace gfx
