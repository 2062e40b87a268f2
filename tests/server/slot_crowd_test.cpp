// A crowd that takes every slot and never signs in, from many loopback addresses,
// each connection taken again the moment the server drops it; over TLS the crowd
// leaves its handshakes half done. Honest players from another address still get
// their turn: a token sign-in, and a code sign-in.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "wire/packets.h"
#include "server_fixture.h"

namespace servertest {
namespace {

namespace rx = net::rx;
namespace op = net::op;

// The server's slots, small so a crowd of a few dozen fills them.
constexpr int kMaxConnections = 40;
constexpr int kPerAddress = 4;
constexpr int kCrowdAddresses = 12;   // 48 connections wanted, more than every slot
constexpr int kTries = 20;
constexpr int kTurnMs = 10000;        // a wide bound: a refused newcomer is closed at once, never late
constexpr char kHonest[] = "127.0.0.100";
constexpr char kHonestByCode[] = "127.0.0.101";

std::string Loopback(int i) { return "127.0.0." + std::to_string(i); }

// A TCP connection from the source that sends nothing (over TLS: a handshake never begun); -1 on failure.
int Hold(std::uint16_t port, const std::string& from) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The crowd: every address's share, each connection taken again as soon as it is dropped.
class Crowd {
public:
    explicit Crowd(std::uint16_t port) : port_(port), thread_([this] { Run(); }) {}
    ~Crowd() {
        stop_ = true;
        thread_.join();
    }
    int Retaken() const { return retaken_; }
    int Held() const { return held_; }

private:
    void Run() {
        std::vector<pollfd> fds;
        std::vector<std::string> from;
        for (int a = 0; a < kCrowdAddresses; ++a)
            for (int k = 0; k < kPerAddress; ++k) {
                fds.push_back({Hold(port_, Loopback(2 + a)), POLLIN, 0});
                from.push_back(Loopback(2 + a));
            }
        while (!stop_) {
            poll(fds.data(), fds.size(), 5);
            int held = 0;
            for (std::size_t i = 0; i < fds.size(); ++i) {
                char byte = 0;
                const bool gone = fds[i].fd < 0 || ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) &&
                                                    recv(fds[i].fd, &byte, 1, MSG_DONTWAIT) <= 0);
                fds[i].revents = 0;
                if (gone) {
                    if (fds[i].fd >= 0) close(fds[i].fd);
                    fds[i].fd = Hold(port_, from[i]);
                    ++retaken_;
                }
                held += fds[i].fd >= 0;
            }
            held_ = held;
            // The crowd spares the machine's cores a little: a pause of 1 ms a round.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (pollfd& p : fds)
            if (p.fd >= 0) close(p.fd);
    }

    std::uint16_t port_;
    std::atomic<bool> stop_{false};
    std::atomic<int> retaken_{0};
    std::atomic<int> held_{0};
    std::thread thread_;
};

class SlotCrowd : public ServerTest {
protected:
    std::vector<std::string> ExtraArgs() const override {
        return {"--max-connections", std::to_string(kMaxConnections), "--max-connections-per-address",
                std::to_string(kPerAddress)};
    }
    void Prepare(loadtest::ServerProcess&) const override { CreateAccounts(kDbFile, {"09170000071"}); }
};

using SlotCrowdOnEachListener = OnEachListener<SlotCrowd>;

// Before, the crowd held every slot and each newcomer was closed as it was
// accepted: no honest sign-in got through while it lasted.
TEST_P(SlotCrowdOnEachListener, HonestPlayersElsewhereSignInWhileTheCrowdHoldsTheSlots) {
    const std::string token = "T0000000000000000000000000000000";   // the first account's (CreateAccounts)
    Crowd crowd(server.Port());
    // The crowd is in: its connections fill the slots before the honest player comes.
    const std::uint64_t until = loadtest::NowMs() + kWaitMs;
    while (crowd.Held() < kMaxConnections && loadtest::NowMs() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(crowd.Held(), kMaxConnections) << "the crowd never held every slot";

    int through = 0;
    std::uint64_t slowest = 0;
    for (int i = 0; i < kTries; ++i) {
        const std::uint64_t start = loadtest::NowMs();
        auto c = NewClient();
        if (!c->Connect(server.Port(), kTurnMs, kHonest)) continue;
        if (!c->Send(loadtest::TokenLogin(token))) continue;
        const std::optional<Frame> result = c->WaitFor(op::kSignal, rx::login_result::kSub, kTurnMs);
        if (!result) continue;
        ++through;
        slowest = std::max(slowest, loadtest::NowMs() - start);
    }
    std::printf("token sign-ins through the crowd: %d of %d, the slowest in %llu ms; the crowd retook %d\n",
                through, kTries, static_cast<unsigned long long>(slowest), crowd.Retaken());
    EXPECT_GE(through, kTries - 1) << "the crowd kept honest players out";
    EXPECT_GT(crowd.Retaken(), 0) << "the crowd was never dropped to make room";

    // A code sign-in from yet another address: number, code, token.
    const std::uint64_t start = loadtest::NowMs();
    Player byCode = SignIn("09170000072", "", kHonestByCode);
    std::printf("a code sign-in through the crowd took %llu ms\n",
                static_cast<unsigned long long>(loadtest::NowMs() - start));
    EXPECT_EQ(byCode.token.size(), 32u) << "a code sign-in was kept out";
}

INSTANTIATE_TEST_SUITE_P(Listeners, SlotCrowdOnEachListener, EachListener(), TransportParamName);

}  // namespace
}  // namespace servertest
