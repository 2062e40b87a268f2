// The prize wheel: the server's answer (F2/0D), the swipe gesture that launches the
// wheel, and the drawing of screen 9 with the turning, the tick and the stop.
//
//   state         WheelState and the swipe reset
//   OnSpinResult  not eligible, or the wheel opens with its hints
//   swipe         press, downward motions (5 degrees each), release launches; a click
//                 on the hub launches at a random strength, a click elsewhere does nothing
//   turning       by the clock from the launch: the same spin at any frame rate
//   DrawSpinWheel close button, wheel, arrow, caption, then one step of turning
#include "screens/wheel.h"

#include <SDL.h>

#include <algorithm>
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
constexpr float kLaunchDivisor = 10.0f;               // launch strength = swiped degrees / 10
constexpr float kStopFactor = 500.0f;                 // the stop lies 500 launch strengths ahead
constexpr float kTickDegrees = 5.0f;                  // one tick per 5 degrees turned
constexpr float kMinSpeed = 0.05f;                    // the slowing's floor, degrees per 1/60 s
// A spin lasts 2.5 s and 1 ms more for every degree it turns, at most 7 s: a ten-step
// swipe (2500 degrees) turns for 5 s, 300 frames at 60 a second.
constexpr float kSpinBaseMs = 2500.0f;
constexpr float kSpinMsPerDegree = 1.0f;
constexpr float kSpinMaxMs = 7000.0f;
constexpr float kSixtiethMs = 1000.0f / 60.0f;        // the unit of WheelSpeed
// The red SPIN hub: a disc of radius 54 on the 560-px wheel picture.
constexpr float kHubShare = 54.0f / 560.0f;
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
    w.PressOnHub = false;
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

// Sets the wheel going: `degrees` of swipe carry it 50 times as far, to an absolute stop
// angle, in a time that depends on that distance only.
void Launch(float degrees) {
    WheelState& w = Wheel();
    w.WheelStartSpeed = degrees / kLaunchDivisor;
    w.WheelStopAngle = w.WheelStartSpeed * kStopFactor + w.WheelAngle;
    w.LaunchAngle = w.WheelAngle;
    w.SpinMs = SpinDurationMs(w.WheelStopAngle - w.LaunchAngle);
    w.LaunchNs = platform::MonotonicNs();
    w.LastTurnNs = w.LaunchNs;
    // Degrees per 1/60 s at the start of the slowing below.
    w.WheelSpeed = std::max(kMinSpeed, 2.0f * (w.WheelStopAngle - w.LaunchAngle) / w.SpinMs * kSixtiethMs);
    w.SwipePressed = false;
    w.SwipeReleased = true;
    net::SendPacket(net::BuildWheelRequest(kWheelSpin));
}

// One frame's turn, by the time since the launch: the wheel slows evenly (friction) from
// the launch to the stop angle, which it reaches when the spin's time is up, whatever the
// frame rate. The frame that lands on the stop angle only places the wheel there; the next
// one, drawn at rest, reads the pixel under the arrow.
void Turn(const gfx::Sprite* arrow) {
    WheelState& w = Wheel();
    if (w.WheelAngle >= w.WheelStopAngle) {
        w.WheelSpeed = 0.0f;
        w.WheelTickAccum = 0.0f;
        if (arrow != nullptr) ReportStop(*arrow);
        return;
    }
    const std::uint64_t now = platform::MonotonicNs();
    const float elapsedMs = static_cast<float>(static_cast<double>(now - w.LaunchNs) / 1e6);
    const float frameMs = static_cast<float>(static_cast<double>(now - w.LastTurnNs) / 1e6);
    w.LastTurnNs = now;
    const float u = std::min(1.0f, elapsedMs / w.SpinMs);
    const float distance = w.WheelStopAngle - w.LaunchAngle;
    const float left = 1.0f - u;
    float next = w.LaunchAngle + distance * (1.0f - left * left);
    // Never slower than the floor, so the last degrees do not crawl.
    next = std::max(next, w.WheelAngle + kMinSpeed * frameMs / kSixtiethMs);
    if (u >= 1.0f || next >= w.WheelStopAngle) next = w.WheelStopAngle;
    const float step = next - w.WheelAngle;
    w.WheelAngle = next;
    w.WheelSpeed = std::max(kMinSpeed, 2.0f * distance * left / w.SpinMs * kSixtiethMs);
    w.WheelTickAccum += step;
    if (w.WheelTickAccum >= kTickDegrees) {
        w.WheelTickAccum = 0.0f;
        gfx::PlaySound(gfx::SoundSlot::Tak);
    }
    // The wheel moves every frame, even where its picture barely changes: no rest.
    gfx::RedrawAt(platform::TicksMs());
}

}  // namespace

WheelState& Wheel() {
    static WheelState state;
    return state;
}

void ResetWheel() { Wheel() = WheelState{}; }

float SpinDurationMs(float degrees) {
    return std::min(kSpinMaxMs, kSpinBaseMs + kSpinMsPerDegree * std::max(0.0f, degrees));
}

bool OnWheelHub(std::int32_t x, std::int32_t y) {
    const gfx::Sprite* s = gfx::FindSprite(gfx::kSpriteSpinWheel);
    if (s == nullptr || !s->visible) return false;
    const float r = s->width * s->scaleX * kHubShare;
    const float dx = static_cast<float>(x) - s->centerX;
    const float dy = static_cast<float>(y) - s->centerY;
    return dx * dx + dy * dy <= r * r;
}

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
    w.PressOnHub = OnWheelHub(x, y);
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

void SwipeRelease(std::int32_t x, std::int32_t y) {
    WheelState& w = Wheel();
    if (!WheelShown() || !w.SwipePressed) return;
    const float d = w.WheelAngle - w.PressAngle;
    if (d < 0.0f) {
        w.WheelAngle = 0.0f;
        w.PressAngle = 0.0f;
        return;
    }
    if (d == 0.0f) {
        // No swipe. The hub is the wheel's button: a click there spins at a strength
        // drawn from a swipe's range. A click elsewhere does nothing and spends nothing,
        // so the next swipe still works.
        w.SwipePressed = false;
        if (!w.PressOnHub || !OnWheelHub(x, y)) return;
        const int steps = kHubMinDegrees / static_cast<int>(kSwipeStep) +
                          std::rand() % ((kHubMaxDegrees - kHubMinDegrees) / static_cast<int>(kSwipeStep) + 1);
        Launch(static_cast<float>(steps) * kSwipeStep);
        return;
    }
    Launch(d);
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
