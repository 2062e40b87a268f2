// The protocol core: what the server does with each frame a client sends. It knows
// nothing of sockets: the connections hand it opened and closed connections (with
// their source address) and whole frames, and it answers through an Outbox. One
// thread runs it (the event loop's).
//
// The account store is read on the loop (reads never wait) and written through a
// StoreQueue (store_queue.h): a request that writes holds its connection, so the
// connection's next frames wait for the reply and every reply keeps its order
// (Holds(); the Outbox's Resume() lets the frames come again).
//
//   service.cpp          sessions, the dispatcher, ticks, common replies
//   sign_in_handlers.cpp F1/00 mobile, F1/06 code, F1/01 token, F1/08 nickname, F1/07 referral
//   wallet_handlers.cpp  F4/02 cash-out, F4/04 cash-in, F4/01 add eCoins, history, counters
//   lobby_handlers.cpp   F1/03 table request, F1/05 leave waiting, F3/09 emoji, table frames
//   wheel_handlers.cpp   F2/07 wheel request, F2/08 wheel stop
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "account_store.h"
#include "bot_workers.h"
#include "lobby.h"
#include "one_time_codes.h"
#include "replies.h"
#include "source.h"
#include "store_queue.h"
#include "wire/nickname.h"

namespace wire {
class FrameReader;
}

namespace server {

using ConnId = std::uint64_t;

inline constexpr std::int64_t kCashOutMinimum = 100;          // the smallest cash-out
inline constexpr std::size_t kNicknameMin = wire::kNicknameMinLength;
inline constexpr std::size_t kMobileMin = 11;
inline constexpr std::size_t kMobileMax = 12;
inline constexpr int kHistoryLines = 5;
inline constexpr std::uint64_t kCountersPeriodMs = 10000;     // master agents' counters refresh
// Sign-in limits, per window of ServiceOptions::rateWindowMs (the code guard's own
// are in one_time_codes.h).
inline constexpr int kCodeRequestsPerConnection = 5;   // one connection asking codes, any numbers
inline constexpr int kNewAccountsPerConnection = 2;    // accounts one connection may create
inline constexpr int kNewAccountsPerSource = 5;        // accounts one source may create
inline constexpr int kNewAccountsPerWindow = 60;       // accounts the whole server creates (each is paid by the house)
inline constexpr std::uint64_t kTokenTouchMs = 3600 * 1000;   // a token's use is written at most this often
inline constexpr std::uint64_t kAdminPollMs = 1000;            // how often the operator's actions are read
inline constexpr int kAdminActionsPerPoll = 100;
// Friend codes: wrong ones in a row before a player is refused for a while.
inline constexpr int kFriendCodeTries = 5;

// What the process's options decide for the protocol.
struct ServiceOptions {
    bool showCodes = false;                          // one-time codes in the client's notice too
    std::uint64_t lockoutMs = kFirstLockoutMs;       // the first lock-out (codes and friend codes)
    std::uint64_t rateWindowMs = kCodeWindowMs;      // the window of the request limits
    std::uint32_t wrongCodesPerHour = kDefaultWrongPerHour;   // wrong codes compared per source
    int newAccountsPerWindow = kNewAccountsPerWindow;         // accounts made server-wide in a window
    std::uint64_t tokenIdleMs = 30ULL * 24 * 3600 * 1000;     // a token unused this long no longer signs in
};

// A count of events in a fixed window of time.
struct RateWindow {
    std::uint64_t startMs = 0;
    int count = 0;
    bool Full(std::uint64_t nowMs, std::uint64_t windowMs, int limit) {
        if (count == 0 || nowMs - startMs >= windowMs) {
            startMs = nowMs;
            count = 0;
        }
        return count >= limit;
    }
    void Count(std::uint64_t nowMs, std::uint64_t windowMs) {
        Full(nowMs, windowMs, 0);
        ++count;
    }
};

// A lock-out that lengthens: after `tries` failures in a row, a rest of the first
// lock-out doubled for every earlier one.
struct FailureGuard {
    int failures = 0;
    int lockouts = 0;
    std::uint64_t lockedUntilMs = 0;
    bool Locked(std::uint64_t nowMs) const { return nowMs < lockedUntilMs; }
    void Fail(std::uint64_t nowMs, int tries, std::uint64_t firstLockoutMs);
    void Succeed() { failures = 0; }
};

// Where replies go. Send queues one frame for the connection; Close drops it after
// what is queued; SignedIn lifts the limits of a connection not yet signed in;
// Resume lets the frames of a connection the Service held come again.
class Outbox {
public:
    virtual ~Outbox() = default;
    virtual void Send(ConnId conn, const Frame& frame) = 0;
    virtual void Close(ConnId conn) = 0;
    virtual void SignedIn(ConnId) {}
    virtual void Resume(ConnId) {}
};

// A connection's view of the protocol.
struct Session {
    ConnId conn = 0;
    Source source;                     // the peer's address
    int writes = 0;                    // store writes in flight: the connection's frames wait
    std::int64_t userId = 0;           // 0 until signed in
    std::int64_t tokenUsedMs = 0;      // the account's token use as last written (wall clock)
    bool masterAgent = false;          // gets the server counters
    std::string pendingMobile;         // the number a code was sent for
    bool wheelOpen = false;            // F2/0D offered a spin
    bool wheelSpinning = false;        // F2/07 kind 8 came; F2/08 may follow
    std::uint8_t wheelMode = 0;        // free or paid, as offered
    std::uint8_t wheelOffset = 0;      // what the client subtracts from its report
    RateWindow codeRequests;           // codes asked on this connection
    RateWindow newAccounts;            // accounts created on this connection
    std::int64_t seatingUser = 0;      // a table request of this account waits for its balance read
};

class Service {
public:
    // Reads go to store; writes to `writes`, or to store itself, at once, without one.
    Service(AccountStore& store, Outbox& out, ServiceOptions options = {}, StoreQueue* writes = nullptr);

