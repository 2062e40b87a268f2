#include "service.h"

#include <algorithm>
#include <chrono>

#include "log.h"
#include "wire/packets.h"
#include "table_link.h"
#include "wire/frame.h"

namespace server {
namespace {

namespace tx = net::tx;
namespace op = net::op;

constexpr std::uint32_t Code(std::uint8_t opcode, std::uint8_t sub) {
    return static_cast<std::uint32_t>(opcode) << 8 | sub;
}

constexpr std::int64_t kMsPerDay = 24LL * 60 * 60 * 1000;

}  // namespace

Service::Service(AccountStore& store, Outbox& out, ServiceOptions options, StoreQueue* writes)
    : store_(store),
      out_(out),
      options_(options),
      inline_(store),
      writes_(writes ? *writes : inline_),
      codes_(options.lockoutMs, options.rateWindowMs, options.wrongCodesPerHour) {}

void FailureGuard::Fail(std::uint64_t nowMs, int tries, std::uint64_t firstLockoutMs) {
    if (++failures < tries) return;
    failures = 0;
    constexpr int kMaxDoublings = 20;
    lockedUntilMs = nowMs + std::min(kMaxLockoutMs, firstLockoutMs << std::min(lockouts, kMaxDoublings));
    ++lockouts;
}

std::uint64_t Service::NowMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

std::int64_t Service::Today() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
               .count() /
           kMsPerDay;
}

// ---- Connections ---------------------------------------------------------------------------
void Service::OnOpen(ConnId conn, const Source& source) {
    Session s;
    s.conn = conn;
    s.source = source;
    sessions_[conn] = s;
}

bool Service::Holds(ConnId conn) const {
    auto it = sessions_.find(conn);
    return it != sessions_.end() && it->second.writes > 0;
}

void Service::OnClose(ConnId conn) {
    auto it = sessions_.find(conn);
    if (it == sessions_.end()) return;
    const std::int64_t user = it->second.userId;
    EndSeating(it->second);
    // Leaving is a use of the token too: a player online for weeks keeps it.
    const std::int64_t wallNow = WallClockMs();
    if (user != 0 && wallNow - it->second.tokenUsedMs >= static_cast<std::int64_t>(kTokenTouchMs))
        WriteDetached([user, wallNow](AccountStore& st) { st.TouchToken(user, wallNow); });
    sessions_.erase(it);
    // A user who signed in again elsewhere keeps the newer connection and the seat.
    if (user != 0) {
        auto on = online_.find(user);
        if (on != online_.end() && on->second == conn) {
            online_.erase(on);
            LeaveTable(user, true);
        }
    }
}

bool Service::OnFrame(ConnId conn, const wire::FrameReader& f) {
    auto it = sessions_.find(conn);
    if (it == sessions_.end()) return false;
    Session& s = it->second;
    std::uint8_t opcode = 0, sub = 0;
    if (!f.Opcode(opcode) || !f.SubCode(sub)) return false;
    Log(kLogDetail, "conn %llu: frame %02X/%02X, %zu bytes", static_cast<unsigned long long>(conn), opcode, sub,
        f.Length());
    switch (Code(opcode, sub)) {
        case Code(op::kLobby, tx::mobile_sign_in::kSub): return OnMobileSignIn(s, f);
        case Code(op::kLobby, tx::token_login::kSub): return OnTokenLogin(s, f);
        case Code(op::kLobby, tx::table_request::kSub): return OnTableRequest(s, f);
        case Code(op::kLobby, tx::leave_waiting::kSub): return OnLeaveWaiting(s, f);
        case Code(op::kLobby, tx::one_time_code::kSub): return OnOneTimeCode(s, f);
        case Code(op::kLobby, tx::referral_id::kSub): return OnReferralId(s, f);
        case Code(op::kLobby, tx::set_nickname::kSub): return OnSetNickname(s, f);
        case Code(op::kSignal, tx::keepalive::kSub): return true;   // the connection's timer saw it
        case Code(op::kSignal, tx::wheel_request::kSub): return OnWheelRequest(s, f);
        case Code(op::kSignal, tx::wheel_stop::kSub): return OnWheelStop(s, f);
        case Code(op::kPlay, tx::send_emoji::kSub): return OnSendEmoji(s, f);
        case Code(op::kWallet, tx::add_ecoins::kSub): return OnAddECoins(s, f);
        case Code(op::kWallet, tx::cash_out::kSub): return OnCashOut(s, f);
        case Code(op::kWallet, tx::cash_in::kSub): return OnCashIn(s, f);
        default: break;
    }
    // The table's own frames go to its host; anything else is not ours and is ignored.
    if (opcode == op::kPlay || (opcode == op::kSignal && (sub == tx::move_card::kSub || sub == tx::report::kSub ||
                                                          sub == tx::deal_done::kSub || sub == tx::resume_ack::kSub))) {
        return OnTableFrame(s, f);
    }
    return true;
}

