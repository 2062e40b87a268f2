// Compiled, never linked, by two CTest cases (tests/CMakeLists.txt): the client's own list
// of action codes passes the check that no two actions share a code (the control); a
// list where a new action takes a code inside another's run must not compile.
#include "gfx/actions.h"

#ifdef KORVANE_CODES_APART
static_assert(gfx::ActionCodesApart(gfx::kActionCodes));
#else
// A new action given 50 (inside the hand cards' run, 46..59).
inline constexpr gfx::ActionCodes kWithACollision[] = {
    {gfx::Action::HandCard0, gfx::Action::HandCardLast},
    {static_cast<gfx::Action>(50), static_cast<gfx::Action>(50)},
};
static_assert(gfx::ActionCodesApart(kWithACollision));
#endif
