// Action codes: the one-byte vocabulary of what a click on a Button does, every screen's
// in one list.
//
// A Button carries the code its sprite was first drawn with; the release over it runs
// the code's action (screens::DispatchClick). Some actions take a run of codes (a seat's
// pile, a hand card, a picker slot, an emoji): the run is listed with its first and last
// code. The compiler checks that no two runs share a code, so a new action cannot take
// a code another already has. The folders that run the actions name their codes from
// here (screens/actions.h, table/actions.h, screens/emojis.h, replay/list.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace gfx {

enum class Action : std::uint8_t {
    // ---- the card table (table/actions.h) ----
    Table = 16,            // the table image: discard one card or lay down a meld
    Avatar = 17,           // the two avatars: the default
    Stock = 18,            // the stock pile: draw
    DiscardSeat0 = 19,     // a card of seat 0's discard pile; 20, 21: seats 1, 2
    DiscardSeat2 = 21,
    MeldSeat0 = 22,        // a meld card of seat 0; 23, 24: seats 1, 2
    MeldSeat2 = 24,
    ResultPanel = 25,      // the round's result panel: close it
    RevealedHands = 26,    // the revealed hands: close them
    GroupCard = 30,        // a card of one of the local groups
    HandCard0 = 46,        // hand card 0, up to hand card 13
    HandCardLast = 59,
    GroupButton = 64,      // '@': group the selection
    UngroupButton = 65,    // 'A': ungroup
    FightButton = 66,      // 'B': fight
    // ---- the menus (screens/actions.h) ----
    LeaveWaiting = 'I',    // leave the waiting screen (F1/05)
    CreateGame = 'J',      // the table-type picker
    JoinGame = 'K',        // the join menu
    JoinPublic = 'L',      // join menu: the picker of the public tables only
    FriendCode = 'O',      // the friend code entry
    PickerFirst = 'P',     // slot of table-type key 0 (keys 0..4: 'P'..'T', 5..9: 'U'..'Y')
    PickerLast = 'Y',      // slot of table-type key 9
    Close = 'Z',           // every close button: back home
    CashOut = 'f',         // the e-wallet cash-out entry
    Profile = 'g',         // profile panel toggle
    Referral = 'h',        // the referral entry
    ClosePanel = 'i',      // close the open panel
    Agent = 'j',           // merchant panel toggle
    AgentCashIn = 'k',     // the agent cash-in entry
    Help = 'l',            // the rules page
    AddECoins = 'm',       // the add-eCoins screen (master agents)
    Wheel = 'n',           // the wheel (hand cursor only)
    FreeSpin = 'o',        // ask for a spin (F2/07 kind 4)
    // ---- the emojis (screens/emojis.h) ----
    EmojiChooser = 91,     // '[': open the emoji panel
    EmojiSend = 92,        // '\': send the chosen emoji
    Emoji0 = 93,           // ']': choose emoji 0, up to emoji 5
    EmojiLast = 98,
    // ---- the replays (replay/list.h) ----
    OpenReplays = 'q',     // home: open the list
    PlayReplay = 'r',      // a row: play it (the sprite's cardIndex is the row)
    DeleteReplay = 's',    // a row's delete button: ask, then delete
    ReplaysPage = 't',     // page buttons (cardIndex -1 back, +1 on)
    // ---- no action ----
    Swallow = 254,         // no action, but stops the search (panel backgrounds)
    None = 255,            // no action: never stops a search, never covers
};

constexpr std::uint8_t Code(Action action) { return static_cast<std::uint8_t>(action); }

// Every action's codes: a single code, or a run from first to last.
struct ActionCodes {
    Action first;
    Action last;
};

inline constexpr ActionCodes kActionCodes[] = {
    {Action::Table, Action::Table},
    {Action::Avatar, Action::Avatar},
    {Action::Stock, Action::Stock},
    {Action::DiscardSeat0, Action::DiscardSeat2},
    {Action::MeldSeat0, Action::MeldSeat2},
    {Action::ResultPanel, Action::ResultPanel},
    {Action::RevealedHands, Action::RevealedHands},
    {Action::GroupCard, Action::GroupCard},
    {Action::HandCard0, Action::HandCardLast},
    {Action::GroupButton, Action::GroupButton},
    {Action::UngroupButton, Action::UngroupButton},
    {Action::FightButton, Action::FightButton},
    {Action::LeaveWaiting, Action::LeaveWaiting},
    {Action::CreateGame, Action::CreateGame},
    {Action::JoinGame, Action::JoinGame},
    {Action::JoinPublic, Action::JoinPublic},
    {Action::FriendCode, Action::FriendCode},
    {Action::PickerFirst, Action::PickerLast},
    {Action::Close, Action::Close},
    {Action::CashOut, Action::CashOut},
    {Action::Profile, Action::Profile},
    {Action::Referral, Action::Referral},
    {Action::ClosePanel, Action::ClosePanel},
    {Action::Agent, Action::Agent},
    {Action::AgentCashIn, Action::AgentCashIn},
    {Action::Help, Action::Help},
    {Action::AddECoins, Action::AddECoins},
    {Action::Wheel, Action::Wheel},
    {Action::FreeSpin, Action::FreeSpin},
    {Action::EmojiChooser, Action::EmojiChooser},
    {Action::EmojiSend, Action::EmojiSend},
    {Action::Emoji0, Action::EmojiLast},
    {Action::OpenReplays, Action::OpenReplays},
    {Action::PlayReplay, Action::PlayReplay},
    {Action::DeleteReplay, Action::DeleteReplay},
    {Action::ReplaysPage, Action::ReplaysPage},
    {Action::Swallow, Action::Swallow},
    {Action::None, Action::None},
};

// True when every run of the list is in order and no code belongs to two runs.
template <std::size_t N>
constexpr bool ActionCodesApart(const ActionCodes (&list)[N]) {
    bool taken[256] = {};
    for (const ActionCodes& a : list) {
        if (Code(a.first) > Code(a.last)) return false;
        for (int c = Code(a.first); c <= Code(a.last); ++c) {
            if (taken[c]) return false;
            taken[c] = true;
        }
    }
    return true;
}
static_assert(ActionCodesApart(kActionCodes), "two actions share a code: give the new one a code of its own");

}  // namespace gfx
