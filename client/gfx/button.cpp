/*
 * Keeps every Button in one map keyed by sprite ID and hit-tests points against it. FindButtonAt
 * walks that map in ascending ID, keeping Buttons of the current screen whose rectangle holds the
 * point and whose sprite is visible, then asks IsCovered whether a later-drawn Button with an
 * action hides it.
 */
#include "gfx/button.h"

#include "core/screen.h"

namespace gfx {

ButtonMap& Buttons() {
    static ButtonMap map;
    return map;
}

bool Contains(const Button& b, float x, float y) {
    return b.centerX - b.width * 0.5f <= x && x <= b.centerX + b.width * 0.5f &&
           b.centerY - b.height * 0.5f <= y && y <= b.centerY + b.height * 0.5f;
}

bool IsCovered(const Sprite& sprite, std::int32_t x, std::int32_t y) {
    const std::int32_t current = core::Screen().CurrentState;
    for (const auto& [id, b] : Buttons()) {
        if (b.state != current) continue;
        if (!Contains(b, static_cast<float>(x), static_cast<float>(y))) continue;
        const Sprite* t = FindSprite(b.spriteId);
        // The tested sprite's own Button never covers it, since its drawOrder is not greater than
        // itself; a Button without a sprite covers nothing.
        if (t != nullptr && t->visible && b.action != kActionNone && t->drawOrder > sprite.drawOrder) return true;
    }
    return false;
}

const Button* FindButtonAt(float x, float y, HitRule rule) {
    const std::int32_t current = core::Screen().CurrentState;
    for (const auto& [id, b] : Buttons()) {
        if (b.state != current || !Contains(b, x, y)) continue;
        const Sprite* s = FindSprite(b.spriteId);
        if (s == nullptr || !s->visible) continue;
        // Hover accepts kActionNone Buttons for their cursor; Swallow (254) still passes here, so
        // a panel background ends a click search without an action.
        if (rule == HitRule::Click && b.action == kActionNone) continue;
        // The point is truncated toward zero for the cover test, e.g. 10.7 becomes 10.
        if (IsCovered(*s, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y))) continue;
        return &b;
    }
    return nullptr;
}

}  // namespace gfx