void Service::OnTick(std::uint64_t nowMs) {
    codes_.Expire(nowMs);
    KeepLockChanges();
    // Only the tables whose host has something due: the rest cost nothing.
    for (std::uint32_t id : lobby_.TakeDue(nowMs)) {
        Table* table = lobby_.Find(id);
        if (!table) continue;
        TableLink link(*this, *table);
        table->host->OnTick(link, nowMs);
    }
    lobby_.CloseDeserted();
    if (nowMs - lastCountersMs_ >= kCountersPeriodMs) {
        lastCountersMs_ = nowMs;
        std::erase_if(newAccountsBySource_,
                      [&](const auto& kv) { return nowMs - kv.second.startMs >= options_.rateWindowMs; });
        // The counters walk the tables: counted once for all the master agents online.
        std::optional<Frame> counters;
        for (auto& [conn, s] : sessions_) {
            if (s.userId == 0 || !s.masterAgent) continue;
            if (!counters) counters = BuildServerCounters(CurrentCounters());
            out_.Send(conn, *counters);
        }
    }
    if (lastAdminAction_ < 0 || nowMs - lastAdminPollMs_ >= kAdminPollMs) PollAdmin(nowMs);
}

// ---- Store writes ------------------------------------------------------------------------------
void Service::Write(Session& s, StoreQueue::Work work, std::function<void(Session&)> reply) {
    ++s.writes;
    const ConnId conn = s.conn;
    writes_.Post(std::move(work), [this, conn, reply = std::move(reply)] {
        auto it = sessions_.find(conn);
        if (it == sessions_.end()) return;   // the connection went meanwhile: nobody to answer
        Session& session = it->second;
        reply(session);
        // The session may have gone in the reply (a takeover closes another, never itself).
        auto again = sessions_.find(conn);
        if (again != sessions_.end() && --again->second.writes == 0) out_.Resume(conn);
    });
}

void Service::WriteDetached(StoreQueue::Work work, StoreQueue::Done done) {
    writes_.Post(std::move(work), std::move(done));
}

// ---- The operator's actions ---------------------------------------------------------------------
// korvane-server account lock|unlock|revoke wrote the account and a line of
// admin_actions; here the running server acts on the line: a locked or revoked
// account's connection ends (an unlock needs nothing here: the account's own
// sign-in lets it in, and no number is ever locked by wrong codes).
void Service::PollAdmin(std::uint64_t nowMs) {
    lastAdminPollMs_ = nowMs;
    if (lastAdminAction_ < 0) lastAdminAction_ = store_.LastAdminAction();   // LoadStoredState was not called
    for (const AdminAction& a : store_.AdminActionsAfter(lastAdminAction_, kAdminActionsPerPoll)) {
        lastAdminAction_ = a.id;
        Log(kLogEvent, "operator: %s of user %lld (%s)", a.action.c_str(), static_cast<long long>(a.userId),
            a.mobile.c_str());
        if (a.action == "unlock") continue;
        Session* s = SessionOf(a.userId);
        if (!s) continue;
        EndSession(*s, a.action == "lock" ? "This account is locked. Ask whoever runs the server."
                                          : "Your session was ended by whoever runs the server. Sign in again.");
    }
}

