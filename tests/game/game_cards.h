// Cards by name for the game tests: "5H", "TD" (ten), "AS", "KC", jokers "X1" and
// "X2"; and a round laid out by hand, with every card not placed put in the stock.
#pragma once

#include <sstream>
#include <string>

#include "game/engine.h"

namespace gametest {

inline game::Card C(const std::string& name) {
    if (name.size() == 2 && name[0] == 'X') return {game::kSuitJoker, static_cast<std::uint8_t>(name[1] - '0')};
    const std::string ranks = "A23456789TJQK";
    const std::string suits = "CDHS";
    return {static_cast<std::uint8_t>(suits.find(name[1]) + 1), static_cast<std::uint8_t>(ranks.find(name[0]) + 1)};
}

// "5H 6H X1" -> cards.
inline game::Cards Cs(const std::string& names) {
    std::istringstream in(names);
    game::Cards out;
    std::string n;
    while (in >> n) out.push_back(C(n));
    return out;
}

// Fills the stock with every card the state does not hold yet (in pack order, so
// the stock's top is the red joker X2 unless it is placed), keeping `stockTop`
// cards on top when given (the first listed is drawn first).
inline void FillStock(game::RoundState& s, const game::Cards& stockTop = {}) {
    s.stock.clear();
    game::Cards placed;
    for (const auto& h : s.hands) {
        const game::Cards all = h.AllCards();
        placed.insert(placed.end(), all.begin(), all.end());
    }
    for (const auto& pile : s.discards) placed.insert(placed.end(), pile.begin(), pile.end());
    for (const auto& m : s.melds) placed.insert(placed.end(), m.cards.begin(), m.cards.end());
    placed.insert(placed.end(), stockTop.begin(), stockTop.end());
    for (game::Card c : game::FullPack()) {
        if (game::IndexOf(placed, c) < 0) s.stock.push_back(c);
    }
    for (auto it = stockTop.rbegin(); it != stockTop.rend(); ++it) s.stock.push_back(*it);
}

// A round at seat 0's turn in the given phase, laid out by hand: seat 0 holds `own`
// and has a meld of the jack, queen and king of spades (id 1); seat 1 has a meld of
// sevens (id 2) and holds K Q 9 4 (33 points); seat 2 has no meld and holds A 5 6 8
// (20 points); every other card is in the stock.
inline game::RoundState LaidRound(const std::string& own, game::Phase phase) {
    game::RoundState s;
    s.turn = 0;
    s.phase = phase;
    s.hands[0].loose = Cs(own);
    s.hands[1].loose = Cs("KH QH 9S 4D");
    s.hands[2].loose = Cs("AH 5S 6D 8C");
    s.melds.push_back({1, 0, Cs("JS QS KS")});
    s.melds.push_back({2, 1, Cs("7C 7D 7H")});
    s.nextMeldId = 3;
    FillStock(s);
    return s;
}

inline game::Play P(game::PlayKind kind, int seat, const std::string& cards = "") {
    game::Play p;
    p.kind = kind;
    p.seat = seat;
    p.cards = Cs(cards);
    return p;
}

}  // namespace gametest
