#include "shell/wiring.h"

#include <string>

#include "account/account.h"
#include "account/sign_in.h"
#include "net/connection.h"
#include "net/receive.h"
#include "screens/notices.h"
#include "screens/text_field.h"
#include "shell/dispatch.h"

namespace shell {
namespace {

void PushOwnNotice(const std::string& text) {
    screens::PushNotice(screens::kOwnNoticeKind, screens::kOwnNoticeStyle, text);
}

}  // namespace

void InstallClientWiring() {
    net::SetDispatcher(&net::DispatchPacket);
    net::SetLoginSender(&net::SendTokenLogin);
    net::SetOwnNoticeSink(&PushOwnNotice);
    screens::InstallFieldFocus();
}

}  // namespace shell
