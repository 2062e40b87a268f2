// korvane-server: the practice server's process entry, and its operator's
// `account` command.
#include <cstdio>
#include <cstring>
#include <string>

#include "admin.h"
#include "log.h"
#include "options.h"
#include "run.h"

// When the first word is "account", the rest of the words go to RunAccountCommand before any
// option parsing, so they never reach ParseOptions.
int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "account") == 0) return server::RunAccountCommand(argc - 2, argv + 2);
    server::Options options;
    std::string error;
    // Bad options exit with status 2 and print the usage after the error.
    if (!server::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "korvane-server: %s\n%s", error.c_str(), server::UsageText().c_str());
        return 2;
    }
    // --help wins over --version, and neither one starts the server.
    if (options.help) {
        std::fputs(server::UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", server::kServerVersion);
        return 0;
    }
    // The level is set before RunServer, so its first lines already obey it.
    server::SetLogLevel(options.logLevel);
    return server::RunServer(options);
}
