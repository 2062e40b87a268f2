// The Replays list's scan: the folder's rows at once, the files read on a worker.
#include <map>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "replay/folder.h"
#include "replay/list.h"
#include "replay/recorder.h"

namespace replay {
namespace {

struct Scan {
    std::map<std::string, SessionSummary> cache;   // main thread: every file read, by path
    SummaryReader reader = &ReadSummary;            // main thread
    std::mutex mutex;                               // guards the two below
    std::vector<SessionSummary> done;               // read by the worker, not yet collected
    bool reading = false;                           // the worker has files left
    std::jthread worker;                            // last: stopped and joined before the rest goes
};

Scan& S() {
    static Scan scan;
    return scan;
}

void StopWorker() {
    Scan& s = S();
    if (s.worker.joinable()) {
        s.worker.request_stop();
        s.worker.join();
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    s.reading = false;
}

// Reads each file outside the lock, stamps the summary with the listing's path, size and mtime,
// then publishes it under the lock one at a time, so rows fill in as files finish. A stop is
// checked only between files; reading is cleared on every exit.
void Read(std::stop_token stop, std::vector<FolderEntry> files, SummaryReader reader) {
    Scan& s = S();
    for (const FolderEntry& e : files) {
        if (stop.stop_requested()) break;
        SessionSummary summary = reader(e.path);
        summary.path = e.path;
        summary.size = e.size;
        summary.mtime = e.mtime;
        std::lock_guard<std::mutex> lock(s.mutex);
        s.done.push_back(std::move(summary));
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    s.reading = false;
}

}  // namespace

// A listed file whose cached size and mtime both match keeps its summary. Any other file gets a
// placeholder row (read false) and goes to the worker. Replacing the cache with seen drops files
// no longer listed. An empty folderIn means the recorder's folder.
void ScanReplays(const std::string& folderIn) {
    const std::string folder = folderIn.empty() ? ReplaysFolder() : folderIn;
    Scan& s = S();
    // The old worker stops and its finished summaries go into the cache first, so files it already
    // read are reused rather than read again.
    StopWorker();
    CollectScanned();
    ReplayList& list = List();
    std::map<std::string, SessionSummary> seen;
    std::vector<FolderEntry> toRead;
    list.sessions.clear();
    for (const FolderEntry& e : ListFolder(folder)) {
        const auto it = s.cache.find(e.path);
        if (it != s.cache.end() && it->second.size == e.size && it->second.mtime == e.mtime) {
            seen[e.path] = it->second;
            list.sessions.push_back(it->second);
            continue;
        }
        SessionSummary row;
        row.path = e.path;
        row.size = e.size;
        row.mtime = e.mtime;
        list.sessions.push_back(row);
        toRead.push_back(e);
    }
    s.cache = std::move(seen);
    // A page starting past the last row, after the folder shrank, goes back to the first.
    if (list.page * kRowsPerPage >= list.sessions.size()) list.page = 0;
    list.confirmDelete = kNoRow;
    if (toRead.empty()) return;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Set before the thread starts, so a CollectScanned in between cannot report the scan
        // finished.
        s.reading = true;
    }
    s.worker = std::jthread(Read, std::move(toRead), s.reader);
}

// Swaps out the finished summaries under the lock and applies them outside it, filling the row
// with the same path and the cache. Returns true once the worker is done.
bool CollectScanned() {
    Scan& s = S();
    std::vector<SessionSummary> taken;
    bool finished = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        taken.swap(s.done);
        finished = !s.reading;
    }
    ReplayList& list = List();
    for (SessionSummary& summary : taken) {
        ++list.parses;
        for (SessionSummary& row : list.sessions) {
            if (row.path == summary.path) row = summary;
        }
        s.cache[summary.path] = std::move(summary);
    }
    return finished;
}

// Null restores the default; a worker already running keeps the reader it was given.
void SetSummaryReader(SummaryReader reader) { S().reader = reader ? reader : &ReadSummary; }

void ResetScan() {
    StopWorker();
    Scan& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.done.clear();
    s.cache.clear();
    s.reader = &ReadSummary;
}

}  // namespace replay
