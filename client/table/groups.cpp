// Groups of the local hand: packet F3/05 moves hand cards into a new group, packet
// F3/06 puts a group's cards back at the end of the hand.
#include <algorithm>
#include <cstddef>

#include "gfx/button.h"
#include "gfx/sound.h"
#include "wire/packets.h"
#include "table/events.h"
#include "table/layout.h"
#include "wire/frame.h"

namespace table {
namespace {

constexpr std::size_t kCardBytes = 2;     // a card pair: suit, rank
constexpr std::uint8_t kMinGroupCards = 3;

}  // namespace

void OnGroup(const wire::FrameReader& f) {
    using namespace net::rx::group;
    std::int32_t groupId = 0;
    std::uint8_t seat = 0, count = 0;
    if (!f.I32(kGroupId, groupId) || !f.U8(kSeat, seat) || !f.U8(kCount, count) || count < kMinGroupCards) return;
    TableModel& m = Model();
    if (static_cast<std::int32_t>(seat) != m.localSeat) {
        gfx::PlaySound(gfx::SoundSlot::Group);
        return;
    }
    if (m.groups.size() >= kMaxGroups) return;
    gfx::Buttons().clear();
    std::vector<Card> cards;
    m.selection.clear();
    // A card that leaves the hand only moves; any other adds to the table and must fit.
    std::size_t room = TableRoom();
    for (std::size_t i = 0; i < count && cards.size() < kMaxHeldCards; ++i) {
        Card c;
        if (!f.U8(kCards + i * kCardBytes, c.suit) || !f.U8(kCards + i * kCardBytes + 1, c.rank)) break;
        const bool held = std::find(m.hand.begin(), m.hand.end(), c) != m.hand.end();
        if (!m.resumeMode && held) {
            const Card one[] = {c};
            RemoveFromHand(one);
        } else if (room > 0) {
            room -= 1;
        } else {
            continue;
        }
        cards.push_back(c);
    }
    CardGroup entry;
    entry.emplace(groupId, std::move(cards));
    m.groups.push_back(std::move(entry));
    Report();
    if (!m.resumeMode) gfx::PlaySound(gfx::SoundSlot::Group);
}

void OnUngroup(const wire::FrameReader& f) {
    using namespace net::rx::ungroup;
    std::uint8_t id = 0, seat = 0;
    if (!f.U8(kGroupId, id) || !f.U8(kSeat, seat)) return;
    TableModel& m = Model();
    if (static_cast<std::int32_t>(seat) != m.localSeat) return;
    gfx::Buttons().clear();
    // The packet carries one byte of the 32-bit id: a group of id 256 or more never matches.
    for (std::size_t e = 0; e < m.groups.size(); ++e) {
        const auto match = m.groups[e].find(static_cast<std::int32_t>(id));
        if (match == m.groups[e].end()) continue;
        for (const Card& c : match->second) {
            if (m.hand.size() < kMaxHeldCards) m.hand.push_back(c);
        }
        m.groups.erase(m.groups.begin() + static_cast<std::ptrdiff_t>(e));
        break;
    }
    Report();
    gfx::PlaySound(gfx::SoundSlot::Down);
}

}  // namespace table
