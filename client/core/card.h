// A card: two bytes, suit then rank (wire/card.h holds the type and its suits).
//
// Every folder of the client names it core::Card; the request builders of wire/
// take the same type, so a card goes out exactly as the model holds it.
#pragma once

#include "wire/card.h"

namespace core {

using wire::Card;
using wire::kSuitClubs;
using wire::kSuitDiamonds;
using wire::kSuitHearts;
using wire::kSuitJoker;
using wire::kSuitNone;
using wire::kSuitSpades;

}  // namespace core
