// A batch of pictures decoded on a few worker threads while the main thread takes the
// results in list order and turns them into textures (textures belong to the
// renderer and are made on the main thread only). The taker decodes too while it
// waits, so a batch never runs slower than decoding the list on one thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gfx/loader.h"

namespace gfx {

// One picture to decode: DecodePicture's arguments.
struct PictureJob {
    std::string file;          // resolved with files::ResPath
    float a = 1.0f;
    float b = 1.0f;
    std::uint8_t mode = 0;

    bool operator==(const PictureJob&) const = default;
};

// Worker threads a batch starts: one for every core beside the main thread's, at
// least one (it overlaps the main thread's own work) and at most a few.
int DecodeWorkerCount();

// Worker threads started by batches and not yet joined (none once every batch is gone).
int DecodeWorkersRunning();

class DecodeBatch {
public:
    // Starts decoding jobs at once on `workers` threads (fewer if the system has no more).
    DecodeBatch(std::vector<PictureJob> jobs, int workers);
    // Stops the workers after the job each has in hand, joins them and frees every
    // picture not taken: no thread outlives its batch.
    ~DecodeBatch();
    DecodeBatch(const DecodeBatch&) = delete;
    DecodeBatch& operator=(const DecodeBatch&) = delete;

    const std::vector<PictureJob>& Jobs() const { return jobs_; }

    // Job index's result, handed over to the caller (each index is taken once); waits
    // for it, decoding jobs nobody has started meanwhile.
    DecodedPicture Take(std::size_t index);

private:
    void Work();
    // Decodes the next job nobody has started, with the lock released while it does;
    // false when there is none left (or the batch is stopping).
    bool DecodeNext(std::unique_lock<std::mutex>& lock);

    const std::vector<PictureJob> jobs_;         // never changes once the workers run
    std::vector<DecodedPicture> results_;        // guarded by mutex_
    std::vector<bool> done_;                     // guarded by mutex_
    std::size_t next_ = 0;                       // first job nobody has started; guarded by mutex_
    bool stopping_ = false;                      // guarded by mutex_
    std::mutex mutex_;
    std::condition_variable finished_;           // a job is done
    std::vector<std::thread> threads_;
};

}  // namespace gfx
