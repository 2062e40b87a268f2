// The whole server process: store, listener, service and the one event loop, until
// SIGINT or SIGTERM.
#pragma once

#include "options.h"

namespace server {

// Runs until stopped; the process's exit status.
int RunServer(const Options& options);

}  // namespace server
