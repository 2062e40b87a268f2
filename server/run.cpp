#include "run.h"

#include <event2/event.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "account_store.h"
#include "game_host.h"
#include "listener.h"
#include "log.h"
#include "platform/paths.h"
#include "service.h"

namespace server {
namespace {

constexpr timeval kTickPeriod{0, 250 * 1000};   // table timers, code expiry, counters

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
void OpenBotTables(Lobby& lobby, int count) {
    const TableType* type = FindTableType(kPublicKeyOffset);
    if (!type) return;
    GameHostOptions botOnly;
    botOnly.botOnly = true;
    for (int i = 0; i < count; ++i) {
        Table& t = lobby.Open(*type, false);
        for (int seat = 0; seat < kSeats; ++seat) lobby.SeatBot(t, seat);
        t.host = std::make_unique<GameHost>(*type, botOnly);
    }
    if (count > 0) Log(kLogInfo, "%d tables of bots only are playing", count);
}

// The database: --db as given; the default name lives in the user's data folder
// when the server is installed (PREFIX/bin beside PREFIX/share/korvane), and in the
// working folder when it runs from a build tree, as always.
std::string DatabasePath(const Options& options) {
    if (options.db != kDefaultDb) return options.db;
    const platform::FileLocations where = platform::ResolveLocations(platform::ExecutablePath(), "", std::getenv);
    if (!where.installed || where.dataDir.empty()) return options.db;
    std::string error;
    if (!platform::EnsureDir(where.dataDir, error)) {
        Log(kLogError, "cannot create %s; using %s in the working folder", error.c_str(), options.db.c_str());
        return options.db;
    }
    return (std::filesystem::path(where.dataDir) / options.db).string();
}

}  // namespace

int RunServer(const Options& options) {
    std::signal(SIGPIPE, SIG_IGN);
    AccountStore store;
    const std::string db = DatabasePath(options);
    if (!store.Open(db)) return 1;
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
        service.Tables().SetHostFactory(MakeGameHostFactory(game));
        OpenBotTables(service.Tables(), options.botTables);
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
