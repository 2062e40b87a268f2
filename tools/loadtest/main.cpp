// korvane-loadtest: many clients sign in to a real practice server at once.
//
// Starts the server binary on a free loopback port with a fresh database, connects
// N clients, has every one sign in with its own mobile number and one-time code,
// then restarts the server and checks that every token still signs its account in.
// Prints sign-ins per second and the p50 / p99 latency of the server's replies.
// With --port it signs in to a server already running there (started with
// --show-codes) and stops after the sign-ins: one wave of honest clients for a
// capacity run (docs/capacity.md). Each client connects from a loopback address of
// its own (127.1.0.1, 127.1.0.2, ...), as players each on their own machine: the
// server's limits per address are not what is measured. With --tls the clients
// speak TLS 1.3 (the server it starts gets --tls): the handshakes are inside the
// measured time, as each connect is. With --sit every client, once signed in, sets
// a nickname and sits down, the even ones at a public table, the odd ones at a
// private table of their own (a friend code drawn): the join's reply time is
// printed apart. Loopback only; every wait is bounded by --timeout-ms.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "wire/packets.h"
#include "proto_client.h"

namespace {

namespace rx = net::rx;
namespace op = net::op;

struct Settings {
    std::string server;
    std::string db = "loadtest.db";
    int clients = 200;
    int timeoutMs = 60000;
    int port = 0;             // a running server's port: no start, no restart
    int firstMobile = 0;      // the numbers are 0917 and seven digits from here
    bool tls = false;         // the clients (and the server it starts) speak TLS
    bool sit = false;         // signed in, each client sits down at a table
};

enum class Step { WaitCode, WaitToken, WaitNickname, WaitTable, WaitProfile, Done, Failed };

struct Client {
    loadtest::ProtoClient conn;
    std::string mobile;
    std::string token;
    Step step = Step::WaitCode;
    std::uint64_t sentMs = 0;
};

// The server of the load test: codes in the notice, and new accounts without limit.
const std::vector<std::string> kServerArgs = {"--show-codes", "--new-accounts-per-window", "1000000"};

// The loopback address client i connects from.
std::string SourceOf(int i) {
    return "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
}

bool Parse(int argc, char** argv, Settings& s) {
    for (int i = 1; i < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--tls" || a == "--sit") {
            (a == "--tls" ? s.tls : s.sit) = true;
            --i;   // a flag: no value follows
            continue;
        }
        if (i + 1 >= argc) return false;
        if (a == "--server") s.server = argv[i + 1];
        else if (a == "--db") s.db = argv[i + 1];
        else if (a == "--clients") s.clients = std::atoi(argv[i + 1]);
        else if (a == "--timeout-ms") s.timeoutMs = std::atoi(argv[i + 1]);
        else if (a == "--port") s.port = std::atoi(argv[i + 1]);
        else if (a == "--first-mobile") s.firstMobile = std::atoi(argv[i + 1]);
        else return false;
    }
    return (!s.server.empty() || s.port > 0) && s.clients > 0 && s.clients <= 1000 && s.timeoutMs > 0;
}

double Percentile(std::vector<std::uint64_t> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
    return static_cast<double>(v[i]);
}