    void OnOpen(ConnId conn, const Source& source = "");
    // Whether the connection's next frame must wait (a store write of it is in flight).
    bool Holds(ConnId conn) const;
    // One whole frame; false when it is malformed and the connection must go.
    bool OnFrame(ConnId conn, const wire::FrameReader& frame);
    void OnClose(ConnId conn);
    void OnTick(std::uint64_t nowMs);

    // What the store keeps from before the start: the sign-in lock-outs of an earlier
    // run, and the operator's actions done already (acted on are only later ones).
    void LoadStoredState();

    // ---- Shutdown ----------------------------------------------------------------------------
    // SIGTERM: no new table or round; every seated player is told that rounds in play
    // end within graceMs or are void.
    void BeginShutdown(std::uint64_t graceMs);
    bool Stopping() const { return stopping_; }
    // A round is dealt and not yet settled at some table (or a store write is pending).
    bool RoundsInPlay() const;
    // Ends every round in play unsettled: on record as void, the players told.
    void VoidRounds();

    // The threads the tables' bots decide on (bot_workers.h); without them bots decide
    // on the loop, in line (tests that drive the Service step by step).
    void SetBotWorkers(BotWorkers* workers) { botWorkers_ = workers; }

    Lobby& Tables() { return lobby_; }
    OneTimeCodes& Codes() { return codes_; }
    std::size_t SignedIn() const { return online_.size(); }

    // Steady milliseconds (code lifetimes) and the UTC day number (the free spin).
    static std::uint64_t NowMs();
    static std::int64_t Today();

private:
    friend class TableLink;
    void Settled(std::uint32_t tableId, const std::vector<std::pair<std::int64_t, std::int64_t>>& changes,
                 const std::string& kind, Transfer result);

    // ---- common -----------------------------------------------------------------------
    void Send(const Session& s, const Frame& f) { out_.Send(s.conn, f); }
    // A store write for the session's request: its frames wait until `reply` has run
    // (with the session, when it is still there).
    void Write(Session& s, StoreQueue::Work work, std::function<void(Session&)> reply);
    // A store write that answers nobody (a token's use, a lock-out kept).
    void WriteDetached(StoreQueue::Work work, StoreQueue::Done done = nullptr);
    void Notice(const Session& s, const std::string& text, std::uint8_t style = kStyleShort);
    void SendProfile(const Session& s, const Account& a);
    void SendProfileTo(std::int64_t userId);   // if online
    Session* SessionOf(std::int64_t userId);
    Counters CurrentCounters() const;
    std::optional<Account> SignedInAccount(const Session& s);

