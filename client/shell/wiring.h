// The calls the lower folders make upwards, installed in one place.
//
// The network thread knows no subsystem: it queues every whole frame and link event
// for the main thread, which hands each frame to the packet table (shell/dispatch.cpp)
// and sends the sign-in's login on connect through call-backs; the account handlers post their own notices to the screens' list,
// and a screen change focuses the screens' text fields, through hooks. The shell
// installs all of them here, before anything can call them.
#pragma once

namespace shell {

// Installs every call-back; the start-up and ResetClientState run it.
void InstallClientWiring();

}  // namespace shell
