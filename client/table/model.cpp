/*
 * Holds the current table's model: maps server seat numbers to screen sides and anchor points,
 * counts the cards the model holds against a one-deck limit, clears round state and lays out the
 * table picture and side avatars. All state is reached through Model(), the current table's model,
 * and Prefs(), a function-local static. LayOutTable reads localSeat through LeftSeat/RightSeat, so
 * it picks kNoSprite avatars until a seat is set. SeatAnchor then reads the avatar centres it
 * placed. FitOnTable trims a play to the room TableRoom leaves, and TableRoom counts through
 * CardsOnTable.
 */
#include "table/model.h"

#include <algorithm>

#include "gfx/button.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "gfx/video.h"
#include "table/table.h"

namespace table {
namespace {

constexpr std::int32_t kRightOffset = 1;   // the right seat is one on from the local seat
constexpr std::int32_t kLeftOffset = 2;    // the left seat is two on

// Rejects kNotSeated (-1) as well as any number from kSeatCount up, so every mapping below can
// test seats with this one check.
bool IsSeat(std::int32_t seat) { return seat >= 0 && seat < kSeatCount; }

// The drawn size of a sprite, or zero when it is not loaded.
Point DrawnSize(std::int32_t id) {
    const gfx::Sprite* s = gfx::FindSprite(id);
    if (s == nullptr) return {};
    // Width and height are multiplied by the sprite's scale, so this is the size on screen, not
    // the size of the source picture.
    return {s->width * s->scaleX, s->height * s->scaleY};
}

void SetCentre(std::int32_t id, float x, float y) {
    // An unloaded sprite is skipped without notice, and so is Hide below.
    if (gfx::Sprite* s = gfx::FindSprite(id)) {
        s->centerX = x;
        s->centerY = y;
    }
}

void Hide(std::int32_t id) {
    if (gfx::Sprite* s = gfx::FindSprite(id)) s->visible = false;
}

}  // namespace

TableModel& Model() { return Current().model; }

TablePrefs& Prefs() {
    static TablePrefs prefs;
    return prefs;
}

// ---- Seat mapping ----------------------------------------------------------------------

std::int32_t RightSeat() {
    const std::int32_t local = Model().localSeat;
    // For example, local seat 2 gives right seat (2+1)%3 = 0; LeftSeat gives (2+2)%3 = 1.
    return IsSeat(local) ? (local + kRightOffset) % kSeatCount : kNotSeated;
}

std::int32_t LeftSeat() {
    const std::int32_t local = Model().localSeat;
    return IsSeat(local) ? (local + kLeftOffset) % kSeatCount : kNotSeated;
}

SeatSide SideOf(std::int32_t seat) {
    if (!IsSeat(seat) || !IsSeat(Model().localSeat)) return SeatSide::None;
    if (seat == Model().localSeat) return SeatSide::Local;
    // With three seats, any valid seat that is neither local nor right must be the left one.
    return seat == RightSeat() ? SeatSide::Right : SeatSide::Left;
}

Point SeatAnchor(std::int32_t seat) {
    const TableModel& m = Model();
    switch (SideOf(seat)) {
        case SeatSide::Local: {
            const gfx::Sprite* t = gfx::FindSprite(gfx::kSpriteCardTable);
            // If the table sprite is not loaded, x falls back to 0; y is the tableBottomY stored
            // by LayOutTable.
            return {t ? t->centerX : 0.0f, m.tableBottomY};
        }
        case SeatSide::Right:
        case SeatSide::Left: {
            const std::int32_t avatar = SideOf(seat) == SeatSide::Right ? m.rightAvatar : m.leftAvatar;
            const gfx::Sprite* a = gfx::FindSprite(avatar);
            return a ? Point{a->centerX, a->centerY} : Point{};
        }
        case SeatSide::None: break;
    }
    return {};
}

// ---- Operations ------------------------------------------------------------------------

void RemoveFromHand(std::span<const Card> cards) {
    std::vector<Card>& hand = Model().hand;
    for (const Card& c : cards) {
        for (auto it = hand.begin(); it != hand.end(); ++it) {
            // The break is needed because erase invalidates it. It also means only one copy goes
            // per listed card, so a card listed twice removes two equal hand cards.
            if (*it == c) {
                hand.erase(it);
                break;
            }
        }
    }
}

void ClearRoundPick() {
    TableModel& m = Model();
    // Card{} has suit 0, the "none" value for lastDrawn.
    for (Seat& seat : m.seats) seat.lastDrawn = Card{};
    Hide(gfx::kSpriteUngroupButton);
    m.selection.clear();
    m.drag = DragState{};
}

namespace {

// The local player's cards: the hand and every group.
std::vector<Card> OwnCards() {
    const TableModel& m = Model();
    std::vector<Card> own = m.hand;
    for (const CardGroup& entry : m.groups) {
        // Each group entry is a map, so every key's cards are appended in key order.
        for (const auto& [id, cards] : entry) own.insert(own.end(), cards.begin(), cards.end());
    }
    return own;
}

}  // namespace

std::size_t CardsOnTable() {
    const TableModel& m = Model();
    // The local seat's revealed hand shows its own hand and groups again at the round's
    // end: only a card those do not hold is one more on the table.
    std::vector<Card> held = OwnCards();
    std::size_t n = held.size();
    const auto shown = [&](std::int32_t seat, const std::vector<Card>& cards) {
        std::size_t more = 0;
        for (const Card& c : cards) {
            // Only the local seat's revealed cards are matched against held, and each match is
            // erased so it cannot cancel a second copy. Example: a hand of 10 plus a 3-card group
            // gives n = 13. If the local reveal shows those same 13, every card matches and n
            // stays 13, while each opponent card adds 1.
            const auto it = seat == m.localSeat ? std::find(held.begin(), held.end(), c) : held.end();
            if (it != held.end()) {
                held.erase(it);
            } else {
                more += 1;
            }
        }
        return more;
    };
    for (std::int32_t s = 0; s < kSeatCount; ++s) {
        const Seat& seat = m.seats[s];
        n += seat.discards.size() + shown(s, seat.revealedCards);
        for (const Meld& meld : seat.melds) n += meld.size();
        for (const std::vector<Card>& group : seat.revealedGroups) n += shown(s, group);
    }
    return n;
}

std::size_t TableRoom() {
    const std::size_t n = CardsOnTable();
    // Clamps at 0: both values are unsigned, so subtracting a larger n would wrap around.
    return n >= kTableCardLimit ? 0 : kTableCardLimit - n;
}

std::vector<Card> FitOnTable(std::int32_t seat, const std::vector<Card>& cards) {
    // A local play (or the local reveal) takes its cards from the hand and groups: those
    // move rather than add.
    std::vector<Card> held = seat == Model().localSeat ? OwnCards() : std::vector<Card>{};
    std::size_t room = TableRoom();
    std::vector<Card> fit;
    for (const Card& c : cards) {
        const auto it = std::find(held.begin(), held.end(), c);
        // Each held card moves rather than adds, so it fits without using room. Example: room 1
        // and a local play of A, B, C where only A and B are held: A and B match, C takes the last
        // room, and all three fit. A fourth unheld card would reach the continue and be dropped.
        if (it != held.end()) {
            held.erase(it);
        } else if (room > 0) {
            room -= 1;
        } else {
            continue;
        }
        fit.push_back(c);
    }
    return fit;
}

void ResetTable() {
    TableModel& m = Model();
    ClearRoundPick();
    m.revealActive = false;
    // The countdown bar stops; its duration stays.
    m.roundTimerStart = 0;
    m.turnSeat = 0;
    m.turnDuration = 0;
    m.peekUntil = 0;
    m.fightOrder = 0;
    m.lastFighter = kNoFighter;
    m.firstFighter = kNoFighter;
    Hide(gfx::kSpriteFightButton);
    Hide(gfx::kSpriteGroupButton);
    m.fightButtonVisible = false;
    m.leaving = false;
    m.hand.clear();
    for (SeatInfo& info : m.seatInfo) info.plateCount = 0;
    // Empties the shared ButtonMap, so every button registered for the round is gone.
    gfx::Buttons().clear();
    m.dealQueue.clear();
    m.groups.clear();
    for (Seat& seat : m.seats) {
        seat.revealedCards.clear();
        seat.revealedGroups.clear();
        seat.melds.clear();
        seat.discards.clear();
    }
    for (FightBanner& banner : m.fightBanners) {
        banner.active = 0;
        banner.holdUntil = 0;
        banner.fontSize = 0.0f;
        banner.done = 0;
        banner.order = 0;
    }
    m.dealtCount = 0;
    m.landingsCounted = 0;
}

void ResetTableKeepingRevealedHands() {
    TableModel& m = Model();
    // ResetTable clears revealActive and every seat's revealed lists. Both are saved here first
    // and restored after, so only those survive the reset.
    const bool revealed = m.revealActive;
    Seat kept[kSeatCount];
    for (int s = 0; s < kSeatCount; ++s) {
        kept[s].revealedCards = std::move(m.seats[s].revealedCards);
        kept[s].revealedGroups = std::move(m.seats[s].revealedGroups);
    }
    ResetTable();
    m.revealActive = revealed;
    for (int s = 0; s < kSeatCount; ++s) {
        m.seats[s].revealedCards = std::move(kept[s].revealedCards);
        m.seats[s].revealedGroups = std::move(kept[s].revealedGroups);
    }
}

bool WearsCrown(std::int32_t seat) {
    const TableModel& m = Model();
    // A crown seat that names no seated player (none yet, or a seat without a name) is drawn nowhere.
    return IsSeat(seat) && m.crownSeat == seat && !m.seatInfo[seat].name.empty();
}

bool IsOwnTurn() {
    const TableModel& m = Model();
    // A player who asked to leave is played for by the server: the turn is not the player's to take.
    return IsSeat(m.localSeat) && m.turnSeat == m.localSeat && m.turnDuration != 0 && !m.revealActive &&
           m.firstFighter == kNoFighter && !m.leaving;
}

bool RoundInPlay() {
    const TableModel& m = Model();
    // Once revealActive is set, the round is over even if the hand still holds cards.
    return IsSeat(m.localSeat) && !m.revealActive && (!m.hand.empty() || !m.groups.empty());
}

void NotePointer(float x, float y) { Model().pointer = Point{x, y}; }

void LayOutTable() {
    TableModel& m = Model();
    const std::int32_t left = LeftSeat();
    const std::int32_t right = RightSeat();
    // The avatar sprite is the side's base id offset by the server seat number, so each seat keeps
    // its own picture whichever side it lands on.
    m.leftAvatar = left == kNotSeated ? kNoSprite : gfx::kSpriteAvatarLeft + left;
    m.rightAvatar = right == kNotSeated ? kNoSprite : gfx::kSpriteAvatarRight + right;

    const Point table = DrawnSize(gfx::kSpriteCardTable);        // Wt, Ht
    const float faceDownW = DrawnSize(gfx::kSpriteFaceDownCard).x;   // Ws
    // The window width is divided as an integer before the cast, so an odd width loses the half
    // pixel.
    const float halfWindow = static_cast<float>(gfx::kWindowWidth / 2);
    const float midY = table.y * 0.5f;
    SetCentre(gfx::kSpriteCardTable, halfWindow, midY);
    // The table is centred at half its height from y = 0, so its bottom edge is at its full
    // height.
    m.tableBottomY = table.y;
    // These hold until the avatars are first drawn, which stores their drawn centres.
    if (m.leftAvatar != kNoSprite) {
        // The left avatar's centre is half a face-down card in from the table's left edge.
        // Example: window 800, table 600 wide, card 40: 400 - 300 + 20 = 120. The right one
        // mirrors this: 300 + 400 - 20 = 680.
        SetCentre(m.leftAvatar, halfWindow - table.x * 0.5f + faceDownW * 0.5f, midY);
    }
    if (m.rightAvatar != kNoSprite) {
        SetCentre(m.rightAvatar, table.x * 0.5f + halfWindow - faceDownW * 0.5f, midY);
    }
}

void ClearHand() { Model().hand.clear(); }

void ClearTableLists() {
    TableModel& m = Model();
    m.dealQueue.clear();
    m.groups.clear();
    m.selection.clear();
    m.peekCards.clear();
    m.banners.clear();
    for (Seat& seat : m.seats) {
        seat.discards.clear();
        seat.melds.clear();
        seat.revealedGroups.clear();
        seat.revealedCards.clear();
    }
}

void ResetTableModel() {
    // Assigns fresh value-initialised objects, so every field returns to its declared default,
    // including localSeat = kNotSeated and pointer (-1, -1).
    Model() = TableModel{};
    Prefs() = TablePrefs{};
}

}  // namespace table
