// The wallet: cash-out to an e-wallet (recorded, never paid out), an agent's
// cash-in for a player, a master agent's agent eCoins for another account, and the
// merchant panel's history and counters. Every transfer is one transaction of the
// account store, which keeps the sum of all balances.
#include <cctype>
#include <cstdio>

#include "log.h"
#include "wire/packets.h"
#include "service.h"
#include "wire/frame.h"

namespace server {
namespace {

namespace tx = net::tx;
namespace rx = net::rx;

bool EwalletOk(const std::string& s) {
    if (s.size() < kMobileMin || s.size() > kMobileMax) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string Format(const char* format, long long a, long long b) {
    char buf[kMaxNoticeText];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

}  // namespace

bool Service::OnCashOut(Session& s, const wire::FrameReader& f) {
    using namespace tx::cash_out;
    std::string ewallet;
    std::int32_t amount = 0;
    if (!f.Has(kMobile, kMobileWidth) || !f.Text(kMobile, kMobileWidth, ewallet) || !f.I32(kAmount, amount)) {
        return false;
    }
    using namespace rx::cash_out_reply;
    const std::int32_t minimum = static_cast<std::int32_t>(kCashOutMinimum);
    const std::optional<Account> a = SignedInAccount(s);
    if (!a) {
        Send(s, BuildCashOutReply(kFailed, amount, 0.0f, minimum));
        return true;
    }
    if (IsPlaying(a->userId)) {
        Send(s, BuildCashOutReply(kRefusedPlaying, amount, static_cast<float>(a->eCoins), minimum));
        return true;
    }
    if (amount < kCashOutMinimum) {
        Send(s, BuildCashOutReply(kBelowMinimum, amount, static_cast<float>(a->eCoins), minimum));
        return true;
    }
    const Transfer t = EwalletOk(ewallet) ? store_.CashOut(a->userId, amount, ewallet, static_cast<std::int64_t>(NowMs()))
                                          : Transfer::NotAllowed;
    const std::optional<Account> after = store_.ById(a->userId);
    const float balance = static_cast<float>(after ? after->eCoins : a->eCoins);
    Send(s, BuildCashOutReply(t == Transfer::Done ? kDone : kFailed, amount, balance, minimum));
    if (t == Transfer::Done) {
        Log(kLogInfo, "user %lld cashed out %d", static_cast<long long>(a->userId), amount);
        if (after) SendProfile(s, *after);
    }
    return true;
}

bool Service::OnCashIn(Session& s, const wire::FrameReader& f) {
    using namespace tx::cash_in;
    std::int32_t target = 0, amount = 0;
    if (!f.I32(kUserId, target) || !f.I32(kAmount, amount)) return false;
    using namespace rx::add_ecoins_reply;
    const std::optional<Account> agent = SignedInAccount(s);
    const Transfer t = agent ? store_.CashIn(agent->userId, target, amount) : Transfer::NotAllowed;
    const std::optional<Account> after = agent ? store_.ById(agent->userId) : std::nullopt;
    const float agentBalance = static_cast<float>(after ? after->agentECoins : 0);
    Send(s, BuildAddECoinsReply(t == Transfer::Done ? kDone : kFailed, kTargetPlayer, amount, agentBalance,
                                static_cast<std::uint32_t>(target)));
    if (t != Transfer::Done) return true;
    Log(kLogInfo, "agent %lld cashed in %d for user %d", static_cast<long long>(agent->userId), amount, target);
    if (after) SendMerchantData(s, *after);
    if (Session* other = SessionOf(target)) {
        SendProfileTo(target);
        Notice(*other, Format("Agent %lld added %lld eCoins to your balance.", agent->userId, amount));
    }
    return true;
}

bool Service::OnAddECoins(Session& s, const wire::FrameReader& f) {
    using namespace tx::add_ecoins;
    std::int32_t target = 0, amount = 0;
    if (!f.I32(kUserId, target) || !f.I32(kAmount, amount)) return false;
    using namespace rx::add_ecoins_reply;
    const std::optional<Account> master = SignedInAccount(s);
    const Transfer t = master ? store_.AddAgentECoins(master->userId, target, amount) : Transfer::NotAllowed;
    const std::optional<Account> after = master ? store_.ById(master->userId) : std::nullopt;
    const float agentBalance = static_cast<float>(after ? after->agentECoins : 0);
    Send(s, BuildAddECoinsReply(t == Transfer::Done ? kDone : kFailed, kTargetAgent, amount, agentBalance,
                                static_cast<std::uint32_t>(target)));
    if (t != Transfer::Done) return true;
    Log(kLogInfo, "master agent %lld added %d agent eCoins to user %d", static_cast<long long>(master->userId), amount,
        target);
    // The reply leaves the master's own balance as it was on screen: the profile brings the new one.
    if (after) {
        SendProfile(s, *after);
        SendMerchantData(s, *after);
    }
    if (Session* other = SessionOf(target)) {
        if (const std::optional<Account> a = store_.ById(target)) {
            SendProfile(*other, *a);
            SendMerchantData(*other, *a);
        }
        Notice(*other, Format("Master agent %lld added %lld agent eCoins to your account.", master->userId, amount));
    }
    return true;
}

void Service::SendMerchantData(const Session& s, const Account& a) {
    Send(s, BuildHistory(store_.History(a.userId, kHistoryLines)));
    if (a.masterAgent) Send(s, BuildServerCounters(CurrentCounters()));
}

}  // namespace server
