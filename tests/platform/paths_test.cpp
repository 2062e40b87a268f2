// Where the client finds its assets and keeps its files: installed, from a build
// tree, and with --data-dir.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "files/paths.h"

namespace {

namespace fs = std::filesystem;

// A fake environment for ResolveLocations.
struct FakeEnv {
    // This maps variable names to their values.
    std::map<std::string, std::string> vars;
    files::EnvReader Reader() const {
        // The lambda captures this, so the FakeEnv must outlive every call. Names missing from the
        // map read as nullptr, as getenv gives for an unset variable.
        return [this](const char* name) -> const char* {
            auto it = vars.find(name);
            return it == vars.end() ? nullptr : it->second.c_str();
        };
    }
};

// PREFIX/bin/korvane beside PREFIX/share/korvane/res, as an install lays them out.
fs::path MakePrefix(const std::string& name, bool withRes) {
    const fs::path prefix = fs::absolute("prefixes") / name;
    // Leftovers from an earlier run are removed, so a res folder left behind cannot turn a build
    // prefix into an installed one.
    fs::remove_all(prefix);
    fs::create_directories(prefix / "bin");
    // Without share/korvane/res, the prefix is not taken as an install, as the build-tree rows
    // expect.
    if (withRes) fs::create_directories(prefix / "share/korvane/res");
    return prefix;
}

TEST(PathsTest, InstalledBuildTreeAndDataDirChooseTheFolders) {
    const fs::path installed = MakePrefix("installed", true);
    const fs::path buildTree = MakePrefix("build", false);
    FakeEnv xdg{{{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/x/data"}, {"XDG_STATE_HOME", "/x/state"},
                 {"XDG_CONFIG_HOME", "/x/config"}}};
    // A relative XDG_DATA_HOME is ignored, as the XDG rules require, so data falls back to
    // HOME/.local/share.
    FakeEnv homeOnly{{{"HOME", "/home/p"}, {"XDG_DATA_HOME", "relative/not/used"}}};
    FakeEnv nothing;
    struct Case {
        const char* name;
        fs::path exe;
        std::string dataDir;
        const FakeEnv* env;
        bool installed;
        std::string res, data, state, config;
    };
    const std::string res = (installed / "share/korvane/res").string();
    // --data-dir puts data, state and config in that one folder. With no HOME, or from a build
    // tree, these stay empty, which means the working folder. An empty executable path is treated
    // like a build tree, with resDir "res".
    const Case cases[] = {
        {"installed, XDG set", installed / "bin/korvane", "", &xdg, true, res, "/x/data/korvane", "/x/state/korvane",
         "/x/config/korvane"},
        {"installed, only HOME", installed / "bin/korvane", "", &homeOnly, true, res, "/home/p/.local/share/korvane",
         "/home/p/.local/state/korvane", "/home/p/.config/korvane"},
        {"installed, no HOME", installed / "bin/korvane", "", &nothing, true, res, "", "", ""},
        {"installed, --data-dir", installed / "bin/korvane", "/d", &xdg, true, res, "/d", "/d", "/d"},
        {"build tree", buildTree / "bin/korvane", "", &xdg, false, "res", "", "", ""},
        {"build tree, --data-dir", buildTree / "bin/korvane", "here", &xdg, false, "res", "here", "here", "here"},
        {"unknown executable", "", "", &xdg, false, "res", "", "", ""},
    };
    for (const Case& c : cases) {
        const files::FileLocations l = files::ResolveLocations(c.exe.string(), c.dataDir, c.env->Reader());
        EXPECT_EQ(l.installed, c.installed) << c.name;
        EXPECT_EQ(l.resDir, c.res) << c.name;
        EXPECT_EQ(l.dataDir, c.data) << c.name;
        EXPECT_EQ(l.stateDir, c.state) << c.name;
        EXPECT_EQ(l.configDir, c.config) << c.name;
    }
}

TEST(PathsTest, FilesAndAssetsFollowTheLocationsInForce) {
    files::ResetLocations();
    // After a reset, names come back bare and so resolve against the working folder.
    EXPECT_EQ(files::DataPath("token"), "token");
    EXPECT_EQ(files::ConfigPath("settings.conf"), "settings.conf");
    EXPECT_EQ(files::ResPath("res/sounds/win.wav"), "res/sounds/win.wav");

    files::FileLocations l;
    l.resDir = "/usr/share/korvane/res";
    l.dataDir = "/x/data/korvane";
    l.configDir = "/x/config/korvane";
    files::SetLocations(l);
    EXPECT_EQ(files::DataPath("token"), "/x/data/korvane/token");
    EXPECT_EQ(files::DataDir(), "/x/data/korvane");
    EXPECT_EQ(files::ConfigPath("settings.conf"), "/x/config/korvane/settings.conf");
    // ResPath swaps a leading "res/" for resDir: "res/sounds/win.wav" becomes
    // "/usr/share/korvane/res/sounds/win.wav". A path without that prefix is left as it is.
    EXPECT_EQ(files::ResPath("res/sounds/win.wav"), "/usr/share/korvane/res/sounds/win.wav");
    EXPECT_EQ(files::ResPath("other/file"), "other/file");
    // Locations are process-wide, so they are reset before later tests run.
    files::ResetLocations();
}

// The help button's page: the installed copy of the rules beside the other documents,
// or the one the build made beside a build tree's executable.
TEST(PathsTest, TheRulesPageIsTheInstalledOrTheBuiltCopy) {
    // The space in this prefix checks URL escaping: the one space found is replaced with %20 in
    // the expected URL.
    const fs::path installed = MakePrefix("installed rules", true);
    const fs::path buildTree = MakePrefix("build", false);
    FakeEnv nothing;
    files::SetLocations(files::ResolveLocations((installed / "bin/korvane").string(), "", nothing.Reader()));
    std::string escaped = installed.string();
    const std::string::size_type space = escaped.find(' ');
    ASSERT_NE(space, std::string::npos);
    escaped.replace(space, 1, "%20");
    EXPECT_EQ(files::RulesPageUrl(), "file://" + escaped + "/share/doc/korvane/rules.html");
    files::SetLocations(files::ResolveLocations((buildTree / "bin/korvane").string(), "", nothing.Reader()));
    // From a build tree, the page sits in doc/ beside the executable, not under share/.
    EXPECT_EQ(files::RulesPageUrl(), "file://" + buildTree.string() + "/bin/doc/rules.html");
    files::ResetLocations();
    EXPECT_EQ(files::RulesPageUrl(), "") << "no executable, no page";
}

TEST(PathsTest, EnsureDirCreatesMissingFoldersOwnerOnly) {
    const fs::path base = fs::absolute("ensure");
    fs::remove_all(base);
    fs::create_directories(base);
    const fs::path deep = base / "a/b/korvane";
    std::string error;
    ASSERT_TRUE(files::EnsureDir(deep.string(), error)) << error;
    for (const fs::path& p : {base / "a", base / "a/b", deep}) {
        // The mask keeps only the permission bits, and each created level must be 0700.
        struct stat st {};
        ASSERT_EQ(stat(p.c_str(), &st), 0) << p;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
    }
    EXPECT_TRUE(files::EnsureDir(deep.string(), error)) << "an existing folder is fine";
    // An empty path names the working folder, which already exists.
    EXPECT_TRUE(files::EnsureDir("", error)) << "the working folder";

    // A file where a folder should be, and a folder that cannot be written.
    fs::create_directories(base / "file_parent");
    { std::FILE* f = std::fopen((base / "plain").c_str(), "w"); std::fclose(f); }
    // A plain file in the path makes creation fail, and the reason is written into error.
    EXPECT_FALSE(files::EnsureDir((base / "plain/korvane").string(), error));
    EXPECT_FALSE(error.empty());
    // Root ignores permission bits, so the locked case runs only for other users.
    if (geteuid() != 0) {
        fs::create_directories(base / "locked");
        // 0500 allows reading and entering the folder but not writing to it.
        chmod((base / "locked").c_str(), 0500);
        EXPECT_FALSE(files::EnsureDir((base / "locked/korvane").string(), error));
        // Write access is restored so a later run's remove_all can delete the folder.
        chmod((base / "locked").c_str(), 0700);
    }
}

}  // namespace
