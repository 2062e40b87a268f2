#include "run.h"

#include <event2/event.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "account_store.h"
#include "bot_workers.h"
#include "connections.h"
#include "game_host.h"
#include "listener.h"
#include "log.h"
#include "files/paths.h"
#include "service.h"
#include "store_queue.h"
#include "tls.h"

namespace server {
namespace {

constexpr std::uint32_t kMsPerSecond = 1000;
constexpr std::uint64_t kTickMs = 250;
constexpr timeval kTickPeriod{0, kTickMs * 1000};   // table timers, code expiry, counters
constexpr std::uint64_t kLoadReportMs = 10000;      // how often the load line is logged (level 4)
constexpr double kP99 = 0.99;
constexpr timeval kAtOnce{0, 0};

constexpr std::uint64_t kLastRepliesMs = 2000;   // at the end, for the connections' last notices

struct Loop {
    event_base* base = nullptr;
    Service* service = nullptr;
    Connections* clients = nullptr;
    std::uint64_t graceMs = 0;
    std::uint64_t lastTickMs = 0;
    std::uint64_t reportStartMs = 0;
    std::vector<std::uint64_t> lateness;   // how late each tick of the report period ran, ms
    std::vector<std::uint64_t> tickUs;     // how long each tick's work took, us
    std::vector<std::uint64_t> lagUs;      // how long a timer due at once waited for the loop, us
    event* probe = nullptr;                // that timer, set at the end of every tick
    std::uint64_t probeSetUs = 0;
    int stopSignals = 0;                   // SIGTERM / SIGINT so far
    std::uint64_t graceEndMs = 0;          // the first one's grace ends
};

std::uint64_t NowUs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

struct Spread {
    std::uint64_t p50 = 0, p99 = 0, max = 0;
};

Spread SpreadOf(std::vector<std::uint64_t>& v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    s.p50 = v[n / 2];
    s.p99 = v[std::min(n - 1, static_cast<std::size_t>(static_cast<double>(n) * kP99))];
    s.max = v[n - 1];
    return s;
}

double Ms(std::uint64_t us) { return static_cast<double>(us) / 1000.0; }

// The load line, at level 4 over each period: how late ticks start (median, 99th
// percentile, worst), how long a tick's work runs, and the loop's lag (how long a
// timer due at once waits for the loop to come round: what any event waits behind
// the work in hand), each as p50/p99/max.
void ReportLoad(Loop& loop, std::uint64_t now) {
    if (loop.lateness.empty()) return;
    const std::size_t n = loop.lateness.size();
    const Spread late = SpreadOf(loop.lateness);
    const Spread runs = SpreadOf(loop.tickUs);
    const Spread lag = SpreadOf(loop.lagUs);
    Log(kLogInfo,
        "load: %zu ticks, late by median %llu ms, p99 %llu ms, worst %llu ms; tick runs %.2f/%.2f/%.2f ms, "
        "loop lag %.2f/%.2f/%.2f ms (p50/p99/max); %zu connections, %zu tables, %zu table timers",
        n, static_cast<unsigned long long>(late.p50), static_cast<unsigned long long>(late.p99),
        static_cast<unsigned long long>(late.max), Ms(runs.p50), Ms(runs.p99), Ms(runs.max), Ms(lag.p50),
        Ms(lag.p99), Ms(lag.max), loop.clients->Count(), loop.service->Tables().Tables().size(),
        loop.service->Tables().TimersSet());
    loop.lateness.clear();
    loop.tickUs.clear();
    loop.lagUs.clear();
    loop.reportStartMs = now;
}

void OnProbe(evutil_socket_t, short, void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    const std::uint64_t now = NowUs();
    loop->lagUs.push_back(now > loop->probeSetUs ? now - loop->probeSetUs : 0);
}

// Stops the loop once no round is in play, or when the grace is over (voiding the
// rounds still in play).
void CheckShutdown(Loop& loop, std::uint64_t now) {
    if (loop.stopSignals == 0) return;
    if (loop.service->RoundsInPlay() && now < loop.graceEndMs) return;
    if (loop.service->RoundsInPlay()) {
        Log(kLogEvent, "the shutdown's grace is over: the rounds still in play are void");
        loop.service->VoidRounds();
    }
    event_base_loopexit(loop.base, nullptr);
}

void OnTick(evutil_socket_t, short, void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    const std::uint64_t now = Service::NowMs();
    if (loop->lastTickMs != 0) {
        const std::uint64_t gap = now - loop->lastTickMs;
        loop->lateness.push_back(gap > kTickMs ? gap - kTickMs : 0);
    }
    loop->lastTickMs = now;
    if (loop->reportStartMs == 0) loop->reportStartMs = now;
    if (now - loop->reportStartMs >= kLoadReportMs) ReportLoad(*loop, now);
    const std::uint64_t startUs = NowUs();
    loop->service->OnTick(now);
    loop->clients->FlushClosed();
    loop->clients->Reap(now);
    loop->clients->Sweep();
    CheckShutdown(*loop, now);
    loop->probeSetUs = NowUs();
    loop->tickUs.push_back(loop->probeSetUs - startUs);
    if (loop->probe && !event_pending(loop->probe, EV_TIMEOUT, nullptr)) event_add(loop->probe, &kAtOnce);
}

// The first SIGTERM (or SIGINT) stops new rounds and lets the rounds in play end
// within the grace; a second one voids them and stops at once.
void OnStopSignal(evutil_socket_t sig, short, void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    const std::uint64_t now = Service::NowMs();
    if (++loop->stopSignals == 1) {
        loop->graceEndMs = now + loop->graceMs;
        Log(kLogEvent, "signal %d: stopping; rounds in play may finish within %llu ms (a second signal stops at once)",
            static_cast<int>(sig), static_cast<unsigned long long>(loop->graceMs));
        loop->service->BeginShutdown(loop->graceMs);
        CheckShutdown(*loop, now);
        return;
    }
    Log(kLogEvent, "signal %d again: stopping now; the rounds in play are void", static_cast<int>(sig));
    loop->service->VoidRounds();
    event_base_loopexit(loop->base, nullptr);
}

// The cap on clients: the option, or a default well below the descriptor limit.
std::size_t ConnectionCap(const Options& options) {
    rlimit limit{};
    const long descriptors = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                                 ? static_cast<long>(limit.rlim_cur)
                                 : static_cast<long>(kDefaultMaxConnections) * 4;
    const std::size_t cap = options.maxConnections != 0 ? options.maxConnections : DefaultMaxConnections(descriptors);
    if (static_cast<long>(cap) + kReservedDescriptors > descriptors) {
        Log(kLogWarn, "--max-connections %zu is above what the descriptor limit %ld leaves for clients", cap,
            descriptors);
    }
    Log(kLogInfo, "at most %zu connections (descriptor limit %ld)", cap, descriptors);
    return cap;
}

// Tables of bots only: public tables of the first public type, full from the start,
// so no player is ever seated at them.
void OpenBotTables(Lobby& lobby, int count, const GameHostOptions& game) {
    const TableType* type = FindTableType(kPublicKeyOffset);
    if (!type) return;
    GameHostOptions botOnly = game;
    botOnly.botOnly = true;
    for (int i = 0; i < count; ++i) {
        Table& t = lobby.Open(*type, false);
        for (int seat = 0; seat < kSeats; ++seat) lobby.SeatBot(t, seat);
        t.host = std::make_unique<GameHost>(*type, botOnly);
    }
    if (count > 0) Log(kLogInfo, "%d tables of bots only are playing", count);
}

// The server's TLS identity for --tls / --listen-tls: given, or made beside the
// database. Its fingerprint goes to the console at every start, for whoever runs the
// server to read out. False when it cannot be had (logged).
bool OpenTls(const Options& options, const std::string& db, Tls& tls) {
    std::string error;
    if (!tls.Open(TlsFiles{options.tlsCert, options.tlsKey}, db, error)) {
        Log(kLogError, "TLS: %s", error.c_str());
        return false;
    }
    if (tls.MadeNow()) {
        Log(kLogEvent, "made a TLS key and a self-signed certificate: %s, %s (owner-only; keep them)",
            tls.Files().key.c_str(), tls.Files().cert.c_str());
    }
    std::printf("korvane-server TLS certificate SHA-256 fingerprint: %s\n",
                wire::FormatFingerprint(tls.Fingerprint()).c_str());
    std::fflush(stdout);
    return true;
}

// One listener at host:port; its line on the console names the port it got.
bool StartListener(Listener& listener, const std::string& host, std::uint16_t port, bool tls) {
    if (!listener.Listen(host, port)) return false;
    const bool v6 = host.find(':') != std::string::npos;
    std::printf("korvane-server listening on %s%s%s:%u%s\n", v6 ? "[" : "", host.c_str(), v6 ? "]" : "", listener.Port(),
                tls ? " with TLS" : "");
    std::fflush(stdout);
    return true;
}

// The end: the last replies (the void notices) get a short while to leave, then
// every connection goes.
void FinishConnections(event_base* base, Connections& clients) {
    clients.CloseAllGently();
    const std::uint64_t end = Service::NowMs() + kLastRepliesMs;
    while (clients.Count() > 0 && Service::NowMs() < end) {
        event_base_loop(base, EVLOOP_ONCE | EVLOOP_NONBLOCK);
        clients.FlushClosed();
        clients.Reap(Service::NowMs());
        if (clients.Count() > 0) usleep(10000);
    }
    clients.CloseAll();
    clients.Sweep();
}

// A plain listener off loopback: whoever sees the network between the players and the
// server reads their one-time codes and session tokens. Said on the console and in the log.
void WarnOfClearText(const Options& options) {
    if (options.tls || IsLoopback(options.host)) return;
    const std::string text = "--listen " + options.host +
                             " is not a loopback address and has no TLS: one-time codes and session tokens travel "
                             "in clear; use --tls or --listen-tls for players beyond this machine";
    std::printf("korvane-server: warning: %s\n", text.c_str());
    std::fflush(stdout);
    LogWarning("warning: %s", text.c_str());
}

}  // namespace

// The database: --db as given; the default name lives in the user's data folder
// when the server is installed (PREFIX/bin beside PREFIX/share/korvane), and in the
// working folder when it runs from a build tree, as always.
std::string DatabasePath(const std::string& db) {
    if (db != kDefaultDb) return db;
    const files::FileLocations where = files::ResolveLocations(files::ExecutablePath(), "", std::getenv);
    if (!where.installed || where.dataDir.empty()) return db;
    std::string error;
    if (!files::EnsureDir(where.dataDir, error)) {
        Log(kLogError, "cannot create %s; using %s in the working folder", error.c_str(), db.c_str());
        return db;
    }
    return (std::filesystem::path(where.dataDir) / db).string();
}

int RunServer(const Options& options) {
    std::signal(SIGPIPE, SIG_IGN);
    // The loop's own connection: it creates or migrates the file, seeds the agents,
    // then only reads (store_queue.h).
    AccountStore store;
    const std::string db = DatabasePath(options.db);
    if (!store.Open(db)) return 1;
    for (const std::string& mobile : options.seedAgents) {
        const std::optional<Account> a = store.SeedMasterAgent(mobile);
        if (!a) {
            Log(kLogError, "cannot make %s a master agent", mobile.c_str());
            return 1;
        }
        Log(kLogInfo, "master agent %s has user ID %lld", mobile.c_str(), static_cast<long long>(a->userId));
    }

    // epoll's changes are gathered for each turn of the loop: a connection's write
    // interest switched on by a reply and off again once it is written costs one
    // epoll_ctl at most, not one each way.
    event_config* config = event_config_new();
    if (config) event_config_set_flag(config, EVENT_BASE_FLAG_EPOLL_USE_CHANGELIST);
    event_base* base = config ? event_base_new_with_config(config) : nullptr;
    if (config) event_config_free(config);
    if (!base) base = event_base_new();
    if (!base) {
        Log(kLogError, "no event base");
        return 1;
    }
    int status = 0;
    {
        StoreWorker writer(base, db);
        if (!writer.Start()) {
            event_base_free(base);
            return 1;
        }
        store.ServeReadsOnly();
        Limits limits;
        limits.idleMs = options.idleTimeoutMs;
        limits.signInMs = options.signInTimeoutMs;
        limits.maxOutput = options.maxOutputBytes;
        limits.maxFramesPerSecond = options.maxFramesPerSecond;
        limits.closeMs = options.closeTimeoutMs;
        limits.maxConnections = ConnectionCap(options);
        limits.maxPerAddress = options.maxConnectionsPerAddress != 0 ? options.maxConnectionsPerAddress
                                                                     : DefaultMaxPerAddress(limits.maxConnections);
        limits.maxSigningIn = std::min(limits.maxConnections, options.maxSigningIn != 0
                                                                  ? options.maxSigningIn
                                                                  : DefaultMaxSigningIn(limits.maxConnections));
        Log(kLogInfo, "at most %zu connections from one address, %zu still signing in", limits.maxPerAddress,
            limits.maxSigningIn);
        Connections clients(base, limits);
        Tls tls;
        if (UsesTls(options) && !OpenTls(options, db, tls)) status = 1;
        Listener listener(base, clients, options.tls ? &tls : nullptr);
        Listener tlsListener(base, clients, &tls);
        ServiceOptions serviceOptions;
        serviceOptions.showCodes = options.showCodes;
        serviceOptions.lockoutMs = options.lockoutMs;
        serviceOptions.rateWindowMs = options.rateWindowMs;
        serviceOptions.wrongCodesPerHour = options.wrongCodesPerHour;
        serviceOptions.newAccountsPerWindow = options.newAccountsPerWindow;
        serviceOptions.tokenIdleMs = options.tokenIdleMs;
        Service service(store, clients, serviceOptions, &writer);
        clients.SetService(&service);
        // The bots decide on threads of their own; the loop only applies their plays.
        BotWorkers botWorkers(base, static_cast<unsigned>(options.botThreads));
        if (botWorkers.Start()) {
            service.SetBotWorkers(&botWorkers);
            Log(kLogInfo, "bots decide on %u worker thread%s", botWorkers.Threads(),
                botWorkers.Threads() == 1 ? "" : "s");
        } else {
            Log(kLogWarn, "bots decide on the event loop");
        }
        service.LoadStoredState();
        GameHostOptions game;
        game.botWaitMs = options.botWaitMs;
        game.turnMs = options.turnSeconds * kMsPerSecond;
        ::game::ParseBotLevel(options.botLevel, game.botLevel);
        service.Tables().SetHostFactory(MakeGameHostFactory(game));
        OpenBotTables(service.Tables(), options.botTables, game);
        // Before the listener opens: a server that cannot bind the address still says so.
        if (status == 0) WarnOfClearText(options);
        if (status != 0 || !StartListener(listener, options.host, options.port, options.tls) ||
            (!options.tlsHost.empty() && !StartListener(tlsListener, options.tlsHost, options.tlsPort, true))) {
            status = 1;
        } else {
            if (options.showCodes) Log(kLogWarn, "--show-codes: every one-time code is shown to the client that asks");
            Loop loop;
            loop.base = base;
            loop.service = &service;
            loop.clients = &clients;
            loop.graceMs = options.shutdownGraceMs;
            event* tick = event_new(base, -1, EV_PERSIST, &OnTick, &loop);
            loop.probe = event_new(base, -1, 0, &OnProbe, &loop);
            event* sigint = evsignal_new(base, SIGINT, &OnStopSignal, &loop);
            event* sigterm = evsignal_new(base, SIGTERM, &OnStopSignal, &loop);
            event_add(tick, &kTickPeriod);
            event_add(sigint, nullptr);
            event_add(sigterm, nullptr);
            event_base_dispatch(base);
            // No round is played from here on: the workers stop, their answers are dropped.
            service.SetBotWorkers(nullptr);
            botWorkers.Stop();
            ReportLoad(loop, Service::NowMs());
            listener.Stop();
            tlsListener.Stop();
            event_free(tick);
            event_free(loop.probe);
            loop.probe = nullptr;
            // Every write asked for (the void rounds' records among them) reaches the file.
            writer.Drain();
            FinishConnections(base, clients);
            event_free(sigint);
            event_free(sigterm);
        }
        writer.Drain();
    }
    event_base_free(base);
    store.Close();   // every change was committed when it was made; this checkpoints the log
    Log(kLogInfo, "stopped");
    return status;
}

}  // namespace server
