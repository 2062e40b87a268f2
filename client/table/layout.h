// What the table's files share: drawn sizes, the named anchors of the layout, the
// one slide step every moving record takes, text drawing and the report packet.
// Internal to the table folder.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "core/screen.h"
#include "gfx/button.h"
#include "gfx/sprite.h"
#include "table/model.h"
#include "wire/packets_out.h"

namespace table {

inline constexpr std::int32_t kTableState = core::kScreenTable;   // every table Button reacts here
inline constexpr float kFightLabelFullFontSize = 50.0f;                // a fight label stops growing here
inline constexpr std::uint32_t kFightLabelHoldMs = 1000;               // a fight label rests this long at the centre
inline constexpr float kSlideStep = 10.0f;                          // units per frame of discards, melds, labels
inline constexpr std::uint8_t kOpaque = 255;                        // alpha of cards and most pictures

// ---- Bounds of what packets append ----------------------------------------------------
// A round has 54 cards, so no real round comes near these; past a bound an event
// that would append is ignored (or cut), so a peer cannot grow memory or per-frame work.
inline constexpr std::size_t kDeckCards = 54;
inline constexpr std::size_t kMaxDiscards = kDeckCards;          // cards on one seat's pile
inline constexpr std::size_t kMaxMelds = kDeckCards / 3;         // melds of one seat (three cards at least)
inline constexpr std::size_t kMaxMeldCards = kDeckCards;         // cards of one meld, lay-offs included
inline constexpr std::size_t kMaxDealQueue = kDeckCards;         // cards in flight
inline constexpr std::size_t kMaxRevealedCards = kDeckCards;     // a seat's revealed loose cards
inline constexpr std::size_t kMaxRevealedGroups = kDeckCards / 3;  // a seat's revealed groups
inline constexpr std::size_t kMaxGroups = kDeckCards / 3;        // the local hand's groups
inline constexpr std::size_t kMaxHeldCards = kDeckCards;         // the hand, whatever lands or comes back to it
inline constexpr std::size_t kMaxBanners = 16;                   // queued play banners (each lives 2 s)
inline constexpr std::size_t kMaxNameLength = 32;                // bytes of a seat name kept for drawing

struct Size {
    float w = 0.0f;
    float h = 0.0f;
};

// Drawn size (width x scaleX, height x scaleY) of a sprite; zero when not loaded.
Size DrawnSize(std::int32_t id);
// Stored centre of a sprite; (0, 0) when not loaded.
Point CentreOf(std::int32_t id);

// cw, ch: the drawn size of a table-series card (sprite 502); cw6, ch6: of a hand-series card (602).
Size TableCardSize();
Size HandCardSize();


// One axis of a slide: moves v by step towards target in the fixed direction, with
// no clamping. True when it moved.
bool SlideAxis(float& v, float target, std::uint8_t dir, float step);

// dir flag of a new record: 1 when the target lies at a larger coordinate.
inline std::uint8_t DirTo(float start, float target) { return target > start ? 1 : 0; }

// The seat name for drawing ("" for no seat).
const std::string& SeatName(std::int32_t seat);

// A line of text and its size in pixels, measured before it is placed.
struct TextLine {
    std::string text;
    std::int32_t size = 0;
    SDL_Color colour{};
    int w = 0;
    int h = 0;
};
TextLine RenderLine(const std::string& text, std::int32_t size, SDL_Color colour);
// Draws the line centred at (x, y) at its own size.
void DrawLine(const TextLine& line, float x, float y);

// One request through the installed sender (table/actions.h); false when none is
// installed or it did not go out.
bool Send(const net::OutFrame& frame);

// A number in a small dark box centred at (x, y): the cards left in the stock, the
// cards of a folded meld, the seconds of a turn.
void DrawCountBadge(float x, float y, int number, SDL_Color box);
inline constexpr SDL_Color kBadgeBox{10, 10, 10, 215};
inline constexpr SDL_Color kBadgeUrgent{190, 30, 30, 230};

// A box drawn without a picture that takes clicks: sprite id (registered on first use,
// with no texture) gets the box's size and place and a Button with action, on top of
// everything drawn before it. HideClickBox takes it away when the box is not drawn.
void DrawClickBox(std::int32_t id, const SDL_Rect& box, std::uint8_t action);
void HideClickBox(std::int32_t id);

// The round's end, closed by a click: the result panel, the revealed hands.
void CloseResultPanel();
void CloseRevealedHands();

// The result panel's words: how the round ended and who called or went out (empty
// when the server told no seat's part), and each seat's cards left with their points
// ("Ana: 4 cards, 23 points", or the counts alone when no points were told).
std::string RoundEndSummary();
std::string SeatTotalsLine();
// What a seat pays in all (the sum of its categories; 0 for the winner), what the winner
// collects (the losers' totals), and the player's balance line: the balance told after
// the result with its change ("Your balance: 850 eCoins (-150)"); empty when not seated.
std::int64_t SeatTotal(const SeatResult& r);
std::int64_t WinnerCollects();
std::string ResultBalanceLine();

// Common step "report": packet F2/02.
void Report();
// Common step "clear the local pick": the ButtonMap and the selection emptied.
void ClearLocalPick();

// Frame parts, in the order the table frame draws them.
void DrawDiscardPiles();
void DrawMelds();
void DrawPlates();
void DrawTurnBar();
void DrawRoundCountdown();
void DrawPeekOverlay();
void DrawFightButton();
void DrawFightLabels();
void DrawFlyingCards();
void DrawHandAndGroups(bool buttons = true);   // buttons: the group and ungroup buttons
void DrawTurnCue();
void DrawResultPanel();
void DrawRevealedHands();
void DrawBanners();

// What the meld layout of a seat is given this frame: its side, its melds' sizes and
// whether each shows spread out, its part of the felt, the boxes no meld may cover.
struct MeldLayoutIn;
MeldLayoutIn MeldLayoutInputOf(std::int32_t seat);

// Where a seat's discards come to rest: the centre of its pile.
Point PileRestOf(std::int32_t seat);

// Where the hand row and the groups lie: the box around every card the hand drawing
// places (empty when there is none).
SDL_Rect HandArea();

// The fight call of packets F3/07 and F3/08.
void FightCall(std::int32_t seat);

}  // namespace table
