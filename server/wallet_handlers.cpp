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
    if (t == Transfer::Failed) Notice(s, "The server is busy. Try again.");
    if (t == Transfer::Done) {
        Log(kLogInfo, "user %lld cashed out %d", static_cast<long long>(a->userId), amount);
        if (after) SendProfile(s, *after);
    }
    return true;
}

// The two agent transfers: an agent's cash-in for a player, a master agent's agent
// eCoins for another account. One body; what differs is named here.
struct Service::AgentTransfer {
    Transfer (AccountStore::*move)(std::int64_t from, std::int64_t to, std::int64_t amount);
    std::uint8_t replyTarget;      // F4/01's target kind
    const char* logFormat;         // sender, amount, receiver
    const char* noticeFormat;      // to the receiver: sender, amount
    bool receiverIsAgent;          // the receiver's merchant panel and the sender's profile change too
};

namespace {

constexpr Service::AgentTransfer kCashIn{&AccountStore::CashIn, rx::add_ecoins_reply::kTargetPlayer,
                                         "agent %lld cashed in %d for user %d",
                                         "Agent %lld added %lld eCoins to your balance.", false};
constexpr Service::AgentTransfer kAddAgentECoins{&AccountStore::AddAgentECoins, rx::add_ecoins_reply::kTargetAgent,
                                                 "master agent %lld added %d agent eCoins to user %d",
                                                 "Master agent %lld added %lld agent eCoins to your account.", true};

}  // namespace

bool Service::OnCashIn(Session& s, const wire::FrameReader& f) {
    using namespace tx::cash_in;
    std::int32_t target = 0, amount = 0;
    if (!f.I32(kUserId, target) || !f.I32(kAmount, amount)) return false;
    OnAgentTransfer(s, target, amount, kCashIn);
    return true;
}

bool Service::OnAddECoins(Session& s, const wire::FrameReader& f) {
    using namespace tx::add_ecoins;
    std::int32_t target = 0, amount = 0;
    if (!f.I32(kUserId, target) || !f.I32(kAmount, amount)) return false;
    OnAgentTransfer(s, target, amount, kAddAgentECoins);
    return true;
}

void Service::OnAgentTransfer(Session& s, std::int32_t target, std::int32_t amount, const AgentTransfer& kind) {
    using namespace rx::add_ecoins_reply;
    const std::optional<Account> sender = SignedInAccount(s);
    const Transfer t = sender ? (store_.*kind.move)(sender->userId, target, amount) : Transfer::NotAllowed;
    const std::optional<Account> after = sender ? store_.ById(sender->userId) : std::nullopt;
    const float agentBalance = static_cast<float>(after ? after->agentECoins : 0);
    Send(s, BuildAddECoinsReply(t == Transfer::Done ? kDone : kFailed, kind.replyTarget, amount, agentBalance,
                                static_cast<std::uint32_t>(target)));
    if (t == Transfer::Failed) Notice(s, "The server is busy. Try again.");
    if (t != Transfer::Done) return;
    Log(kLogInfo, kind.logFormat, static_cast<long long>(sender->userId), amount, target);
    // The reply leaves the sender's own balance as it was on screen: the profile brings the new one.
    if (after) {
        if (kind.receiverIsAgent) SendProfile(s, *after);
        SendMerchantData(s, *after);
    }
    if (Session* other = SessionOf(target)) {
        if (const std::optional<Account> a = store_.ById(target)) {
            SendProfile(*other, *a);
            if (kind.receiverIsAgent) SendMerchantData(*other, *a);
        }
        Notice(*other, Format(kind.noticeFormat, sender->userId, amount));
    }
}

void Service::SendMerchantData(const Session& s, const Account& a) {
    Send(s, BuildHistory(store_.History(a.userId, kHistoryLines)));
    if (a.masterAgent) Send(s, BuildServerCounters(CurrentCounters()));
}

}  // namespace server