// Runs every client's state machine until all are done or failed, or time is up.
template <typename OnFrame>
void RunAll(std::vector<std::unique_ptr<Client>>& clients, std::uint64_t deadline, OnFrame onFrame) {
    std::vector<pollfd> fds(clients.size());
    for (;;) {
        std::size_t open = 0;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            const bool active = clients[i]->step != Step::Done && clients[i]->step != Step::Failed;
            fds[i] = pollfd{active ? clients[i]->conn.Fd() : -1, POLLIN, 0};
            open += active;
        }
        const std::uint64_t now = loadtest::NowMs();
        if (open == 0 || now >= deadline) return;
        poll(fds.data(), fds.size(), static_cast<int>(std::min<std::uint64_t>(deadline - now, 100)));
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Client& c = *clients[i];
            const bool alive = c.conn.Pump();
            while (c.conn.HasFrame() && c.step != Step::Done && c.step != Step::Failed) onFrame(c, c.conn.PopFrame());
            if (!alive && c.step != Step::Done) c.step = Step::Failed;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    if (!Parse(argc, argv, s)) {
        std::fprintf(stderr,
                     "usage: korvane-loadtest (--server BINARY | --port PORT) [--clients N] [--db FILE] [--timeout-ms T]"
                     " [--first-mobile N] [--tls] [--sit]\n");
        return 2;
    }
    loadtest::ServerProcess server;
    const bool running = s.port > 0;
    std::vector<std::string> serverArgs = kServerArgs;
    if (s.tls) serverArgs.push_back("--tls");
    if (!running) unlink(s.db.c_str());
    if (!running && !server.Start(s.server, s.db, serverArgs)) {
        std::fprintf(stderr, "loadtest: the server did not start\n");
        return 1;
    }
    const std::uint64_t deadline = loadtest::NowMs() + static_cast<std::uint64_t>(s.timeoutMs);

    // ---- Phase 1: everyone signs in at once ---------------------------------------------------
    // The connects (and handshakes) are timed too: they are part of every sign-in.
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<std::uint64_t> connects;
    const std::uint64_t start = loadtest::NowMs();
    for (int i = 0; i < s.clients; ++i) {
        auto c = std::make_unique<Client>();
        char mobile[16];
        std::snprintf(mobile, sizeof mobile, "0917%07d", s.firstMobile + i);
        c->mobile = mobile;
        c->conn.tls = s.tls;
        const std::uint64_t before = loadtest::NowMs();
        if (!c->conn.Connect(running ? static_cast<std::uint16_t>(s.port) : server.Port(), 2000, SourceOf(i)))
            c->step = Step::Failed;
        else
            connects.push_back(loadtest::NowMs() - before);
        clients.push_back(std::move(c));
    }
    std::vector<std::uint64_t> latencies;
    std::vector<std::uint64_t> joins;   // --sit: table request to the table's set-up
    for (auto& c : clients) {
        if (c->step == Step::Failed) continue;
        c->sentMs = loadtest::NowMs();
        if (!c->conn.Send(loadtest::MobileSignIn(c->mobile))) c->step = Step::Failed;
    }
    RunAll(clients, deadline, [&](Client& c, const loadtest::Frame& f) {
        if (c.step == Step::WaitCode) {
            const std::optional<std::int32_t> code = loadtest::CodeInNotice(loadtest::NoticeText(f));
            if (!code) return;
            const std::uint64_t now = loadtest::NowMs();
            latencies.push_back(now - c.sentMs);
            c.sentMs = now;
            c.step = c.conn.Send(loadtest::OneTimeCode(*code)) ? Step::WaitToken : Step::Failed;
        } else if (c.step == Step::WaitToken && loadtest::IsPacket(f, op::kSignal, rx::token_assignment::kSub)) {
            latencies.push_back(loadtest::NowMs() - c.sentMs);
            c.token = loadtest::TokenOf(f);
            c.step = c.token.size() == 32 ? Step::Done : Step::Failed;
            if (c.step == Step::Done && s.sit) {
                c.step = c.conn.Send(loadtest::SetNickname("p" + c.mobile.substr(c.mobile.size() - 7)))
                             ? Step::WaitNickname
                             : Step::Failed;
            }
        } else if (c.step == Step::WaitNickname && loadtest::IsPacket(f, op::kLobby, rx::go_home::kSub)) {
            // Even numbers ask for a public table, odd ones make a private one.
            const bool own = (c.mobile.back() - '0') % 2 == 1;
            c.sentMs = loadtest::NowMs();
            c.step = c.conn.Send(own ? loadtest::TableRequest(1, 0, 1, 0) : loadtest::TableRequest(0, 0, 0, 0))
                         ? Step::WaitTable
                         : Step::Failed;
        } else if (c.step == Step::WaitTable && loadtest::IsPacket(f, op::kSignal, rx::table_set_up::kSub)) {
            joins.push_back(loadtest::NowMs() - c.sentMs);
            c.step = Step::Done;
        }
    });
    const std::uint64_t elapsed = std::max<std::uint64_t>(1, loadtest::NowMs() - start);
    int signedIn = 0;
    for (auto& c : clients) signedIn += c->step == Step::Done;
    std::printf("phase 1: %d of %d clients signed in in %llu ms: %.0f sign-ins per second\n", signedIn, s.clients,
                static_cast<unsigned long long>(elapsed), signedIn * 1000.0 / static_cast<double>(elapsed));
    std::printf("reply latency: p50 %.0f ms, p99 %.0f ms, max %.0f ms (%zu replies)\n", Percentile(latencies, 0.50),
                Percentile(latencies, 0.99), Percentile(latencies, 1.0), latencies.size());
    std::printf("connect%s: p50 %.0f ms, p99 %.0f ms (%zu)\n", s.tls ? " and TLS handshake" : "",
                Percentile(connects, 0.50), Percentile(connects, 0.99), connects.size());
    if (s.sit) {
        std::printf("sat down: %zu of %d, join reply p50 %.0f ms, p99 %.0f ms, max %.0f ms\n", joins.size(), signedIn,
                    Percentile(joins, 0.50), Percentile(joins, 0.99), Percentile(joins, 1.0));
    }
    for (auto& c : clients) c->conn.Close();
    if (running) return signedIn == s.clients ? 0 : 1;
    const int stopStatus = server.Stop();
    std::printf("server stopped with status %d\n", stopStatus);

    // ---- Phase 2: after a restart every token still signs in -----------------------------------
    if (!server.Start(s.server, s.db, serverArgs)) {
        std::fprintf(stderr, "loadtest: the server did not restart\n");
        return 1;
    }
    for (std::size_t i = 0; i < clients.size(); ++i) {
        Client& c = *clients[i];
        if (c.step != Step::Done) continue;
        c.step = c.conn.Connect(server.Port(), 2000, SourceOf(static_cast<int>(i))) &&
                         c.conn.Send(loadtest::TokenLogin(c.token))
                     ? Step::WaitProfile
                     : Step::Failed;
    }
    RunAll(clients, deadline, [&](Client& c, const loadtest::Frame& f) {
        if (loadtest::IsPacket(f, op::kSignal, rx::token_assignment::kSub)) {
            c.step = Step::Failed;   // a cleared token: the account was lost
        } else if (loadtest::IsPacket(f, op::kSignal, rx::account_profile::kSub)) {
            const std::string mobile =
                loadtest::TextAt(f, rx::account_profile::kMobile, rx::account_profile::kMobileWidth);
            c.step = mobile == c.mobile ? Step::Done : Step::Failed;
        }
    });
    int again = 0;
    for (auto& c : clients) again += c->step == Step::Done;
    std::printf("phase 2: %d of %d tokens signed in after the restart\n", again, s.clients);
    for (auto& c : clients) c->conn.Close();
    const int finalStatus = server.Stop();
    const bool ok = signedIn == s.clients && again == s.clients && stopStatus == 0 && finalStatus == 0;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
