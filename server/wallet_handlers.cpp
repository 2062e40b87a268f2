// The wallet: cash-out to an e-wallet (recorded, never paid out), an agent's
// cash-in for a player, a master agent's agent eCoins for another account, and the
// merchant panel's history and counters. Every transfer is one transaction of the
// account store, which keeps the sum of all balances.
#include <cctype>
#include <cstdio>
#include <memory>

#include "log.h"
#include "wire/packets.h"
#include "service.h"
#include "wire/frame.h"

namespace server {
namespace {

namespace tx = net::tx;
namespace rx = net::rx;

bool EwalletOk(const std::string& s) {
    // Accepts only a length from kMobileMin to kMobileMax inclusive, made of digits alone: no plus
    // sign, space or dash.
    if (s.size() < kMobileMin || s.size() > kMobileMax) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Both values arrive as long long for the %lld formats below; a longer result is cut to
// kMaxNoticeText - 1 characters.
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
    // A missing or unreadable field rejects the frame (false); every later refusal is sent as a
    // reply and still returns true.
    if (!f.Has(kMobile, kMobileWidth) || !f.Text(kMobile, kMobileWidth, ewallet) || !f.I32(kAmount, amount)) {
        return false;
    }
    using namespace rx::cash_out_reply;
    const std::int32_t minimum = static_cast<std::int32_t>(kCashOutMinimum);
    const std::optional<Account> a = SignedInAccount(s);
    // With no account signed in, the reply shows a balance of 0.
    if (!a) {
        Send(s, BuildCashOutReply(kFailed, amount, 0.0f, minimum));
        return true;
    }
    // Refused while the player sits at a table, whose settlement counts on this balance.
    if (IsPlaying(a->userId)) {
        Send(s, BuildCashOutReply(kRefusedPlaying, amount, static_cast<float>(a->eCoins), minimum));
        return true;
    }
    if (amount < kCashOutMinimum) {
        Send(s, BuildCashOutReply(kBelowMinimum, amount, static_cast<float>(a->eCoins), minimum));
        return true;
    }
    if (!EwalletOk(ewallet)) {
        Send(s, BuildCashOutReply(kFailed, amount, static_cast<float>(a->eCoins), minimum));
        return true;
    }
    // Refused from a read, without a write: a balance too low.
    if (a->eCoins < amount) {
        Send(s, BuildCashOutReply(kFailed, amount, static_cast<float>(a->eCoins), minimum));
        return true;
    }
    // before is the balance shown if the account cannot be read back after the write.
    const std::int64_t user = a->userId;
    const std::int64_t before = a->eCoins;
    // Shared by the two halves: work sets it on the worker thread, and done reads it on the loop.
    // It stays Failed if work never runs to the assignment.
    auto t = std::make_shared<Transfer>(Transfer::Failed);
    const std::int64_t atMs = static_cast<std::int64_t>(NowMs());
    Write(
        s, [user, amount, ewallet, atMs, t](AccountStore& st) { *t = st.CashOut(user, amount, ewallet, atMs); },
        [this, user, amount, before, minimum, t](Session& session) {
            // Read again on the loop after the write has run, so the reply carries the new
            // balance.
            const std::optional<Account> after = store_.ById(user);
            const float balance = static_cast<float>(after ? after->eCoins : before);
            Send(session, BuildCashOutReply(*t == Transfer::Done ? kDone : kFailed, amount, balance, minimum));
            // Only Failed adds the busy notice; any other refusal from CashOut gets only the
            // reply's kFailed.
            if (*t == Transfer::Failed) Notice(session, "The server is busy. Try again.");
            if (*t != Transfer::Done) return;
            LogFrom(session.source, kLogEvent, "user %lld cashed out %d (from %s)", static_cast<long long>(user),
                    amount, session.source.c_str());
            if (after) SendProfile(session, *after);
        });
    return true;
}

// The two agent transfers: an agent's cash-in for a player, a master agent's agent
// eCoins for another account. One body; what differs is named here.
struct Service::AgentTransfer {
    // The AccountStore method that moves the amount from one account to another, called through
    // the store the worker hands to work.
    Transfer (AccountStore::*move)(std::int64_t from, std::int64_t to, std::int64_t amount);
    std::uint8_t replyTarget;      // F4/01's target kind
    const char* logFormat;         // sender, amount, receiver
    const char* noticeFormat;      // to the receiver: sender, amount
    bool receiverIsAgent;          // the receiver's merchant panel and the sender's profile change too
};

namespace {

// The receiver is a player, so the sender gets only merchant data afterwards, not a new profile.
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
    // Refused before any write: nobody signed in, an amount of zero or less, or a transfer to
    // one's own id.
    if (!sender || amount <= 0 || target == sender->userId) {
        Send(s, BuildAddECoinsReply(kFailed, kind.replyTarget, amount,
                                    static_cast<float>(sender ? sender->agentECoins : 0),
                                    static_cast<std::uint32_t>(target)));
        return;
    }
    const std::int64_t from = sender->userId;
    auto t = std::make_shared<Transfer>(Transfer::Failed);
    Write(
        s, [from, target, amount, t, move = kind.move](AccountStore& st) { *t = (st.*move)(from, target, amount); },
        [this, from, target, amount, t, &kind](Session& session) {
            const std::optional<Account> after = store_.ById(from);
            // Shows 0 when the sender's account cannot be read back.
            const float agentBalance = static_cast<float>(after ? after->agentECoins : 0);
            Send(session, BuildAddECoinsReply(*t == Transfer::Done ? kDone : kFailed, kind.replyTarget, amount,
                                              agentBalance, static_cast<std::uint32_t>(target)));
            if (*t == Transfer::Failed) Notice(session, "The server is busy. Try again.");
            if (*t != Transfer::Done) return;
            LogFrom(session.source, kLogEvent, kind.logFormat, static_cast<long long>(from), amount, target);
            // The reply leaves the sender's own balance as it was on screen: the profile brings the new one.
            if (after) {
                if (kind.receiverIsAgent) SendProfile(session, *after);
                SendMerchantData(session, *after);
            }
            // The receiver hears of it only while signed in; the notice goes even if their account
            // cannot be read.
            if (Session* other = SessionOf(target)) {
                if (const std::optional<Account> a = store_.ById(target)) {
                    SendProfile(*other, *a);
                    if (kind.receiverIsAgent) SendMerchantData(*other, *a);
                }
                // For example, sender 12 sending 500 as a cash-in gives "Agent 12 added 500 eCoins
                // to your balance."
                Notice(*other, Format(kind.noticeFormat, from, amount));
            }
        });
}

void Service::SendMerchantData(const Session& s, const Account& a) {
    Send(s, BuildHistory(store_.History(a.userId, kHistoryLines)));
    // Only a master agent also gets the server's counters.
    if (a.masterAgent) Send(s, BuildServerCounters(CurrentCounters()));
}

}  // namespace server
