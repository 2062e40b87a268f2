// Compiled, never linked, by two CTest cases (tests/CMakeLists.txt): a bot's decision
// is handed the seat's view of the round and compiles (the control); handed the round
// itself it must not compile, so no decision can read a hidden card even by mistake.
#include "game/bot.h"

std::optional<game::Play> Decision(const game::RoundState& round, game::Rng& rng) {
#ifdef KORVANE_HAND_THE_VIEW
    return game::Decide(game::ViewOf(round, 0), game::BotLevel::Hard, rng);
#else
    return game::Decide(round, game::BotLevel::Hard, rng);
#endif
}
