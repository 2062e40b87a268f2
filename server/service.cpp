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

Service::Service(AccountStore& store, Outbox& out, ServiceOptions options)
    : store_(store), out_(out), options_(options), codes_(options.lockoutMs, options.rateWindowMs) {}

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
void Service::OnOpen(ConnId conn) {
    Session s;
    s.conn = conn;
    sessions_[conn] = s;
}

void Service::OnClose(ConnId conn) {
    auto it = sessions_.find(conn);
    if (it == sessions_.end()) return;
    const std::int64_t user = it->second.userId;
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
    for (auto& [id, table] : lobby_.Tables()) {
        TableLink link(*this, table);
        table.host->OnTick(link, nowMs);
    }
    lobby_.CloseDeserted();
    if (nowMs - lastCountersMs_ >= kCountersPeriodMs) {
        lastCountersMs_ = nowMs;
        for (auto& [user, conn] : online_) {
            const std::optional<Account> a = store_.ById(user);
            if (a && a->masterAgent) out_.Send(conn, BuildServerCounters(CurrentCounters()));
        }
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
