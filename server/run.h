// The whole server process: store, listener, service and the one event loop, until
// SIGINT or SIGTERM.
#pragma once

#include <string>

#include "options.h"

namespace server {

// Runs until stopped; the process's exit status.
int RunServer(const Options& options);

// The database file of --db: as given; the default name lives in the user's data
// folder when the server is installed, in the working folder when it runs from a
// build tree.
std::string DatabasePath(const std::string& db);

}  // namespace server
