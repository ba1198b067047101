/*
 * Fills the table of functions through which the request layer asks for the account, the language
 * and the configuration, each answered at the time of the call.
 */
#include "ZEVEngine/native/common/network_link.h"

#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/localization.h"

namespace network_link {
namespace {

const network_host::Host kHost = {
    .accountId = account_new::getId,
    .controlParams = account_new::getControlParams,
    .languageName = [] { return localization::getLanguageName(localization::getLanguage()); },
    .configuration = []() -> plist::Element* {
        // The count is checked first, so null is returned while that configuration doesn't exist.
        return config::getNumConfigs() > ctConfig ? config::get(ctConfig) : nullptr;
    },
};

}  // namespace

const network_host::Host& host() { return kHost; }

}  // namespace network_link
