// What the player sees of the connection: on the connecting screen (and the loading
// screen while it waits for the server), a box that says the practice room is
// starting, or, after a few failed attempts, where the client tries to go, why it
// fails and when it tries again, with a button to change the address; a TLS server
// seen for the first time, with its fingerprint to compare and a button to trust it;
// a TLS server refused (its key changed, or the CA file does not vouch for it), with
// both fingerprints or the reason; and the screen of an account that signed in from
// another window or device, with a button to take the session back.
//
// Both draw with plain shapes and text (shell/plain_ui.h) and answer their own clicks.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace shell {

// How long attempts fail before the box says so: the quick retries after a loss
// (net::kFastRetryWindowMs) are over by then.
inline constexpr std::uint64_t kTroubleAfterMs = 3000;

// The box's text, decided from the network's status and the practice room. Empty
// when there is nothing to say.
struct ConnectionNotice {
    std::string title;
    std::vector<std::string> lines;
    bool changeButton = false;   // the trouble box offers "Change server"
    std::uint64_t changesAt = 0;  // the tick at which the notice reads differently by itself; 0 = never
};

// The box of a TLS server's certificate: first sight, or refused.
enum class TrustBoxKind : std::uint8_t { None, FirstSight, Refused };
struct TrustLine {
    std::string text;
    bool fingerprint = false;   // half of a fingerprint, drawn to stand out
};
struct TrustNotice {
    TrustBoxKind kind = TrustBoxKind::None;
    std::string title;
    std::vector<TrustLine> lines;
};
TrustNotice DescribeTrust();

// The trust box's buttons: "Trust this server" (first sight) or "Try again" (refused)
// on the left, "Change server" on the right.
enum class TrustControl { Accept, Change };
SDL_Rect TrustButton(TrustControl control);
ConnectionNotice DescribeConnection(std::uint64_t nowMs);

// Draws the box, if there is one.
void DrawConnectionStatus();

// The screen of an account that signed in elsewhere.
void DrawSignedInElsewhere();

// Offers a click (canvas coordinates) to the buttons of both; true when one took it.
bool ConnectionScreensTake(const SDL_Event& event);

// Where the buttons are, for tests.
SDL_Rect ChangeServerButton();
SDL_Rect TakeBackButton();

}  // namespace shell
