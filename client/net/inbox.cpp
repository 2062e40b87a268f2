/*
 * Carries frames and link events from the network thread to the main thread through one
 * mutex-guarded deque. PostFrame and PostLinkEvent stamp each item with the receive buffer's clear
 * count and wake the main loop. DrainInbox swaps the whole deque out and runs the items after
 * releasing the lock. DiscardQueuedUpTo raises a floor, and items stamped below it are skipped at
 * drain.
 */
#include "net/inbox.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "core/screen.h"
#include "core/wake.h"
#include "net/link_lock.h"
#include "net/receive.h"
#include "platform/clock.h"

namespace net {
namespace {

struct Item {
    std::uint64_t connection = 0;     // Receive().Clears when it was queued
    bool isFrame = false;
    LinkEvent event = LinkEvent::Lost;
    Failure failure = Failure::None;
    std::vector<std::uint8_t> frame;  // a whole frame (isFrame)
};

// The one lock the two threads share for the hand-over: held to push or to swap the
// queue out, never while a handler runs.
struct Inbox {
    std::mutex lock;
    std::deque<Item> items;
    // Sum of the queued frames' sizes, checked against kInboxMaxBytes; link events add nothing to
    // it.
    std::size_t bytes = 0;
    bool loginDueQueued = false;      // one re-send waits at most
    std::atomic<std::uint64_t> discardBelow{0};   // items of connections below this were dropped by the main thread
};

Inbox& Queue() {
    static Inbox inbox;
    return inbox;
}

void Push(Item item) {
    Inbox& q = Queue();
    {
        std::lock_guard<std::mutex> lock(q.lock);
        q.bytes += item.frame.size();
        q.items.push_back(std::move(item));
    }
    // The wake comes after the lock is released, so the woken main thread does not block on it.
    core::WakeMainLoop();
}

// An item is stale once its stamp is below the floor: with discardBelow at 4, items stamped 3 or
// less are skipped.
bool Current(const Item& item) { return item.connection >= Queue().discardBelow.load(); }

void RunLinkEvent(const Item& item) {
    constexpr float kLoopStartProgress = 0.1f;   // start-up progress when the network loop starts
    constexpr float kConnectedProgress = 0.1f;   // start-up progress on each connection
    switch (item.event) {
        case LinkEvent::LoopStarted: core::AddLoadProgress(kLoopStartProgress); return;
        case LinkEvent::Up:
            core::AddLoadProgress(kConnectedProgress);
            RunLogin();
            return;
        case LinkEvent::LoginDue: {
            // The deadline is read again at drain time: if it is 0 or has not passed yet, nothing
            // is sent.
            const std::uint64_t deadline = Net().LoginDeadline.load();
            if (deadline != 0 && platform::Ticks64() > deadline) RunLogin();
            return;
        }
        case LinkEvent::Lost:
        case LinkEvent::TrustAsked: core::ChangeScreen(core::kScreenConnecting); return;
        case LinkEvent::AttemptFailed:
            core::ChangeScreen(core::kScreenConnecting);
            RunAttemptFailedHook(item.failure);
            return;
    }
}

}  // namespace

bool PostFrame(const std::uint8_t* frame, std::size_t length) {
    Inbox& q = Queue();
    {
        std::lock_guard<std::mutex> lock(q.lock);
        // The limits are checked under the lock, but the frame is copied after the lock is
        // released.
        if (q.items.size() >= kInboxMaxItems || q.bytes + length > kInboxMaxBytes) return false;
    }
    Item item;
    item.connection = Receive().Clears.load();
    item.isFrame = true;
    item.frame.assign(frame, frame + length);
    Push(std::move(item));
    return true;
}

void PostLinkEvent(LinkEvent event, Failure failure) {
    if (event == LinkEvent::LoginDue) {
        Inbox& q = Queue();
        std::lock_guard<std::mutex> lock(q.lock);
        // At most one LoginDue waits in the queue; DrainInbox clears the flag when it takes the
        // queue.
        if (q.loginDueQueued) return;
        q.loginDueQueued = true;
    }
    Item item;
    item.connection = Receive().Clears.load();
    item.event = event;
    item.failure = failure;
    Push(std::move(item));
}

std::size_t DrainInbox() {
    std::deque<Item> items;
    {
        Inbox& q = Queue();
        std::lock_guard<std::mutex> lock(q.lock);
        // Swapping leaves the shared queue empty, so the handlers below run with no lock held and
        // may post new items, which wait for the next drain.
        items.swap(q.items);
        q.bytes = 0;
        q.loginDueQueued = false;
    }
    for (const Item& item : items) {
        // What a dropped connection had queued is not its successor's.
        if (item.event != LinkEvent::LoopStarted && !Current(item)) continue;
        if (item.isFrame) {
            DispatchFrame(item.frame.data(), item.frame.size());
        } else {
            RunLinkEvent(item);
        }
    }
    // The count includes the stale items that were skipped.
    return items.size();
}

std::size_t InboxSize() {
    Inbox& q = Queue();
    std::lock_guard<std::mutex> lock(q.lock);
    return q.items.size();
}

void DiscardQueuedUpTo(std::uint64_t connection) {
    std::uint64_t below = Queue().discardBelow.load();
    // The floor only rises: the compare-exchange loop retries until it stores connection + 1 or
    // finds a floor already at least that high.
    while (below < connection + 1 && !Queue().discardBelow.compare_exchange_weak(below, connection + 1)) {
    }
}

void ResetInbox() {
    Inbox& q = Queue();
    std::lock_guard<std::mutex> lock(q.lock);
    q.items.clear();
    q.bytes = 0;
    q.loginDueQueued = false;
    q.discardBelow = 0;
}

}  // namespace net