// The session's account is signed out here: told why, its token cleared on the
// client (which returns to the mobile number screen), the connection closed after.
void Service::EndSession(Session& s, const char* notice) {
    Notice(s, notice, kStyleLong);
    Send(s, BuildTokenClear());
    out_.Close(s.conn);
}

// ---- Shutdown ------------------------------------------------------------------------------------
void Service::BeginShutdown(std::uint64_t graceMs) {
    if (stopping_) return;
    stopping_ = true;
    std::vector<std::uint32_t> idle;
    for (auto& [id, table] : lobby_.Tables()) {
        TableLink link(*this, table);
        if (table.host->IsPlaying()) table.host->OnShutdown(link, graceMs);
        else idle.push_back(id);
    }
    // Tables still waiting for players: everyone goes home.
    for (std::uint32_t id : idle) {
        Table* t = lobby_.Find(id);
        if (!t) continue;
        const std::array<std::int64_t, kSeats> users = t->users;
        for (std::int64_t user : users) {
            if (!IsHumanUser(user)) continue;
            LeaveTable(user, false);
            if (Session* s = SessionOf(user)) {
                Notice(*s, "The server is stopping: no new games.", kStyleLong);
                Send(*s, BuildGoHome());
            }
        }
    }
    // Tables of bots alone have nothing to settle: they close now.
    std::vector<std::uint32_t> botsOnly;
    for (const auto& [id, table] : lobby_.Tables())
        if (table.Humans() == 0) botsOnly.push_back(id);
    for (std::uint32_t id : botsOnly) lobby_.Close(id);
}

bool Service::RoundsInPlay() const {
    if (writes_.Outstanding() > 0) return true;
    for (const auto& [id, table] : lobby_.Tables())
        if (table.host->RoundInPlay()) return true;
    return false;
}

void Service::VoidRounds() {
    for (auto& [id, table] : lobby_.Tables()) {
        if (!table.host->RoundInPlay()) continue;
        TableLink link(*this, table);
        table.host->VoidRound(link);
    }
}

// ---- Common replies --------------------------------------------------------------------------
void Service::Notice(const Session& s, const std::string& text, std::uint8_t style) {
    Send(s, BuildNotice(style, text));
}

void Service::SendProfile(const Session& s, const Account& a) {
    Send(s, BuildProfile(a, a.lastFreeSpinDay != Today()));
}

void Service::SendProfileTo(std::int64_t userId) {
    Session* s = SessionOf(userId);
    if (!s) return;
    if (const std::optional<Account> a = store_.ById(userId)) SendProfile(*s, *a);
}

Session* Service::SessionOf(std::int64_t userId) {
    auto on = online_.find(userId);
    if (on == online_.end()) return nullptr;
    auto it = sessions_.find(on->second);
    return it == sessions_.end() ? nullptr : &it->second;
}

std::optional<Account> Service::SignedInAccount(const Session& s) {
    if (s.userId == 0) return std::nullopt;
    return store_.ById(s.userId);
}

Counters Service::CurrentCounters() const {
    Counters c;
    c.playersOnline = static_cast<std::uint16_t>(std::min<std::size_t>(online_.size(), UINT16_MAX));
    c.playersPlaying = static_cast<std::uint16_t>(std::min(lobby_.Playing(), static_cast<int>(UINT16_MAX)));
    c.playersWaiting = static_cast<std::uint8_t>(std::min(lobby_.Waiting(), static_cast<int>(UINT8_MAX)));
    c.botsOnline = static_cast<std::uint8_t>(std::min(lobby_.Bots(), static_cast<int>(UINT8_MAX)));
    c.botWins = static_cast<std::uint16_t>(std::min(lobby_.BotWins(), static_cast<int>(UINT16_MAX)));
    c.botLosses = static_cast<std::uint16_t>(std::min(lobby_.BotLosses(), static_cast<int>(UINT16_MAX)));
    return c;
}

}  // namespace server
