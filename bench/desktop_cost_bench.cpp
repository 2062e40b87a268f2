// What the real client costs on a real X server, as a player runs it: each run in an
// X server of its own (Xvfb) with a window manager (openbox), process CPU time read from
// /proc over a fixed wall time (all of the process's threads, a renderer's too), and the
// resident size at the end. Side by side in the same run: PokerTH (Debian's unrelated
// card-room client, package pokerth) on its start window, when it is installed.
//
// For each renderer (the default one; SDL_RENDER_DRIVER=opengl, Mesa's OpenGL, which
// under Xvfb is its software rasteriser and which the client no longer picks by itself
// there; and SDL_RENDER_DRIVER=software) and each window (1280 x 760 on a 1280 x 800
// screen, and the window the client fits to a 1024 x 768 screen):
//   connecting   the client against a loopback port that refuses connections
//   home         signed in to the practice server (typed with xdotool), nothing touched
//   click        the settings gear and the panel's Close clicked in turn with XTest, each
//                on a resting client: the time from the button's release to the first
//                change of the window's pixels on the X server, median and 99th percentile
//   dealt        the first seconds at a new table, while the cards are dealt: frames shown
//   table        the table while the bots play (turn bars running, cards now and then flying)
//
// KORVANE_BENCH_SECONDS (20) is the measured time of each line, KORVANE_BENCH_SETTLE (8)
// the wait before it. KORVANE_BENCH_BEFORE=/path/to/korvane runs an earlier build of the
// client through the same lines first, so one run shows before and after.
// KORVANE_BENCH_ONLY="software fitted" (any of default, opengl, software, full, fitted)
// keeps only the renderers and windows it names.
//
// Run it from the build folder (it starts build/korvane and build/server/korvane-server
// with build/res):  cd build && ./bench/bench_desktop_cost
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "real_client.h"
#include "tests/support/process_cpu.h"

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr int kDefaultSeconds = 20;
constexpr int kDefaultSettle = 8;
constexpr int kSignInNoticeSeconds = 11;   // the sign-in notices live ten seconds
constexpr int kDealSeconds = 4;            // the deal's flying cards
constexpr int kClicks = 40;                // clicks of the latency line
constexpr int kClickGapMs = 1200;          // long enough for the client to rest between clicks
constexpr int kPressMs = 60;               // a player's click: press, then release
constexpr const char* kPokerth = "/usr/games/pokerth";

// The settings gear of the home screen and the Close button of its panel, and a point
// of the panel away from its texts (canvas pixels; client/shell/settings_panel.cpp).
constexpr int kGearX = 40, kGearY = 40;
constexpr int kCloseX = 640, kCloseY = 530;
constexpr int kPanelX = 400, kPanelY = 215;
// "Create Game" on the home screen, then the picker's first slot.
constexpr int kCreateX = 691, kCreateY = 380;
constexpr int kSlotX = 640, kSlotY = 380;

int EnvInt(const char* name, int fallback) {
    const char* env = std::getenv(name);
    const int v = env ? std::atoi(env) : 0;
    return v > 0 ? v : fallback;
}

double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double v = 0.0;
    in >> v;
    return v;
}

double ResidentMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0.0;
}

// ---- processes ----------------------------------------------------------------------------

struct Spawned {
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> env;   // set in the child
    std::vector<std::string> unset;                         // removed in the child
    fs::path dir = ".";
    fs::path out = "/dev/null";
    fs::path err = "/dev/null";
    int keepFd = -1;                                        // left open in the child
};

