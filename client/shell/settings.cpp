/*
 * Reads and writes the settings file, a few "key = value" lines, and keeps two copies of the
 * settings. SavedSettings is what the file should hold; CurrentSettings is this run's copy, with
 * command-line fullscreen, volume and mute laid over it. Each Change function applies one setting
 * at once, updates both copies and writes the file. g_storedText holds the formatted text last
 * read or written, so StoreSettingsIfChanged writes only when SavedSettings formats differently.
 */
#include "shell/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "gfx/sound.h"
#include "files/atomic_file.h"
#include "platform/log.h"
#include "files/paths.h"
#include "shell/options.h"
#include "shell/window.h"
#include "table/model.h"

namespace shell {
namespace {

constexpr int kMaxWindowSide = 16384;     // larger remembered sizes are not believed
constexpr int kMaxWindowOffset = 65535;   // nor positions further away
constexpr off_t kMaxSettingsBytes = 65536; // a settings file is a few lines; anything larger is not one

// This also strips '\r', so files with CRLF endings parse the same.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool ParseBool(const std::string& v, bool& out) {
    if (v == "yes" || v == "true" || v == "on" || v == "1") {
        out = true;
        return true;
    }
    if (v == "no" || v == "false" || v == "off" || v == "0") {
        out = false;
        return true;
    }
    return false;
}

// The whole text must be one base-10 number within [min, max]: "50%" stops strtol at '%' and
// fails, and "101" for volume fails the range. On failure out is unchanged, and clearing errno
// first keeps an old error from failing a good parse.
bool ParseIntIn(const std::string& v, long min, long max, int& out) {
    if (v.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(v.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || n < min || n > max) return false;
    out = static_cast<int>(n);
    return true;
}

// "W x H" or "W x H @ X , Y".
bool ParseWindow(const std::string& v, Settings& out) {
    int w = 0, h = 0, x = 0, y = 0;
    char tail = 0;
    // sscanf counts the fields it filled: "1280 x 720" gives 2 and "1280 x 720 @ 10 , 20" gives 4.
    // A position without Y gives 3, and anything after Y fills tail and gives 5; both are refused.
    const int got = std::sscanf(v.c_str(), " %d x %d @ %d , %d %c", &w, &h, &x, &y, &tail);
    if (got != 2 && got != 4) return false;
    if (w <= 0 || h <= 0 || w > kMaxWindowSide || h > kMaxWindowSide) return false;
    if (got == 4 && (std::abs(x) > kMaxWindowOffset || std::abs(y) > kMaxWindowOffset)) return false;
    out.windowW = w;
    out.windowH = h;
    out.windowPlaced = got == 4;
    out.windowX = got == 4 ? x : 0;
    out.windowY = got == 4 ? y : 0;
    return true;
}

// An unknown key returns false, so it is logged and counted like a bad value. A key named twice
// keeps its last good value.
bool ApplyLine(const std::string& key, const std::string& value, Settings& out) {
    if (key == "volume") return ParseIntIn(value, 0, 100, out.volume);
    if (key == "mute") return ParseBool(value, out.mute);
    if (key == "fullscreen") return ParseBool(value, out.fullscreen);
    if (key == "server") return ParseServer(value, out.server);
    if (key == "window") return ParseWindow(value, out);
    if (key == "keep_melds_spread") return ParseBool(value, out.keepMeldsSpread);
    return false;
}

}  // namespace

// Returns the number of ignored lines; good lines still apply, and out keeps its earlier values
// for every key not named. A line such as "a = b = c" has key "a" and value "b = c".
int ParseSettings(const std::string& text, Settings& out) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    int bad = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        const auto eq = t.find('=');
        const std::string key = eq == std::string::npos ? t : Trim(t.substr(0, eq));
        const std::string value = eq == std::string::npos ? std::string() : Trim(t.substr(eq + 1));
        if (eq == std::string::npos || !ApplyLine(key, value, out)) {
            platform::Log(platform::kLogError, "settings: line %d ignored: %s", number, t.c_str());
            ++bad;
        }
    }
    return bad;
}

std::string FormatSettings(const Settings& s) {
    std::ostringstream o;
    o << "# korvane settings: key = value; edit while the game is closed\n";
    o << "volume = " << s.volume << "\n";
    o << "mute = " << (s.mute ? "yes" : "no") << "\n";
    o << "fullscreen = " << (s.fullscreen ? "yes" : "no") << "\n";
    // The default is not written: a file that named it would keep it when it moves.
    if (s.server != DefaultServer()) o << "server = " << platform::FormatServerAddress(s.server) << "\n";
    o << "keep_melds_spread = " << (s.keepMeldsSpread ? "yes" : "no") << "\n";
    if (s.windowW > 0 && s.windowH > 0) {
        o << "window = " << s.windowW << " x " << s.windowH;
        if (s.windowPlaced) o << " @ " << s.windowX << " , " << s.windowY;
        o << "\n";
    }
    return o.str();
}

