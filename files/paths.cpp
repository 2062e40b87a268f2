/*
 * Decides where the program's assets, own files, settings and rules page live, and holds that
 * choice in one process-wide value. ResolveLocations builds a FileLocations from the executable's
 * path, an optional override folder and an environment reader passed in; SetLocations installs it,
 * and DataPath, ConfigPath, ResPath and the rules-page functions read it from then on. Before
 * SetLocations, or after ResetLocations, the defaults apply: assets under "res" and empty folders,
 * which Join turns into bare names in the working folder. EnsureDir creates a folder chain
 * owner-only.
 */
#include "files/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace files {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAppFolder = "korvane";
constexpr const char* kInstalledRes = "../share/korvane/res";   // relative to the executable's folder
constexpr const char* kInstalledDoc = "../share/doc/korvane";   // likewise
constexpr const char* kBuildDoc = "doc";                       // beside a build tree's executable
constexpr const char* kRulesPage = "rules.html";
constexpr mode_t kPrivateDir = S_IRWXU;                         // 0700

FileLocations& Current() {
    static FileLocations locations;
    return locations;
}

// $VAR/korvane, or $HOME/fallback/korvane when VAR is unset or not absolute (as the
// base-directory rules say); the working folder when neither is known.
std::string XdgFolder(const EnvReader& env, const char* var, const char* fallback) {
    // Only absolute values count; for example, with XDG_DATA_HOME unset and HOME=/home/u the
    // result is /home/u/.local/share/korvane.
    const char* value = env(var);
    if (value && value[0] == '/') return (fs::path(value) / kAppFolder).string();
    const char* home = env("HOME");
    if (home && home[0] == '/') return (fs::path(home) / fallback / kAppFolder).string();
    return {};
}

// An empty folder leaves the name bare, so the file resolves against the working folder.
std::string Join(const std::string& dir, const std::string& name) {
    return dir.empty() ? name : (fs::path(dir) / name).string();
}

}  // namespace

FileLocations ResolveLocations(const std::string& exePath, const std::string& dataDirOverride,
                               const EnvReader& env) {
    FileLocations out;
    // Without an executable path, resDir stays "res", docDir stays empty and installed stays
    // false.
    if (!exePath.empty()) {
        std::error_code ec;
        const fs::path res = fs::path(exePath).parent_path() / kInstalledRes;
        if (fs::is_directory(res, ec)) {
            // weakly_canonical resolves the ".." in kInstalledRes; if it reports an error, a
            // lexical normalisation stands in.
            out.resDir = fs::weakly_canonical(res, ec).string();
            if (ec) out.resDir = res.lexically_normal().string();
            out.installed = true;
        }
        const fs::path exeDir = fs::path(exePath).parent_path();
        // For /usr/bin/game this gives /usr/share/doc/korvane when installed, and /usr/bin/doc
        // otherwise.
        out.docDir = ((out.installed ? exeDir / kInstalledDoc : exeDir / kBuildDoc)).lexically_normal().string();
    }
    // The override outranks the installed layout and serves all three folders; a build tree
    // without one keeps them empty.
    if (!dataDirOverride.empty()) {
        out.dataDir = out.stateDir = out.configDir = dataDirOverride;
    } else if (out.installed) {
        out.dataDir = XdgFolder(env, "XDG_DATA_HOME", ".local/share");
        out.stateDir = XdgFolder(env, "XDG_STATE_HOME", ".local/state");
        out.configDir = XdgFolder(env, "XDG_CONFIG_HOME", ".config");
    }
    return out;
}

std::string ExecutablePath() {
    std::error_code ec;
    // read_symlink fails where /proc is absent, and any error yields an empty path.
    const fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

const FileLocations& Locations() { return Current(); }
void SetLocations(const FileLocations& locations) { Current() = locations; }
void ResetLocations() { Current() = FileLocations{}; }

std::string DataPath(const std::string& name) { return Join(Current().dataDir, name); }
const std::string& DataDir() { return Current().dataDir; }
std::string ConfigPath(const std::string& name) { return Join(Current().configDir, name); }

std::string ResPath(const std::string& path) {
    static const std::string kPrefix = "res/";
    const std::string& dir = Current().resDir;
    // Default "res" paths are already right, so they are returned as given; otherwise
    // "res/sounds/x.wav" becomes resDir/sounds/x.wav.
    if (dir == "res" || path.compare(0, kPrefix.size(), kPrefix) != 0) return path;
    return Join(dir, path.substr(kPrefix.size()));
}

std::string RulesPagePath() {
    const std::string& dir = Current().docDir;
    if (dir.empty()) return {};
    return fs::absolute(fs::path(dir) / kRulesPage).lexically_normal().string();
}

std::string RulesPageUrl() {
    const std::string path = RulesPagePath();
    if (path.empty()) return {};
    // A file URL of the absolute path, with anything but plain characters escaped.
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // Every byte outside letters, digits and "/-_.~" becomes %XX in upper-case hex, so a space
    // becomes %20 and a multibyte character is escaped byte by byte.
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

bool EnsureDir(const std::string& dir, std::string& error) {
    if (dir.empty()) return true;
    // Walk down from the root, creating what is missing owner-only.
    fs::path built;
    // Iteration yields the root and then each component; the root and the empty element a trailing
    // slash produces are skipped. EEXIST is tolerated, so folders that already exist keep their
    // modes.
    for (const fs::path& part : fs::path(dir)) {
        built /= part;
        if (part.empty() || part == "/") continue;
        if (mkdir(built.c_str(), kPrivateDir) != 0 && errno != EEXIST) {
            error = built.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st {};
    // An existing file passes mkdir as EEXIST, so this check catches a path whose last part is not
    // a folder.
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = dir + ": not a folder";
        return false;
    }
    return true;
}

}  // namespace files
