/*
 * Hands the configured background run time to the app; when the setting is missing, the app's
 * current value is left untouched.
 */
#include "sources/gameAPI/background_run_time.h"

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/plist.h"

namespace background_run_time {

void update() {
    plist::Elem setting = plist::Elem(config::get(ctConfig)).getElemByPath("network.run_in_bg");
    if (setting.isValid()) app::setBGRunTime(setting.getInt(0));
}

}  // namespace background_run_time