    // ---- sign-in --------------------------------------------------------------------------
    bool OnMobileSignIn(Session& s, const wire::FrameReader& f);
    bool OnOneTimeCode(Session& s, const wire::FrameReader& f);
    bool OnTokenLogin(Session& s, const wire::FrameReader& f);
    bool OnSetNickname(Session& s, const wire::FrameReader& f);
    bool OnReferralId(Session& s, const wire::FrameReader& f);
    void Welcome(Session& s, const Account& a, bool newToken);
    bool NewAccountAllowed(Session& s, std::uint64_t nowMs);
    void CodeIssued(Session& s, const std::string& mobile, const IssueResult& issued);
    void KeepLockChanges();
    void PollAdmin(std::uint64_t nowMs);
    void EndSession(Session& s, const char* notice);

    // ---- wallet -----------------------------------------------------------------------------
    bool OnCashOut(Session& s, const wire::FrameReader& f);
    bool OnCashIn(Session& s, const wire::FrameReader& f);
    bool OnAddECoins(Session& s, const wire::FrameReader& f);
    void SendMerchantData(const Session& s, const Account& a);

public:
    struct AgentTransfer;   // what the two agent transfers differ in (wallet_handlers.cpp)

private:
    void OnAgentTransfer(Session& s, std::int32_t target, std::int32_t amount, const AgentTransfer& kind);

    // ---- lobby -------------------------------------------------------------------------------
    bool OnTableRequest(Session& s, const wire::FrameReader& f);
    bool OnLeaveWaiting(Session& s, const wire::FrameReader& f);
    bool OnSendEmoji(Session& s, const wire::FrameReader& f);
    bool OnTableFrame(Session& s, const wire::FrameReader& f);
    void SeatAt(Session& s, const Account& a, Table& t);
    // A table request whose balance was read in the store's order: seats the player
    // only if that balance covers the entry.
    void PlaceAtTable(Session& s, std::int64_t user, std::uint8_t mode, std::uint8_t flag, std::int32_t friendCode,
                      const TableType& type, std::int64_t balance);
    // The session's balance read is answered (or the session goes).
    void EndSeating(Session& s);
    void SendTableTo(const Session& s, const Table& t, int seat);
    void LeaveTable(std::int64_t userId, bool disconnected);
    // The table's next tick, as its host now has it (after every call of the host).
    void Rearm(std::uint32_t tableId);
    bool IsPlaying(std::int64_t userId);

    // ---- wheel -------------------------------------------------------------------------------
    bool OnWheelRequest(Session& s, const wire::FrameReader& f);
    bool OnWheelStop(Session& s, const wire::FrameReader& f);

    AccountStore& store_;
    Outbox& out_;
    ServiceOptions options_;
    InlineStore inline_;                                  // the writes when no queue is given
    StoreQueue& writes_;
    BotWorkers* botWorkers_ = nullptr;
    OneTimeCodes codes_;
    RateWindow newAccounts_;                              // accounts created server-wide
    std::unordered_map<Source, RateWindow> newAccountsBySource_;
    std::int64_t lastAdminAction_ = -1;                   // -1: not read yet
    std::uint64_t lastAdminPollMs_ = 0;
    bool stopping_ = false;
    std::unordered_map<std::int64_t, FailureGuard> friendCodeGuards_;   // by user
    // Accounts with a table request waiting for its balance read, and the
    // connection that asked: they neither cash out nor spin meanwhile (IsPlaying).
    std::unordered_map<std::int64_t, ConnId> seating_;
    Lobby lobby_;
    std::unordered_map<ConnId, Session> sessions_;
    std::unordered_map<std::int64_t, ConnId> online_;   // signed-in users
    std::uint64_t lastCountersMs_ = 0;
};

}  // namespace server
