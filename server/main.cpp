// korvane-server: the practice server's process entry.
#include <cstdio>
#include <string>

#include "log.h"
#include "options.h"
#include "run.h"

int main(int argc, char** argv) {
    server::Options options;
    std::string error;
    if (!server::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "korvane-server: %s\n%s", error.c_str(), server::UsageText());
        return 2;
    }
    if (options.help) {
        std::fputs(server::UsageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", server::kServerVersion);
        return 0;
    }
    server::SetLogLevel(options.logLevel);
    return server::RunServer(options);
}
