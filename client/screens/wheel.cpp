// The prize wheel: the server's answer (F2/0D), the swipe gesture that launches the
// wheel, and the drawing of screen 9 with the turning, the tick and the stop.
//
//   state         WheelState and the swipe reset
//   OnSpinResult  not eligible, or the wheel opens with its hints
//   swipe         press, downward motions (5 degrees each), release launches
//   DrawSpinWheel close button, wheel, arrow, caption, then one step of turning
#include "screens/wheel.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "gfx/draw.h"
#include "gfx/button.h"
#include "gfx/sound.h"
#include "gfx/sprite.h"
#include "gfx/sprite_ids.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "account/account.h"
#include "wire/packets.h"
#include "wire/packets_out.h"
#include "net/send.h"
#include "platform/clock.h"
#include "screens/actions.h"
#include "screens/input.h"
#include "screens/notices.h"
#include "screens/packet_events.h"
#include "screens/screens.h"
#include "core/screen.h"
#include "wire/frame.h"

namespace screens {
namespace {

constexpr float kW = static_cast<float>(gfx::kWindowWidth);
constexpr float kH = static_cast<float>(gfx::kWindowHeight);
constexpr float kHalfW = static_cast<float>(gfx::kWindowWidth / 2);
constexpr float kHalfH = static_cast<float>(gfx::kWindowHeight / 2);

constexpr std::uint8_t kModeNotEligible = 0;   // F2/0D modes
constexpr std::uint8_t kModeFree = 1;
constexpr std::uint8_t kModePaid = 2;
constexpr std::uint8_t kWheelSpin = 8;         // F2/07 byte 7: the spin itself

constexpr int kFullTurn = 360;
constexpr float kSwipeStep = 5.0f;                    // degrees per downward motion event
constexpr std::uint64_t kSwipeMaxNs = 1000000000ull;  // a swipe must end within a second of the press
constexpr float kLaunchDivisor = 10.0f;               // launch speed = swiped degrees / 10
constexpr float kStopFactor = 500.0f;                 // the stop lies 500 launch speeds ahead
constexpr float kTickDegrees = 5.0f;                  // one tick per 5 degrees turned
constexpr float kMinSpeed = 0.05f;                    // the deceleration's floor
constexpr float kPixelBelowArrow = 3.0f;              // the value is read this far below the arrow's tip
constexpr std::uint8_t kDrawAlpha = 250;
constexpr std::int32_t kCaptionSize = 20;
constexpr SDL_Color kCaptionColour{245, 245, 245, 240};
constexpr std::size_t kNoticeBufferSize = 100;

constexpr char kNotEligible[] = "You are not eligible for a free spin yet.";
constexpr char kEligible[] = "You are eligible for a free spin.";
constexpr char kSpinCost[] = "Each Spin will cost you %d eCoins.";
constexpr char kSwipeHint[] = "Swipe down the right side of Spin Wheel gently.";
constexpr char kFreeCaption[] = "Free eCoins SPIN";
constexpr char kCostCaption[] = "%d eCoins per SPIN";

void PushWheelNotice(const char* text) { PushNotice(kOwnNoticeKind, kOwnNoticeStyle, text); }

void ResetSwipe() {
    WheelState& w = Wheel();
    w.WheelSpeed = 0.0f;
    w.SwipeLastY = 0.0f;
    w.SwipePressed = false;
    w.SwipeReleased = false;
    w.WheelValueOffset = 0;
    w.WheelTickAccum = 0.0f;
}

// The wheel sprite when it is shown and (x, y) lies on its drawn rectangle.
bool OnWheel(std::int32_t x, std::int32_t y) {
    const gfx::Sprite* s = gfx::FindSprite(gfx::kSpriteSpinWheel);
    if (s == nullptr || !s->visible) return false;
    const float hw = s->width * s->scaleX * 0.5f;
    const float hh = s->height * s->scaleY * 0.5f;
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    return s->centerX - hw <= fx && fx <= s->centerX + hw && s->centerY - hh <= fy && fy <= s->centerY + hh;
}

bool WheelShown() {
    const gfx::Sprite* s = gfx::FindSprite(gfx::kSpriteSpinWheel);
    return s != nullptr && s->visible;
}

// Reads the frame's pixel under the arrow and reports it, less the server's offset.
void ReportStop(const gfx::Sprite& arrow) {
    const float arrowH = arrow.height * arrow.scaleY;
    SDL_Rect at;
    at.x = static_cast<int>(arrow.centerX);
    at.y = static_cast<int>(arrow.centerY + arrowH * 0.5f + kPixelBelowArrow);
    at.w = 1;
    at.h = 1;
    Uint32 pixel = 0;
    if (gfx::ReadPixels(&at, SDL_PIXELFORMAT_ARGB8888, &pixel, gfx::kWindowWidth * 4) != 0) return;
    const std::uint32_t value = pixel - Wheel().WheelValueOffset;   // wraps like the 32-bit integer it is
    net::SendPacket(net::BuildWheelStop(static_cast<std::int32_t>(value)));
}

void Turn(const gfx::Sprite* arrow) {
    WheelState& w = Wheel();
    w.WheelAngle += w.WheelSpeed;
    w.WheelTickAccum += w.WheelSpeed;
    if (w.WheelTickAccum >= kTickDegrees) {
        w.WheelTickAccum = 0.0f;
        gfx::PlaySound(gfx::SoundSlot::Tak);
    }
    if (w.WheelAngle >= w.WheelStopAngle) {
        w.WheelSpeed = 0.0f;
        w.WheelTickAccum = 0.0f;
        if (arrow != nullptr) ReportStop(*arrow);
        return;
    }
    // Slower as less of the stop angle lies ahead, never below the floor.
    w.WheelSpeed = (1.0f - w.WheelAngle / w.WheelStopAngle) * w.WheelStartSpeed;
    if (w.WheelSpeed < kMinSpeed) w.WheelSpeed = kMinSpeed;
}

}  // namespace

WheelState& Wheel() {
    static WheelState state;
    return state;
}

void ResetWheel() { Wheel() = WheelState{}; }

void StopWheel() {
    // The wheel's hints (eligible, cost, how to swipe) mean nothing on the screen it returns to.
    DropOwnNoticesShownOn(core::kScreenSpinWheel);
    WheelState& w = Wheel();
    w.WheelSpeed = 0.0f;
    w.WheelTickAccum = 0.0f;
}

// ---- The server's answer ------------------------------------------------------------------

void OnSpinResult(const wire::FrameReader& f) {
    using namespace net::rx::spin_result;
    std::uint8_t offset = 0, mode = 0;
    std::uint32_t cost = 0;
    if (!f.U8(kFirst, offset) || !f.U8(kSecond, mode) || !f.U32(kValue, cost)) return;
    if (mode == kModeNotEligible) {
        PushWheelNotice(kNotEligible);
        return;
    }
    if (gfx::Sprite* wheel = gfx::FindSprite(gfx::kSpriteSpinWheel)) wheel->visible = true;
    WheelState& w = Wheel();
    w.PressAngle = 0.0f;
    ResetSwipe();
    w.WheelAngle = static_cast<float>(std::rand() % kFullTurn);
    w.WheelValueOffset = offset;
    w.SpinCost = cost;
    core::ChangeScreen(core::kScreenSpinWheel);
    if (mode == kModeFree) {
        PushWheelNotice(kEligible);
    } else if (mode == kModePaid) {
        char text[kNoticeBufferSize];
        std::snprintf(text, sizeof text, kSpinCost, static_cast<int>(cost));
        PushWheelNotice(text);
    }
    PushWheelNotice(kSwipeHint);
}

// ---- The swipe ------------------------------------------------------------------------------

void SwipePress(std::int32_t x, std::int32_t y) {
    WheelState& w = Wheel();
    if (w.SwipeReleased || !OnWheel(x, y)) return;
    w.PressAngle = w.WheelAngle;
    w.SwipeLastY = static_cast<float>(y);
    w.SwipePressed = true;
    w.SwipePressTime = platform::MonotonicNs();
}

void SwipeMotion(std::int32_t x, std::int32_t y) {
    WheelState& w = Wheel();
    // Motion off the wheel is ignored, not an abort.
    if (!w.SwipePressed || !OnWheel(x, y)) return;
    const float fy = static_cast<float>(y);
    if (platform::MonotonicNs() - w.SwipePressTime >= kSwipeMaxNs || (w.SwipeLastY != 0.0f && fy < w.SwipeLastY)) {
        ResetSwipe();
        return;
    }
    if (fy > w.SwipeLastY) w.WheelAngle += kSwipeStep;
    if (fy < w.SwipeLastY) w.WheelAngle -= kSwipeStep;
    w.SwipeLastY = fy;
}

void SwipeRelease(std::int32_t, std::int32_t) {
    WheelState& w = Wheel();
    if (!WheelShown() || !w.SwipePressed) return;
    const float d = w.WheelAngle - w.PressAngle;
    if (d < 0.0f) {
        w.WheelAngle = 0.0f;
        w.PressAngle = 0.0f;
        return;
    }
    w.WheelSpeed = d / kLaunchDivisor;
    w.WheelStartSpeed = d / kLaunchDivisor;
    w.WheelStopAngle = w.WheelSpeed * kStopFactor + w.WheelAngle;
    w.SwipePressed = false;
    w.SwipeReleased = true;
    net::SendPacket(net::BuildWheelRequest(kWheelSpin));
}

// ---- Drawing ---------------------------------------------------------------------------------

void DrawSpinWheel() {
    WheelState& w = Wheel();
    if (!w.SwipeReleased || w.WheelSpeed == 0.0f) {
        if (const gfx::Sprite* close = gfx::FindSprite(gfx::kSpriteCloseSpinWheel)) {
            const float cw = close->width * close->scaleX;
            const float ch = close->height * close->scaleY;
            gfx::DrawSprite(gfx::kSpriteCloseSpinWheel, kW - (cw * 0.5f) * 1.5f, ch * 1.2f, core::kScreenSpinWheel,
                            gfx::kCursorHand, kActClose, kDrawAlpha);
        }
    }
    gfx::Sprite* wheel = gfx::DrawSprite(gfx::kSpriteSpinWheel, kHalfW, kHalfH, 0.0f, core::kScreenSpinWheel,
                                         gfx::kCursorHand, kActWheel, kDrawAlpha, std::nullopt, w.WheelAngle);
    if (wheel == nullptr) return;
    gfx::MarkDrawnOnTop(wheel);

    // The arrow's top edge on the wheel's top edge.
    const gfx::Sprite* arrowSprite = gfx::FindSprite(gfx::kSpriteSpinArrow);
    const gfx::Sprite* arrow = nullptr;
    if (arrowSprite != nullptr) {
        const float y = wheel->centerY - wheel->height * wheel->scaleY * 0.5f +
                        arrowSprite->height * arrowSprite->scaleY * 0.5f;
        arrow = gfx::DrawSprite(gfx::kSpriteSpinArrow, wheel->centerX, y, core::kScreenSpinWheel, gfx::kCursorNo,
                                gfx::kActionNone, kDrawAlpha);
    }

    char caption[kNoticeBufferSize];
    if (net::Account().freeSpin) {
        std::snprintf(caption, sizeof caption, "%s", kFreeCaption);
    } else {
        std::snprintf(caption, sizeof caption, kCostCaption, static_cast<int>(w.SpinCost));
    }
    int tw = 0, th = 0;
    SDL_Texture* text = gfx::RenderText(caption, kCaptionSize, kCaptionColour, tw, th);
    gfx::DrawTextureCentered(text, wheel->centerX, kH - static_cast<float>(th), static_cast<float>(tw),
                             static_cast<float>(th));

    if (w.WheelSpeed > 0.0f) Turn(arrow);
}

}  // namespace screens
