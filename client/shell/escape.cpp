#include "shell/escape.h"

#include "account/account.h"
#include "core/screen.h"
#include "replay/list.h"

namespace shell {
namespace {

constexpr std::size_t kNicknameMinLength = 3;   // a nickname screen can be left only with a nickname

// The signed-in screens F8 may be pressed on, and that Escape may return to from
// the add-eCoins screen.
bool SignedInScreen(std::int32_t state) {
    switch (state) {
        case core::kScreenReferral:
        case core::kScreenCashIn:
        case core::kScreenHome:
        case core::kScreenJoinMenu:
        case core::kScreenTablePicker:
        case core::kScreenFriendCode:
        case core::kScreenWaiting:
        case core::kScreenTable:
        case core::kScreenCashOut:
        case replay::kScreenReplays: return true;
        default: return false;
    }
}

}  // namespace

std::int32_t BackScreen(std::int32_t current, std::int32_t previous) {
    switch (current) {
        case core::kScreenNickname:
            return net::Account().nickname.size() >= kNicknameMinLength ? core::kScreenHome : kNoBackScreen;
        case core::kScreenOtp: return core::kScreenMobile;   // a mistyped number is typed again
        case core::kScreenReferral:
        case core::kScreenCashIn:
        case core::kScreenSpinWheel:
        case core::kScreenJoinMenu:
        case core::kScreenCashOut:
        case replay::kScreenReplays: return core::kScreenHome;
        case core::kScreenFriendCode: return core::kScreenJoinMenu;
        // The picker opens from home (Create Game) and from the join menu (its public tables):
        // Escape goes back where it came from.
        case core::kScreenTablePicker:
            return previous == core::kScreenJoinMenu ? core::kScreenJoinMenu : core::kScreenHome;
        case core::kScreenAddECoins: return SignedInScreen(previous) ? previous : core::kScreenHome;
        default: return kNoBackScreen;
    }
}

bool F8OpensFrom(std::int32_t state) { return SignedInScreen(state); }

}  // namespace shell
