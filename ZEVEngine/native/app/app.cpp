#include "app/app.h"

#include <cstring>

namespace {

EngineInitParams makeDefaults() {
    EngineInitParams params;
    setDefaultInitParams(params);
    return params;
}

EngineInitParams gInitParams = makeDefaults();

}  // namespace

void setDefaultInitParams(EngineInitParams& params) {
    std::memset(&params, 0, sizeof(params));
    params.renderApi = -1;
    params.contentScale = 1.0f;
    params.spareScale = 1.0f;
    params.inputScale = 1.0f;
}

namespace app {

void onOutOfMemory() {}

const EngineInitParams* getInitParams() { return &gInitParams; }

}  // namespace app

#ifdef ZEV_TEST_HOOKS
namespace app::testing {

void setInitParams(const EngineInitParams& params) { gInitParams = params; }

}  // namespace app::testing
#endif
