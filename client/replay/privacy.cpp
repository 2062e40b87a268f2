#include "replay/privacy.h"

#include "core/screen.h"
#include "replay/packet_table.h"
#include "wire/packets.h"

namespace replay {

bool IsKept(const FrameCode& code, std::int32_t screen) {
    if (!IsShown(code)) return false;
    // A notice before the table (a sign-in notice) may carry a one-time code.
    if (code.Is(net::op::kSignal, net::rx::notice::kSub)) {
        return screen == core::kScreenTable || screen == core::kScreenWaiting;
    }
    return true;
}

}  // namespace replay
