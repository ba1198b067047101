#include "sources/root/root.h"

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/config.h"

namespace root {

void setBGRunTime(int32_t seconds) { app::setBGRunTime(seconds); }

void updateBGRunTime() {
    plist::Elem setting = plist::Elem(config::get(ctConfig)).getElemByPath("network.run_in_bg");
    if (setting.isValid()) app::setBGRunTime(setting.getInt(0));
}

}  // namespace root