// False with out untouched when the file is missing, unreadable, not a regular file, or over
// kMaxSettingsBytes. True once the text was parsed, even if every line was ignored.
bool LoadSettings(const std::string& path, Settings& out) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No file yet is the usual first start; anything else is worth a line.
        if (errno != ENOENT) {
            platform::Log(platform::kLogError, "settings: cannot read %s (%s); using the defaults", path.c_str(),
                          std::strerror(errno));
        }
        return false;
    }
    std::string text;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxSettingsBytes;
    char buffer[4096];
    while (ok) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        // The size is checked again on the bytes actually read, since what read returns need not
        // match the size fstat gave.
        if (text.size() > static_cast<std::size_t>(kMaxSettingsBytes)) ok = false;
    }
    close(fd);
    if (!ok) {
        platform::Log(platform::kLogError, "settings: cannot read %s (not a small plain file); using the defaults",
                      path.c_str());
        return false;
    }
    ParseSettings(text, out);
    return true;
}

bool SaveSettings(const std::string& path, const Settings& settings) {
    std::string error;
    const std::string dir = std::filesystem::path(path).parent_path().string();
    const std::string text = FormatSettings(settings);
    if (!files::EnsureDir(dir, error) || !files::ReplaceFileAtomically(path, text.data(), text.size(), error)) {
        platform::Log(platform::kLogError, "settings: cannot save %s (%s)", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

Settings& CurrentSettings() {
    static Settings s;
    return s;
}

Settings& SavedSettings() {
    static Settings s;
    return s;
}

namespace {
std::string g_storedText;   // what the settings file holds (as FormatSettings writes it)

void Store() {
    const std::string text = FormatSettings(SavedSettings());
    // g_storedText changes only after a successful save, so after a failed save
    // StoreSettingsIfChanged still sees a difference and tries again.
    if (SaveSettings(files::ConfigPath(kSettingsFileName), SavedSettings())) g_storedText = text;
}
}  // namespace

void ResetSettings() {
    CurrentSettings() = Settings{};
    SavedSettings() = Settings{};
    g_storedText.clear();
}

// Parsing starts from the default server, so a file with no server line keeps it. Options change
// only the run's copy, so a command-line mute is never written to the file.
void LoadRunSettings(const Options& options) {
    Settings saved;
    saved.server = DefaultServer();
    // g_storedText is the file reformatted, not its raw text, so a file that differs only in
    // spacing or comments is not rewritten. If the load fails, the text stays empty, which differs
    // from any formatted text, so the first StoreSettingsIfChanged writes the file.
    if (LoadSettings(files::ConfigPath(kSettingsFileName), saved)) g_storedText = FormatSettings(saved);
    SavedSettings() = saved;
    Settings run = saved;
    if (options.fullscreen) run.fullscreen = *options.fullscreen;
    if (options.volume) run.volume = *options.volume;
    if (options.mute) run.mute = *options.mute;
    CurrentSettings() = run;
    gfx::SetVolumePercent(run.volume);
    gfx::SetMuted(run.mute);
    table::Prefs().keepMeldsSpread = run.keepMeldsSpread;
}

void StoreSettingsIfChanged() {
    if (FormatSettings(SavedSettings()) != g_storedText) Store();
}

void ChangeVolume(int percent) {
    gfx::SetVolumePercent(percent);
    // What gets stored is the volume gfx reports after it has been set, so any value gfx adjusts
    // is saved as adjusted.
    CurrentSettings().volume = SavedSettings().volume = gfx::VolumePercent();
    Store();
}

void ChangeMute(bool mute) {
    gfx::SetMuted(mute);
    CurrentSettings().mute = SavedSettings().mute = mute;
    Store();
}

void ChangeFullscreen(bool fullscreen) {
    SetFullscreen(fullscreen);
    CurrentSettings().fullscreen = SavedSettings().fullscreen = fullscreen;
    Store();
}

void ChangeKeepMeldsSpread(bool keep) {
    table::Prefs().keepMeldsSpread = keep;
    CurrentSettings().keepMeldsSpread = SavedSettings().keepMeldsSpread = keep;
    Store();
}

// Text that does not parse changes nothing and writes nothing. A good one changes only
// SavedSettings, not CurrentSettings.
bool ChangeServer(const std::string& text) {
    Settings& saved = SavedSettings();
    if (!ParseServer(text, saved.server)) return false;
    Store();
    return true;
}

}  // namespace shell