pid_t Spawn(const Spawned& s) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(s.dir.c_str()) != 0) _exit(127);
    for (const auto& [k, v] : s.env) setenv(k.c_str(), v.c_str(), 1);
    for (const std::string& k : s.unset) unsetenv(k.c_str());
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(s.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(s.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (int fd = 3; fd < 256; ++fd) {
        if (fd != s.keepFd) close(fd);
    }
    std::vector<char*> argv;
    for (const std::string& a : s.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Stops a child (see benchsupport::StopChild) and forgets it.
void Stop(pid_t& pid) {
    benchsupport::StopChild(pid);
    pid = -1;
}

int RunAndWait(const Spawned& s) {
    pid_t pid = Spawn(s);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Polls path (bounded) until it holds needle.
bool WaitFor(const fs::path& path, const std::string& needle, int seconds) {
    const auto end = SteadyClock::now() + std::chrono::seconds(seconds);
    while (SteadyClock::now() < end) {
        if (ReadFile(path).find(needle) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// ---- the X server -------------------------------------------------------------------------

struct Screen {
    pid_t xvfb = -1;
    pid_t wm = -1;
    std::string display;       // ":N"
    ::Display* x = nullptr;    // our own connection, for XTest and pixel reads
};

// An X server on the first display number from kFirstDisplay that has no lock file and
// takes connections, and a window manager on it.
constexpr int kFirstDisplay = 140;
constexpr int kDisplays = 60;

bool StartScreen(int w, int h, Screen& s, std::string& error) {
    for (int n = kFirstDisplay; n < kFirstDisplay + kDisplays && s.x == nullptr; ++n) {
        if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
        s.display = ":" + std::to_string(n);
        Spawned xvfb;
        xvfb.argv = {"Xvfb", s.display, "-screen", "0", std::to_string(w) + "x" + std::to_string(h) + "x24",
                     "-nolisten", "tcp"};
        s.xvfb = Spawn(xvfb);
        for (int i = 0; i < 100 && s.x == nullptr; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            int status = 0;
            if (waitpid(s.xvfb, &status, WNOHANG) == s.xvfb) {
                s.xvfb = -1;   // taken by another server meanwhile: the next number
                break;
            }
            s.x = XOpenDisplay(s.display.c_str());
        }
        if (s.x == nullptr) Stop(s.xvfb);
    }
    if (s.x == nullptr) {
        error = "no X server could start";
        return false;
    }
    Spawned wm;
    wm.argv = {"openbox"};
    wm.env = {{"DISPLAY", s.display}};
    s.wm = Spawn(wm);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return true;
}

void StopScreen(Screen& s) {
    if (s.x) XCloseDisplay(s.x);
    s.x = nullptr;
    Stop(s.wm);
    Stop(s.xvfb);
}

// The client's window: the one whose name starts with "Korvane".
Window FindWindow(::Display* d, Window w) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const bool ours = std::strncmp(name, "Korvane", 7) == 0;
        XFree(name);
        if (ours) return w;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && found == 0; ++i) found = FindWindow(d, children[i]);
    if (children) XFree(children);
    return found;
}

// Where a canvas point is on the root window: the canvas is letterboxed in the window.
struct RootPoint {
    int x = 0;
    int y = 0;
};
std::optional<RootPoint> OnRoot(::Display* d, int cx, int cy) {
    const Window w = FindWindow(d, DefaultRootWindow(d));
    if (w == 0) return std::nullopt;
    XWindowAttributes a{};
    XGetWindowAttributes(d, w, &a);
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
    const double scale = std::min(a.width / 1280.0, a.height / 760.0);
    const double ox = (a.width - 1280.0 * scale) / 2.0;
    const double oy = (a.height - 760.0 * scale) / 2.0;
    return RootPoint{rx + static_cast<int>(ox + (cx + 0.5) * scale), ry + static_cast<int>(oy + (cy + 0.5) * scale)};
}

void MoveTo(::Display* d, const RootPoint& p) {
    XTestFakeMotionEvent(d, -1, p.x, p.y, 0);
    XFlush(d);
}

void Button(::Display* d, bool down) {
    XTestFakeButtonEvent(d, 1, down ? True : False, 0);
    XFlush(d);
}

// A few pixels of the screen as the X server holds them now.
std::vector<char> Pixels(::Display* d, const RootPoint& p) {
    XImage* img = XGetImage(d, DefaultRootWindow(d), p.x, p.y, 4, 4, AllPlanes, ZPixmap);
    if (img == nullptr) return {};
    std::vector<char> bytes(img->data, img->data + img->bytes_per_line * img->height);
    XDestroyImage(img);
    return bytes;
}

void Click(::Display* d, int cx, int cy) {
    if (auto p = OnRoot(d, cx, cy)) {
        MoveTo(d, *p);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Button(d, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(kPressMs));
        Button(d, false);
    }
}

void Type(const Screen& s, const std::string& text) {
    Spawned t;
    t.argv = {"xdotool", "type", "--delay", "60", text};
    t.env = {{"DISPLAY", s.display}};
    RunAndWait(t);
    Spawned k;
    k.argv = {"xdotool", "key", "Return"};
    k.env = {{"DISPLAY", s.display}};
    RunAndWait(k);
}

void Screenshot(const Screen& s, const std::string& name) {
    const fs::path dir = fs::path(KORVANE_BUILD_DIR) / "screenshots";
    fs::create_directories(dir);
    Spawned shot;
    shot.argv = {"import", "-window", "root", (dir / (name + ".png")).string()};
    shot.env = {{"DISPLAY", s.display}};
    RunAndWait(shot);
}

// ---- measuring -----------------------------------------------------------------------------

struct Cost {
    double cpuPct = 0.0;
    double residentMb = 0.0;
    double shownPerSecond = -1.0;   // frames presented a second (from the client's log), -1 unknown
    double load = 0.0;              // load average (1 minute) at the end
};

// The frames each pacing window presented, as the client logged them. An earlier build
// that logs no such count presented once an iteration: its iterations are its frames.
std::vector<int> PresentedWindows(const fs::path& log) {
    std::vector<int> out;
    std::istringstream in(ReadFile(log));
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t pacing = line.find("pacing: ");
        if (pacing == std::string::npos) continue;
        const std::size_t at = line.find(" frames presented");
        if (at == std::string::npos) {
            out.push_back(std::atoi(line.c_str() + pacing + 8));
            continue;
        }
        const std::size_t comma = line.rfind(", ", at);
        out.push_back(std::atoi(line.c_str() + comma + 2));
    }
    return out;
}

Cost Measure(pid_t pid, const fs::path& log, int seconds) {
    const std::size_t windowsBefore = log.empty() ? 0 : PresentedWindows(log).size();
    const double cpu0 = support::ProcessCpuSeconds(pid);
    const auto t0 = SteadyClock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu1 = support::ProcessCpuSeconds(pid);
    const auto t1 = SteadyClock::now();
    Cost c;
    c.cpuPct = 100.0 * (cpu1 - cpu0) / std::chrono::duration<double>(t1 - t0).count();
    c.residentMb = ResidentMb(pid);
    c.load = LoadAverage();
    if (!log.empty()) {
        const std::vector<int> windows = PresentedWindows(log);
        // The whole windows inside the measured span.
        double sum = 0.0;
        int n = 0;
        for (std::size_t i = windowsBefore + 1; i < windows.size(); ++i) {
            sum += windows[i];
            ++n;
        }
        if (n > 0) c.shownPerSecond = sum / n;
    }
    return c;
}

void PrintCost(const std::string& program, const std::string& screen, const std::string& renderer,
               const std::string& window, const Cost& c) {
    char shown[32] = "n/a";
    if (c.shownPerSecond >= 0.0) std::snprintf(shown, sizeof shown, "%.1f", c.shownPerSecond);
    std::printf("%-18s %-28s %-10s %-22s %8.1f %% %9.1f MB %10s   (load %.1f)\n", program.c_str(), screen.c_str(),
                renderer.c_str(), window.c_str(), c.cpuPct, c.residentMb, shown, c.load);
    std::fflush(stdout);
}

// ---- the programs ---------------------------------------------------------------------------

using benchsupport::RefusedPort;

struct Variant {
    std::string program;       // "korvane" or "korvane before"
    std::string binary;
    std::string renderer;      // "default", or a render driver's name
    bool fullSize = true;      // 1280 x 760 on a 1280 x 800 screen, else fitted to 1024 x 768
    std::string Window() const { return fullSize ? "1280 x 760" : "fitted to 1024 x 768"; }
    std::string Tag() const {
        return std::string(program == "korvane" ? "after" : "before") + "_" + renderer + (fullSize ? "_full" : "_fitted");
    }
};

struct Scratch {
    fs::path dir;
    Scratch() {
        char tmpl[] = "/tmp/korvane-desktop-XXXXXX";
        if (mkdtemp(tmpl)) dir = tmpl;
    }
    ~Scratch() {
        std::error_code ignored;
        if (!dir.empty()) fs::remove_all(dir, ignored);
    }
};

pid_t StartClient(const Variant& v, const Screen& s, const fs::path& dir, const std::string& server) {
    if (!fs::exists(dir / "res")) fs::create_directory_symlink(fs::path(KORVANE_BUILD_DIR) / "res", dir / "res");
    if (v.fullSize) std::ofstream(dir / "settings.conf") << "window = 1280 x 760\n";
    Spawned c;
    c.argv = {v.binary, "--server", server, "--data-dir", dir.string(), "--log-level", "4"};
    c.env = {{"DISPLAY", s.display}, {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}};
    if (v.renderer == "default") c.unset = {"SDL_RENDER_DRIVER"};
    else c.env.emplace_back("SDL_RENDER_DRIVER", v.renderer);
    c.dir = dir;
    c.err = dir / "client.log";
    return Spawn(c);
}

std::string RendererOf(const fs::path& log) {
    const std::string text = ReadFile(log);
    const std::size_t at = text.find("renderer: ");
    if (at == std::string::npos) return "?";
    const std::size_t end = text.find('\n', at);
    return text.substr(at + 10, end - at - 10);
}

// The screen of the variant's window; false (said, and cleaned up) when it cannot start.
bool StartScreenFor(const Variant& v, Screen& s) {
    std::string error;
    if (StartScreen(v.fullSize ? 1280 : 1024, v.fullSize ? 800 : 768, s, error)) return true;
    std::printf("%s: %s\n", v.program.c_str(), error.c_str());
    StopScreen(s);
    return false;
}

void ConnectingLine(const Variant& v, int settle, int seconds) {
    Scratch scratch;
    Screen s;
    if (!StartScreenFor(v, s)) return;
    RefusedPort refused;
    pid_t client = StartClient(v, s, scratch.dir, "127.0.0.1:" + std::to_string(refused.port));
    std::this_thread::sleep_for(std::chrono::seconds(settle));
    const Cost c = Measure(client, scratch.dir / "client.log", seconds);
    Screenshot(s, "desktop_" + v.Tag() + "_connecting");
    PrintCost(v.program, "connecting", RendererOf(scratch.dir / "client.log"), v.Window(), c);
    Stop(client);
    StopScreen(s);
}

struct Percentiles {
    double median = 0.0;
    double p99 = 0.0;
    int count = 0;
};

Percentiles Of(std::vector<double> v) {
    Percentiles p;
    p.count = static_cast<int>(v.size());
    if (v.empty()) return p;
    std::sort(v.begin(), v.end());
    p.median = v[v.size() / 2];
    p.p99 = v[std::min(v.size() - 1, static_cast<std::size_t>(v.size() * 0.99))];
    return p;
}

// The settings gear and the panel's Close, clicked in turn on a resting client: from the
// release to the first change of the panel's pixels on the X server.
Percentiles ClickLatency(::Display* d) {
    std::vector<double> ms;
    const std::optional<RootPoint> watch = OnRoot(d, kPanelX, kPanelY);
    if (!watch) return {};
    for (int i = 0; i < kClicks; ++i) {
        const bool open = i % 2 == 0;
        const std::optional<RootPoint> at = OnRoot(d, open ? kGearX : kCloseX, open ? kGearY : kCloseY);
        if (!at) break;
        MoveTo(d, *at);
        std::this_thread::sleep_for(std::chrono::milliseconds(kClickGapMs));
        Button(d, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(kPressMs));
        const std::vector<char> before = Pixels(d, *watch);
        const auto t0 = SteadyClock::now();
        Button(d, false);
        bool changed = false;
        while (SteadyClock::now() - t0 < std::chrono::seconds(2)) {
            if (Pixels(d, *watch) != before) {
                changed = true;
                break;
            }
        }
        if (!changed) break;
        ms.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count());
    }
    return Of(ms);
}

void SignedInLines(const Variant& v, int settle, int seconds, int session) {
    Scratch scratch;
    Screen s;
    if (!StartScreenFor(v, s)) return;
    Spawned server;
    server.argv = {KORVANE_SERVER_BIN, "--listen", "127.0.0.1:0", "--db", (scratch.dir / "practice.db").string(),
                   "--log-level", "4", "--bot-wait-ms", "1000"};
    server.dir = scratch.dir;
    server.out = scratch.dir / "server.out";
    server.err = scratch.dir / "server.log";
    pid_t serverPid = Spawn(server);
    const bool listening = WaitFor(server.out, "listening on 127.0.0.1:", 20);
    const std::string out = ReadFile(server.out);
    const std::string port = listening ? out.substr(out.find("127.0.0.1:") + 10, out.find('\n', out.find("127.0.0.1:")) - out.find("127.0.0.1:") - 10) : "";
    const fs::path clientDir = scratch.dir / "client";
    fs::create_directories(clientDir);
    const fs::path log = clientDir / "client.log";
    pid_t client = listening ? StartClient(v, s, clientDir, "127.0.0.1:" + port) : -1;
    auto fail = [&](const char* what) {
        std::printf("%-18s %-28s %s (skipped)\n", v.program.c_str(), "signed in", what);
        Stop(client);
        Stop(serverPid);
        StopScreen(s);
    };
    if (!listening) return fail("the practice server did not start");
    if (!WaitFor(log, "start-up complete", 60)) return fail("the client did not start");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    char mobile[16];
    std::snprintf(mobile, sizeof mobile, "0917%07d", 5550000 + session);
    Type(s, mobile);
    std::string code;
    for (int i = 0; i < 100 && code.empty(); ++i) {
        const std::string text = ReadFile(scratch.dir / "server.log");
        const std::size_t at = text.rfind(" sent for a mobile number");
        if (at != std::string::npos && at >= 4) code = text.substr(at - 4, 4);
        else std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (code.empty() || !WaitFor(log, "screen 6 drawn", 30)) return fail("no one-time code");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Type(s, code);
    if (!WaitFor(log, "screen 4 drawn", 30)) return fail("no nickname screen");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Type(s, "Bench" + std::to_string(session % 100));
    if (!WaitFor(log, "screen 10 drawn", 30)) return fail("no home screen");
    const std::string renderer = RendererOf(log);

    // Home: the sign-in notices go first.
    std::this_thread::sleep_for(std::chrono::seconds(std::max(settle, kSignInNoticeSeconds)));
    PrintCost(v.program, "home, nothing touched", renderer, v.Window(), Measure(client, log, seconds));
    Screenshot(s, "desktop_" + v.Tag() + "_home");

    const Percentiles click = ClickLatency(s.x);
    std::printf("%-18s %-28s %-10s %-22s click to its frame: median %.1f ms, p99 %.1f ms (%d clicks)\n",
                v.program.c_str(), "home, settings gear/Close", renderer.c_str(), v.Window().c_str(), click.median,
                click.p99, click.count);
    std::fflush(stdout);

    // A new table: the bots sit after a second, then the cards are dealt.
    Click(s.x, kCreateX, kCreateY);
    if (!WaitFor(log, "screen 13 drawn", 30)) return fail("no picker");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Click(s.x, kSlotX, kSlotY);
    if (!WaitFor(log, "screen 21 drawn", 60)) return fail("no table");
    PrintCost(v.program, "table, cards dealt", renderer, v.Window(), Measure(client, log, kDealSeconds));
    Screenshot(s, "desktop_" + v.Tag() + "_dealt");
    PrintCost(v.program, "table, the bots playing", renderer, v.Window(), Measure(client, log, seconds));
    Screenshot(s, "desktop_" + v.Tag() + "_table");
    Stop(client);
    Stop(serverPid);
    StopScreen(s);
}

void PokerthLine(bool fullSize, int settle, int seconds) {
    if (!fs::exists(kPokerth)) {
        std::printf("%-18s skipped: %s is not installed (apt install pokerth)\n", "pokerth", kPokerth);
        return;
    }
    Scratch scratch;
    Screen s;
    std::string error;
    if (!StartScreen(fullSize ? 1280 : 1024, fullSize ? 800 : 768, s, error)) {
        std::printf("pokerth: %s\n", error.c_str());
        StopScreen(s);
        return;
    }
    Spawned p;
    p.argv = {kPokerth};
    p.env = {{"DISPLAY", s.display}, {"HOME", scratch.dir.string()}};
    p.dir = scratch.dir;
    pid_t pid = Spawn(p);
    std::this_thread::sleep_for(std::chrono::seconds(settle));
    const Cost c = Measure(pid, "", seconds);
    PrintCost("pokerth", "start window", "its own", fullSize ? "on a 1280 x 800 screen" : "on a 1024 x 768 screen", c);
    Stop(pid);
    StopScreen(s);
}

// Whether KORVANE_BENCH_ONLY keeps word: when it names none of its dimension's words
// (renderers, windows), all of them are kept.
bool Kept(const std::string& word, const std::vector<std::string>& dimension) {
    const char* only = std::getenv("KORVANE_BENCH_ONLY");
    if (only == nullptr) return true;
    const std::string list = only;
    bool named = false;
    for (const std::string& w : dimension) named = named || list.find(w) != std::string::npos;
    return !named || list.find(word) != std::string::npos;
}

void BM_DesktopCost(benchmark::State& state) {
    if (!fs::exists(fs::path(KORVANE_BUILD_DIR) / "res/images")) {
        state.SkipWithError("the build made no assets");
        return;
    }
    const int seconds = EnvInt("KORVANE_BENCH_SECONDS", kDefaultSeconds);
    const int settle = EnvInt("KORVANE_BENCH_SETTLE", kDefaultSettle);
    std::vector<std::pair<std::string, std::string>> programs;
    if (const char* before = std::getenv("KORVANE_BENCH_BEFORE")) programs.emplace_back("korvane before", before);
    programs.emplace_back("korvane", KORVANE_CLIENT_BIN);
    for (auto _ : state) {
        std::printf("\nthe real client on a real X server (Xvfb + openbox), %d s a line after %d s, process CPU from "
                    "/proc; load average %.1f\n",
                    seconds, settle, LoadAverage());
        std::printf("%-18s %-28s %-10s %-22s %10s %12s %10s\n", "program", "screen", "renderer", "window",
                    "CPU (core)", "resident", "shown/s");
        int session = 0;
        for (bool fullSize : {true, false}) {
            if (!Kept(fullSize ? "full" : "fitted", {"full", "fitted"})) continue;
            PokerthLine(fullSize, settle, seconds);
            for (const std::string renderer : {"default", "opengl", "software"}) {
                if (!Kept(renderer, {"default", "opengl", "software"})) continue;
                for (const auto& [program, binary] : programs) {
                    // The earlier build's default was OpenGL already.
                    if (renderer == "opengl" && program != "korvane") continue;
                    const Variant v{program, binary, renderer, fullSize};
                    ConnectingLine(v, settle, seconds);
                    SignedInLines(v, settle, seconds, session++);
                }
            }
        }
    }
}
BENCHMARK(BM_DesktopCost)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
