#include "run.h"

#include <event2/event.h>

#include <csignal>
#include <cstdio>

#include "account_store.h"
#include "game_host.h"
#include "listener.h"
#include "log.h"
#include "service.h"

namespace server {
namespace {

constexpr timeval kTickPeriod{0, 250 * 1000};   // table timers, code expiry, counters
constexpr std::uint32_t kMsPerSecond = 1000;

struct Loop {
    Service* service = nullptr;
    Listener* listener = nullptr;
};

void OnTick(evutil_socket_t, short, void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    loop->service->OnTick(Service::NowMs());
    loop->listener->FlushClosed();
    loop->listener->Sweep();
}

void OnStopSignal(evutil_socket_t sig, short, void* arg) {
    Log(kLogInfo, "signal %d: stopping", static_cast<int>(sig));
    event_base_loopexit(static_cast<event_base*>(arg), nullptr);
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

}  // namespace

int RunServer(const Options& options) {
    std::signal(SIGPIPE, SIG_IGN);
    AccountStore store;
    if (!store.Open(options.db)) return 1;
    for (const std::string& mobile : options.seedAgents) {
        const std::optional<Account> a = store.SeedMasterAgent(mobile);
        if (!a) {
            Log(kLogError, "cannot make %s a master agent", mobile.c_str());
            return 1;
        }
        Log(kLogInfo, "master agent %s has user ID %lld", mobile.c_str(), static_cast<long long>(a->userId));
    }

    event_base* base = event_base_new();
    if (!base) {
        Log(kLogError, "no event base");
        return 1;
    }
    int status = 0;
    {
        Limits limits;
        limits.idleMs = options.idleTimeoutMs;
        limits.maxOutput = options.maxOutputBytes;
        limits.maxFramesPerSecond = options.maxFramesPerSecond;
        Listener listener(base, limits);
        Service service(store, listener);
        listener.SetService(&service);
        GameHostOptions game;
        game.botWaitMs = options.botWaitMs;
        game.turnMs = options.turnSeconds * kMsPerSecond;
        ::game::ParseBotLevel(options.botLevel, game.botLevel);
        service.Tables().SetHostFactory(MakeGameHostFactory(game));
        OpenBotTables(service.Tables(), options.botTables, game);
        if (!listener.Listen(options.host, options.port)) {
            status = 1;
        } else {
            std::printf("korvane-server listening on %s:%u\n", options.host.c_str(), listener.Port());
            std::fflush(stdout);
            Loop loop{&service, &listener};
            event* tick = event_new(base, -1, EV_PERSIST, &OnTick, &loop);
            event* sigint = evsignal_new(base, SIGINT, &OnStopSignal, base);
            event* sigterm = evsignal_new(base, SIGTERM, &OnStopSignal, base);
            event_add(tick, &kTickPeriod);
            event_add(sigint, nullptr);
            event_add(sigterm, nullptr);
            event_base_dispatch(base);
            listener.CloseAll();
            listener.Sweep();
            event_free(tick);
            event_free(sigint);
            event_free(sigterm);
        }
    }
    event_base_free(base);
    store.Close();   // every change was committed when it was made; this checkpoints the log
    Log(kLogInfo, "stopped");
    return status;
}

}  // namespace server
