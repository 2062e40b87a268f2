// The protocol core: what the server does with each frame a client sends. It knows
// nothing of sockets: the listener hands it opened and closed connections and
// whole frames, and it answers through an Outbox. One thread runs it (the event
// loop's).
//
//   service.cpp          sessions, the dispatcher, ticks, common replies
//   sign_in_handlers.cpp F1/00 mobile, F1/06 code, F1/01 token, F1/08 nickname, F1/07 referral
//   wallet_handlers.cpp  F4/02 cash-out, F4/04 cash-in, F4/01 add eCoins, history, counters
//   lobby_handlers.cpp   F1/03 table request, F1/05 leave waiting, F3/09 emoji, table frames
//   wheel_handlers.cpp   F2/07 wheel request, F2/08 wheel stop
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "account_store.h"
#include "lobby.h"
#include "one_time_codes.h"
#include "replies.h"

namespace wire {
class FrameReader;
}

namespace server {

using ConnId = std::uint64_t;

inline constexpr std::int64_t kCashOutMinimum = 100;          // the smallest cash-out
inline constexpr std::size_t kNicknameMin = 3;
inline constexpr std::size_t kNicknameMax = 8;
inline constexpr std::size_t kMobileMin = 11;
inline constexpr std::size_t kMobileMax = 12;
inline constexpr int kHistoryLines = 5;
inline constexpr std::uint64_t kCountersPeriodMs = 10000;     // master agents' counters refresh
// Sign-in limits, per window of ServiceOptions::rateWindowMs.
inline constexpr int kCodeRequestsPerConnection = 5;   // one connection asking codes, any numbers
inline constexpr int kNewAccountsPerConnection = 2;    // accounts one connection may create
inline constexpr int kNewAccountsPerWindow = 60;       // accounts the whole server creates (each is paid by the house)
// Friend codes: wrong ones in a row before a player is refused for a while.
inline constexpr int kFriendCodeTries = 5;

// What the process's options decide for the protocol.
struct ServiceOptions {
    bool showCodes = false;                          // one-time codes in the client's notice too
    std::uint64_t lockoutMs = kFirstLockoutMs;       // the first lock-out (codes and friend codes)
    std::uint64_t rateWindowMs = kCodeWindowMs;      // the window of the request limits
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
// what is queued.
class Outbox {
public:
    virtual ~Outbox() = default;
    virtual void Send(ConnId conn, const Frame& frame) = 0;
    virtual void Close(ConnId conn) = 0;
};

// A connection's view of the protocol.
struct Session {
    ConnId conn = 0;
    std::int64_t userId = 0;           // 0 until signed in
    std::string pendingMobile;         // the number a code was sent for
    bool wheelOpen = false;            // F2/0D offered a spin
    bool wheelSpinning = false;        // F2/07 kind 8 came; F2/08 may follow
    std::uint8_t wheelMode = 0;        // free or paid, as offered
    std::uint8_t wheelOffset = 0;      // what the client subtracts from its report
    RateWindow codeRequests;           // codes asked on this connection
    RateWindow newAccounts;            // accounts created on this connection
};

class Service {
public:
    Service(AccountStore& store, Outbox& out, ServiceOptions options = {});

    void OnOpen(ConnId conn);
    // One whole frame; false when it is malformed and the connection must go.
    bool OnFrame(ConnId conn, const wire::FrameReader& frame);
    void OnClose(ConnId conn);
    void OnTick(std::uint64_t nowMs);

    Lobby& Tables() { return lobby_; }
    OneTimeCodes& Codes() { return codes_; }
    std::size_t SignedIn() const { return online_.size(); }

    // Steady milliseconds (code lifetimes) and the UTC day number (the free spin).
    static std::uint64_t NowMs();
    static std::int64_t Today();

private:
    friend class TableLink;

    // ---- common -----------------------------------------------------------------------
    void Send(const Session& s, const Frame& f) { out_.Send(s.conn, f); }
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
    void LockedNotice(Session& s, const std::string& mobile, std::uint64_t nowMs);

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
    void SendTableTo(const Session& s, const Table& t, int seat);
    void LeaveTable(std::int64_t userId, bool disconnected);
    bool IsPlaying(std::int64_t userId);

    // ---- wheel -------------------------------------------------------------------------------
    bool OnWheelRequest(Session& s, const wire::FrameReader& f);
    bool OnWheelStop(Session& s, const wire::FrameReader& f);

    AccountStore& store_;
    Outbox& out_;
    ServiceOptions options_;
    OneTimeCodes codes_;
    RateWindow newAccounts_;                              // accounts created server-wide
    std::unordered_map<std::int64_t, FailureGuard> friendCodeGuards_;   // by user
    Lobby lobby_;
    std::unordered_map<ConnId, Session> sessions_;
    std::unordered_map<std::int64_t, ConnId> online_;   // signed-in users
    std::uint64_t lastCountersMs_ = 0;
};

}  // namespace server
